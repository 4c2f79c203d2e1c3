// A read-only file (or bytes in memory) addressed by absolute offsets, closed by its destructor.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orvane::chd::detail {

class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Opens `path` for reading and learns its size; false when either fails.
    bool open(const std::string& path);
    // Reads from `bytes` instead of a file, for parsers fed from memory; `bytes` must outlive the reader.
    void useMemory(std::span<const uint8_t> bytes) {
        memory_ = bytes;
        size_ = bytes.size();
    }
    uint64_t size() const { return size_; }
    // Reads exactly out.size() bytes at `offset`; false on a short read or a range beyond the end of the file.
    bool readAt(uint64_t offset, std::span<uint8_t> out) const;
    // True when [offset, offset + length) lies inside the file.
    bool contains(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }

private:
    int descriptor_ = -1;
    std::span<const uint8_t> memory_;
    uint64_t size_ = 0;
};

}  // namespace orvane::chd::detail
