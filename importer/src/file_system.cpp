// The import's POSIX file-system steps. Linux: syncfs and renameat2's exchange. macOS: sync with a full flush of
// the drive, and renamex_np's swap.
#include "file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace orvane::importer {

Descriptor::~Descriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool Descriptor::close() { return ::close(std::exchange(fd_, -1)) == 0; }

bool writeAll(int fd, const uint8_t* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

std::optional<Descriptor> lockFolder(const std::filesystem::path& folder) {
    Descriptor lock(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (lock.isOpen() && ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        return std::nullopt;
    }
    return lock;
}

void flushFolder(const std::filesystem::path& folder) {
    const Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.isOpen()) {
        ::fsync(directory.get());
    }
}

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
