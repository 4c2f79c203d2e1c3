// ee-run: runs a statically linked MIPS Linux program recompiled, with its output and exit status.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "eerun/program_runner.h"

namespace {

// Once the guest program has started, its own exit status is what the caller sees, because exec
// replaces this process. These three are returned only when that never happens: 2 for a bad
// command line, 126 for a program that is not a regular file or a failed build, 127 when exec
// itself fails.
constexpr int kUsageStatus = 2;
constexpr int kBuildStatus = 126;
constexpr int kStartStatus = 127;

// An empty XDG_CACHE_HOME counts as unset. With only HOME=/home/u the result is
// /home/u/.cache/orvane/ee-run.
std::filesystem::path defaultWorkRoot() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache != '\0') {
        return std::filesystem::path(cache) / "orvane" / "ee-run";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "/tmp") / ".cache" / "orvane" / "ee-run";
}

const eerun::Toolchain kToolchain = {EE_RUN_RECOMPILER, EE_RUN_CMAKE, EE_RUN_NINJA, EE_RUN_RUNTIME, EE_RUN_CXX};

}  // namespace

int main(int argc, char** argv) {
    eerun::RunRequest request;
    try {
        request = eerun::parseCommandLine({argv + 1, argv + argc}, defaultWorkRoot());
    } catch (const eerun::UsageError& error) {
        std::fprintf(stderr, "ee-run: %s\n%s", error.what(), eerun::kUsage);
        return kUsageStatus;
    }
    // Checked before the lock is taken, so a mistyped path leaves no work folder behind.
    if (!std::filesystem::is_regular_file(request.program)) {
        std::fprintf(stderr, "ee-run: cannot open %s.\n", request.program.c_str());
        return kBuildStatus;
    }
    try {
        // A successful exec skips the destructor, so the lock passes to the running program; a
        // failed build or exec releases it.
        const eerun::WorkFolderLock lock(eerun::workFolder(request));
        const std::string program = eerun::buildProgram(request, kToolchain).string();
        // The guest path follows the built executable as argv[1], ahead of the guest's arguments.
        std::vector<char*> programArguments = {const_cast<char*>(program.c_str()),
                                               const_cast<char*>(request.program.c_str())};
        for (std::string& argument : request.arguments) {
            programArguments.push_back(argument.data());
        }
        programArguments.push_back(nullptr);
        // Exec discards whatever stdio still holds in its buffers.
        std::fflush(nullptr);
        ::execv(program.c_str(), programArguments.data());
        std::fprintf(stderr, "ee-run: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        return kStartStatus;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ee-run: %s\n", error.what());
        return kBuildStatus;
    }
}
