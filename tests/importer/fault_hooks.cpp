// Test-only replacements of rename, renameat2, statvfs, pread, syncfs and fopen; the standard library's and
// the importer's calls reach these before libc.
#include "fault_hooks.h"

#include <dlfcn.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

namespace importer_test {
namespace {

// Defines functions with libc's names and C linkage, so calls bind here first; each looks up the
// next definition once through dlsym and forwards to it unless it refuses the call. The setters
// only store state in file-wide variables, which the replacements consult on every call, so a test
// must arm a fault before the step it wants to disturb. Rename and statvfs faults act after a
// successful real call, while the signals for pread, syncfs and fopen are raised before it.
std::optional<uint64_t> fakedAvailable;
std::string killSuffix;
int killSignal = SIGKILL;
bool exchangeRefused = false;

template <typename Fn>
Fn realFunction(const char* name) {
    // RTLD_NEXT starts the search after the object holding this code; a default lookup could find
    // the replacement itself and recurse without end.
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

bool endsWith(const char* text, const std::string& suffix) {
    const std::size_t length = std::strlen(text);
    // The length test must come first, or the subtraction would wrap for a path shorter than the
    // suffix. An empty suffix matches every path.
    return length >= suffix.size() && std::memcmp(text + length - suffix.size(), suffix.data(), suffix.size()) == 0;
}

struct CallSignal {
    HookedCall call = HookedCall::pread;
    int number = 0;  // 0: none armed
    int signal = 0;
    std::string suffix;
    int seen = 0;
    bool sent = false;
};
CallSignal callSignal;
int* readsAfterSignal = nullptr;

void signalIfArmed(HookedCall call, const char* path = nullptr) {
    CallSignal& armed = callSignal;
    if (armed.number == 0 || armed.call != call || armed.sent) return;
    if (path != nullptr && !endsWith(path, armed.suffix)) return;
    if (++armed.seen == armed.number) {
        // Set before raising, so a handler already sees signalSent() as true and hooked calls made
        // inside it cannot signal again.
        armed.sent = true;
        std::raise(armed.signal);
    }
}

int killIfTarget(int result, const char* to) {
    // Here an empty suffix means disarmed. The real rename has already succeeded, so the target
    // name is in place when the signal arrives.
    if (result == 0 && !killSuffix.empty() && endsWith(to, killSuffix)) {
        std::raise(killSignal);
    }
    return result;
}

int fakeStatvfs(int result, struct statvfs* info) {
    if (result == 0 && fakedAvailable) {
        // With a block size of 1 the block counts are bytes: 5000 faked bytes give 5000 * 1.
        info->f_frsize = 1;
        info->f_bsize = 1;
        info->f_bavail = *fakedAvailable;
        info->f_bfree = *fakedAvailable;
        info->f_blocks = *fakedAvailable;
    }
    return result;
}

}  // namespace

void fakeAvailableSpace(uint64_t bytes) { fakedAvailable = bytes; }
void useRealAvailableSpace() { fakedAvailable.reset(); }
void killAfterRenameTo(const std::string& suffix, int signal) {
    killSuffix = suffix;
    killSignal = signal;
}
void refuseExchange() { exchangeRefused = true; }
void signalInCall(HookedCall call, int number, int signal, const std::string& suffix) {
    // Replacing the whole struct also returns `seen` and `sent` to their defaults, so counting
    // starts afresh.
    callSignal = CallSignal{call, number, signal, suffix};
}
bool signalSent() { return callSignal.sent; }
void countReadsAfterSignal(int* reads) { readsAfterSignal = reads; }

}  // namespace importer_test

extern "C" int rename(const char* from, const char* to) {
    static const auto real = importer_test::realFunction<int (*)(const char*, const char*)>("rename");
    return importer_test::killIfTarget(real(from, to), to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
    static const auto real =
        importer_test::realFunction<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    // Refused before the real call, so neither name changes; renames without the exchange flag
    // still go through.
    if (importer_test::exchangeRefused && (flags & RENAME_EXCHANGE) != 0) {
        errno = EINVAL;
        return -1;
    }
    return importer_test::killIfTarget(real(fromFolder, from, toFolder, to, flags), to);
}

extern "C" int statvfs(const char* path, struct statvfs* info) {
    static const auto real = importer_test::realFunction<int (*)(const char*, struct statvfs*)>("statvfs");
    return importer_test::fakeStatvfs(real(path, info), info);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    static const auto real = importer_test::realFunction<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    // Checked before signalIfArmed, so the read that raises the signal is not itself counted.
    if (importer_test::callSignal.sent && importer_test::readsAfterSignal != nullptr) {
        ++*importer_test::readsAfterSignal;
    }
    importer_test::signalIfArmed(importer_test::HookedCall::pread);
    // A large read passes both checks, but only one kind of call is armed at a time, so it counts
    // once.
    if (count >= 65536) importer_test::signalIfArmed(importer_test::HookedCall::largePread);
    return real(fd, buffer, count, offset);
}

extern "C" int syncfs(int fd) {
    static const auto real = importer_test::realFunction<int (*)(int)>("syncfs");
    importer_test::signalIfArmed(importer_test::HookedCall::syncfs);
    return real(fd);
}

extern "C" FILE* fopen(const char* path, const char* mode) {
    static const auto real = importer_test::realFunction<FILE* (*)(const char*, const char*)>("fopen");
    importer_test::signalIfArmed(importer_test::HookedCall::fopen, path);
    return real(path, mode);
}
