// Test-only replacements of rename, renameat2 and statvfs; the standard library's file-system calls reach these before libc.
#include "fault_hooks.h"

#include <dlfcn.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

namespace importer_test {
namespace {

// Defines rename, renameat2 and statvfs under their libc names, so a call reaches these first;
// each forwards to the real function and may then change the outcome. The importer_test setters
// store their settings in the globals below, which the replacements read on each call. A setting
// therefore holds from the next call onwards, and a forked child starts with its own copy.
std::optional<uint64_t> fakedAvailable;
std::string killSuffix;
int killSignal = SIGKILL;
bool exchangeRefused = false;

template <typename Fn>
Fn realFunction(const char* name) {
    // RTLD_NEXT starts the search after the object holding this code; a default lookup could
    // return the replacement itself and recurse without end.
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

bool endsWith(const char* text, const std::string& suffix) {
    const std::size_t length = std::strlen(text);
    // The length test must come first, or a short text would make memcmp start before its
    // beginning.
    return length >= suffix.size() && std::memcmp(text + length - suffix.size(), suffix.data(), suffix.size()) == 0;
}

int killIfTarget(int result, const char* to) {
    // An empty suffix means disarmed. It needs its own test because endsWith accepts an empty
    // suffix for any text.
    if (result == 0 && !killSuffix.empty() && endsWith(to, killSuffix)) {
        std::raise(killSignal);
    }
    return result;
}

int fakeStatvfs(int result, struct statvfs* info) {
    if (result == 0 && fakedAvailable) {
        // With a fragment size of 1, block counts are byte counts, so f_bavail * f_frsize gives
        // the exact figure.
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

}  // namespace importer_test

extern "C" int rename(const char* from, const char* to) {
    static const auto real = importer_test::realFunction<int (*)(const char*, const char*)>("rename");
    return importer_test::killIfTarget(real(from, to), to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
    static const auto real =
        importer_test::realFunction<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    if (importer_test::exchangeRefused && (flags & RENAME_EXCHANGE) != 0) {
        // Failing before the real call leaves both names untouched; calls without RENAME_EXCHANGE
        // still go through.
        errno = EINVAL;
        return -1;
    }
    return importer_test::killIfTarget(real(fromFolder, from, toFolder, to, flags), to);
}

extern "C" int statvfs(const char* path, struct statvfs* info) {
    static const auto real = importer_test::realFunction<int (*)(const char*, struct statvfs*)>("statvfs");
    return importer_test::fakeStatvfs(real(path, info), info);
}
