// The command line of orvane-disc-import: "<image> <disc-folder>" imports, "--check <disc-folder>" checks.
#include "orvane/importer/command_line.h"
#include "orvane/importer/disc_import.h"

#include "stop_request.h"

#include <signal.h>
#include <unistd.h>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>

namespace orvane::importer {
namespace {

constexpr char kUsage[] = "usage: orvane-disc-import <image> <disc-folder> | --check <disc-folder>\n";
constexpr std::size_t kMessageBytes = 512;

// The bytes-done figure of the last printed progress line; all bits set so that the first report always prints.
uint64_t lastPrintedDone = std::numeric_limits<uint64_t>::max();

constexpr char kCancelledLine[] = "result 7 Import cancelled.\n";

// Before the import's first change on disk nothing needs undoing, so the process ends here, in whatever step it
// was (an image reader's check of a huge map, say); nothing is printed then, so no line is cut in two. Later
// steps see the request at their next check.
void stopOnSignal(int) {
    if (diskUntouched()) {
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, kCancelledLine, sizeof kCancelledLine - 1);
        ::_exit(1);
    }
    requestStop();
}

}  // namespace

void stopOnTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = stopOnSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted calls resume, so a write or rename is never cut short; the import's next check stops it.
    // A second signal finds the default action back and ends the process at once, as a kill would.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int report(uint64_t done, uint64_t total, const char* name, void*) {
    if (stopRequested()) {
        return 0;
    }
    if (done == lastPrintedDone && name[0] == '\0') {
        return 1;
    }
    std::printf("progress %" PRIu64 " %" PRIu64 " %s\n", done, total, name);
    std::fflush(stdout);
    lastPrintedDone = done;
    return 1;
}

int runCommandLine(int argc, const char* const* argv) {
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "--check") == 0) {
        std::printf("installed %d\n", orvane_disc_installed(argv[2]));
        return 0;
    }
    stopOnTerminationSignals();
    char message[kMessageBytes] = {};
    const int code = orvane_disc_import(argv[1], argv[2], report, nullptr, message, sizeof message);
    std::printf("result %d %s\n", code, message);
    return code == kImportDone ? 0 : 1;
}

}  // namespace orvane::importer
