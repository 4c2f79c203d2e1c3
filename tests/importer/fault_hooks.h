// Test-only replacements of rename and statvfs for this test program, to fake free space and to kill the process
// in the middle of a swap.
#pragma once

#include <cstdint>
#include <string>

namespace importer_test {

// When set, statvfs reports exactly this many bytes available to unprivileged users.
void fakeAvailableSpace(uint64_t bytes);
void useRealAvailableSpace();

// When set, the process kills itself with SIGKILL right after a successful rename whose target ends with `suffix`.
void killAfterRenameTo(const std::string& suffix);

}  // namespace importer_test
