// Linux: syncfs and renameat2's exchange. macOS: sync with a full flush of the drive, and renamex_np's swap.
#include "file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace orvane::importer {

bool flushFileSystem(int folder) {
#if defined(__APPLE__)
    // sync only schedules the writes on macOS; F_FULLFSYNC waits for them and for the drive's own cache.
    ::sync();
    return ::fcntl(folder, F_FULLFSYNC) == 0;
#else
    return ::syncfs(folder) == 0;
#endif
}

bool exchangePaths(const std::filesystem::path& first, const std::filesystem::path& second) {
#if defined(__APPLE__)
    return ::renamex_np(first.c_str(), second.c_str(), RENAME_SWAP) == 0;
#elif defined(__linux__)
    return ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0;
#else
    errno = ENOSYS;
    return false;
#endif
}

}  // namespace orvane::importer
