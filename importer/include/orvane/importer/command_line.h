// The command line of orvane-disc-import: argument handling and the standard-output line protocol.
#pragma once

#include <cstdint>

namespace orvane::importer {

// The command line's progress callback: prints "progress <done> <total> <name>" and flushes, except when `done`
// repeats the last printed value and `name` is empty. Returns 1, or 0 without printing once a termination signal
// asked the import to stop.
int report(uint64_t done, uint64_t total, const char* name, void* user);

// Makes SIGTERM and SIGINT ask the import to stop: report then answers 0, so the import stops at its next chunk
// (code 7), removes its staging folder and returns; a swap under way is finished first, since no report comes
// during it. A second signal ends the process at once.
void stopOnTerminationSignals();

// Runs one import or check for the program's arguments and returns the exit status: 2 for a usage error, 0 for a
// check or a successful import, 1 for a failed import (a stopped one included).
int runCommandLine(int argc, const char* const* argv);

}  // namespace orvane::importer
