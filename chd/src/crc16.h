// The CRC-16 of CHD maps and hunks: polynomial 0x1021, initial value 0xFFFF, MSB first, no final XOR.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace orvane::chd::detail {

// kCrc16Tables[k][b]: the CRC contribution of byte b followed by k zero bytes, so that eight bytes fold into the
// CRC with eight independent lookups (slicing by 8) instead of eight dependent ones.
inline constexpr std::array<std::array<uint16_t, 256>, 8> kCrc16Tables = [] {
    std::array<std::array<uint16_t, 256>, 8> tables{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        auto crc = uint16_t(byte << 8);
        for (int bit = 0; bit < 8; ++bit) crc = uint16_t((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
        tables[0][byte] = crc;
    }
    for (size_t k = 1; k < tables.size(); ++k) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            const uint16_t previous = tables[k - 1][byte];
            tables[k][byte] = uint16_t((previous << 8) ^ tables[0][previous >> 8]);
        }
    }
    return tables;
}();

// Continues `crc` over `bytes`; start with 0xFFFF.
inline uint16_t crc16(std::span<const uint8_t> bytes, uint16_t crc = 0xFFFF) {
    const auto& t = kCrc16Tables;
    size_t at = 0;
    for (; bytes.size() - at >= 8; at += 8) {
        const uint8_t* p = bytes.data() + at;
        // The CRC so far is folded into the first two bytes of the block.
        crc = uint16_t(t[7][p[0] ^ (crc >> 8)] ^ t[6][p[1] ^ (crc & 0xFF)] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^
                       t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
    }
    for (; at < bytes.size(); ++at) crc = uint16_t((crc << 8) ^ t[0][((crc >> 8) ^ bytes[at]) & 0xFF]);
    return crc;
}

}  // namespace orvane::chd::detail
