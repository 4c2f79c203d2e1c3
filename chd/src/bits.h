// Big-endian field readers and the most-significant-bit-first bit reader shared by the map and the codecs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace orvane::chd::detail {

// Reads `size` bytes (at most 8) at `at` as one big-endian number; the caller has checked the bounds.
inline uint64_t readBigEndian(std::span<const uint8_t> bytes, size_t at, unsigned size) {
    uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i) value = value << 8 | bytes[at + i];
    return value;
}
inline uint16_t readU16(std::span<const uint8_t> bytes, size_t at) { return uint16_t(readBigEndian(bytes, at, 2)); }
inline uint32_t readU32(std::span<const uint8_t> bytes, size_t at) { return uint32_t(readBigEndian(bytes, at, 4)); }
inline uint64_t readU64(std::span<const uint8_t> bytes, size_t at) { return readBigEndian(bytes, at, 8); }

// Hands out fields of 0 to 32 bits, first bit most significant. Reading past the end yields zero bits and marks
// the reader as overrun, which callers turn into a damaged-input error.
class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> data) : data_(data) {}

    uint32_t peek(unsigned count) {
        if (count == 0) return 0;
        fill(count);
        return uint32_t(buffer_ >> (64 - count));
    }
    void skip(unsigned count) {
        fill(count);
        buffer_ <<= count;
        bits_ -= count;
        consumed_ += count;
    }
    uint32_t read(unsigned count) {
        const uint32_t value = peek(count);
        if (count != 0) skip(count);
        return value;
    }
    // True once more bits were consumed than the data holds.
    bool overrun() const { return consumed_ > uint64_t(data_.size()) * 8; }
    uint64_t bitsConsumed() const { return consumed_; }
    // Whole bytes touched so far.
    size_t bytesConsumed() const { return size_t((consumed_ + 7) / 8); }

private:
    void fill(unsigned count) {
        while (bits_ < count) {
            const uint64_t byte = next_ < data_.size() ? data_[next_] : 0;
            ++next_;
            buffer_ |= byte << (56 - bits_);
            bits_ += 8;
        }
    }

    std::span<const uint8_t> data_;
    size_t next_ = 0;
    uint64_t buffer_ = 0;  // pending bits, left-aligned
    unsigned bits_ = 0;
    uint64_t consumed_ = 0;
};

}  // namespace orvane::chd::detail
