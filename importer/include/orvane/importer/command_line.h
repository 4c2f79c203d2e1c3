// The command line of orvane-disc-import: argument handling and the standard-output line protocol.
#pragma once

#include <cstdint>

namespace orvane::importer {

// The command line's progress callback: prints "progress <done> <total> <name>" and flushes, except when `done`
// repeats the last printed value and `name` is empty. Always returns 1 (never cancels).
int report(uint64_t done, uint64_t total, const char* name, void* user);

// Runs one import or check for the program's arguments and returns the exit status: 2 for a usage error, 0 for a
// check or a successful import, 1 for a failed import.
int runCommandLine(int argc, const char* const* argv);

}  // namespace orvane::importer
