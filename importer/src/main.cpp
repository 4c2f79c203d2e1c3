// orvane-disc-import: imports a disc image into a disc folder, or checks a disc folder.
#include "orvane/importer/command_line.h"

#include <csignal>

int main(int argc, char** argv) {
    // Past a file-size limit the write must fail with a result line, not kill the process.
    std::signal(SIGXFSZ, SIG_IGN);
    return orvane::importer::runCommandLine(argc, argv);
}
