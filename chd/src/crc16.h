// The CRC-16 of CHD maps and hunks: polynomial 0x1021, initial value 0xFFFF, MSB first, no final XOR.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace orvane::chd::detail {

inline constexpr std::array<uint16_t, 256> kCrc16Table = [] {
    std::array<uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        auto crc = uint16_t(byte << 8);
        for (int bit = 0; bit < 8; ++bit) crc = uint16_t((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
        table[byte] = crc;
    }
    return table;
}();

// Continues `crc` over `bytes`; start with 0xFFFF.
inline uint16_t crc16(std::span<const uint8_t> bytes, uint16_t crc = 0xFFFF) {
    for (const uint8_t byte : bytes) crc = uint16_t((crc << 8) ^ kCrc16Table[((crc >> 8) ^ byte) & 0xFF]);
    return crc;
}

}  // namespace orvane::chd::detail
