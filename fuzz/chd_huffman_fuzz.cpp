// Fuzz target: the CHD Huffman tables read from memory, in the map's run-length form or the huff codec's
// Huffman-coded form (chosen by the first byte), then symbols decoded until the bits run out.
#include <cstdint>
#include <span>

#include "bits.h"
#include "huffman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool mapForm = (data[0] & 1) == 0;
    orvane::chd::detail::BitReader bits(std::span<const uint8_t>(data + 1, size - 1));
    orvane::chd::detail::HuffmanDecoder decoder(mapForm ? 16 : 256, mapForm ? 8 : 16);
    if (!(mapForm ? decoder.readRleTable(bits) : decoder.readHuffmanCodedTable(bits))) return 0;
    uint32_t symbol = 0;
    while (!bits.overrun() && decoder.decode(bits, symbol)) {
    }
    return 0;
}
