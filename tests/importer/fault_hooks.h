// Test-only replacements of rename, renameat2 and statvfs for this test program, to fake free space, to take away
// the file system's exchange of two names, and to kill the process in the middle of a swap.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

namespace importer_test {

// When set, statvfs reports exactly this many bytes available to unprivileged users.
void fakeAvailableSpace(uint64_t bytes);
void useRealAvailableSpace();

// When set, the process sends itself `signal` (SIGKILL unless given) right after a successful rename or exchange
// whose target ends with `suffix`.
void killAfterRenameTo(const std::string& suffix, int signal = SIGKILL);

// When set, exchanging two names fails with EINVAL, as on a file system that cannot.
void refuseExchange();

}  // namespace importer_test
