// A CHD file opened without waiting on FIFOs, read through the shared positioned-read helper.
#include "file_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "orvane/io/read_file.h"

namespace orvane::chd::detail {

FileReader::~FileReader() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

bool FileReader::open(const std::string& path) {
    descriptor_ = io::openForReading(path);
    if (descriptor_ < 0) return false;
    struct stat info {};
    // Only a regular file has a dependable st_size. On rejection the descriptor stays in
    // descriptor_, so the destructor closes it.
    if (::fstat(descriptor_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    size_ = uint64_t(info.st_size);
    return true;
}

bool FileReader::readAt(uint64_t offset, std::span<uint8_t> out) const {
    // This check must come first, since copy_n does not check bounds itself.
    if (!contains(offset, out.size())) return false;
    // No descriptor means the bytes come from useMemory; without those, size_ is 0 and only an
    // empty read at offset 0 succeeds.
    if (descriptor_ < 0) {
        std::copy_n(memory_.begin() + ptrdiff_t(offset), out.size(), out.begin());
        return true;
    }
    return io::readFullyAt(descriptor_, out, offset);
}

}  // namespace orvane::chd::detail
