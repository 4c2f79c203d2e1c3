// The command line of orvane-disc-import: argument handling and the standard-output line protocol.
#pragma once

#include <cstdint>

namespace orvane::importer {

// The command line's progress callback: prints "progress <done> <total> <name>" and flushes, except when `done`
// repeats the last printed value and `name` is empty. Returns 1, or 0 without printing once a termination signal
// asked the import to stop.
int report(uint64_t done, uint64_t total, const char* name, void* user);

// Makes SIGTERM and SIGINT stop the import in whatever step it is. Before its first change on disk (opening the
// image, listing and recognising the disc) the process prints "result 7 Import cancelled." and exits with status 1
// at once; later the import stops at its next check (each chunk of the copy, and between the copy, the flush, the
// boot executable's check and the swap), removes its staging folder and returns code 7. A swap under way is
// finished, and the result line says so. A second signal ends the process at once.
void stopOnTerminationSignals();

// Runs one import or check for the program's arguments and returns the exit status: 2 for a usage error, 0 for a
// check or a successful import, 1 for a failed import (a stopped one included).
int runCommandLine(int argc, const char* const* argv);

}  // namespace orvane::importer
