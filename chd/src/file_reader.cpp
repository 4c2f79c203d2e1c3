// Positioned reads on a POSIX file descriptor, retried until complete.
#include "file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orvane::chd::detail {

FileReader::~FileReader() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

bool FileReader::open(const std::string& path) {
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor_ < 0) return false;
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    size_ = uint64_t(info.st_size);
    return true;
}

bool FileReader::readAt(uint64_t offset, std::span<uint8_t> out) const {
    if (!contains(offset, out.size())) return false;
    if (descriptor_ < 0) {
        std::copy_n(memory_.begin() + ptrdiff_t(offset), out.size(), out.begin());
        return true;
    }
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::pread(descriptor_, out.data() + done, out.size() - done, off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

}  // namespace orvane::chd::detail
