// Test-only replacements of rename, renameat2, statvfs, pread, syncfs and fopen for this test program, to
// fake free space, to take away the file system's exchange of two names, and to signal the process in the middle of
// a step.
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

// The calls the process can be signalled in: any positioned read, one of at least 64 KiB (only the copy reads
// that much at once), the file system's flush, and the opening of a file by its name.
enum class HookedCall { pread, largePread, syncfs, fopen };

// When set, the process sends itself `signal` inside call number `number` (from 1) of `call`; for fopen, only
// calls whose path ends with `suffix` count. signalSent() tells whether it was sent.
void signalInCall(HookedCall call, int number, int signal, const std::string& suffix = "");
bool signalSent();
// When set, every positioned read after the signal adds one to `*reads` (memory the parent process shares).
void countReadsAfterSignal(int* reads);

}  // namespace importer_test
