// Writes seeds of the CHD map target: compressed maps that chain self references, in the target's input form.
//   make_map_seeds <output folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "hostile_chd.h"

namespace {

void putBigEndian(std::vector<uint8_t>& bytes, uint64_t value, unsigned width) {
    for (unsigned i = width; i-- > 0;) bytes.push_back(uint8_t(value >> (8 * i)));
}

// u8 form (2: compressed) | u8 codec slots | u32 map offset | u32 hunk count | u16 hunk bytes | u16 unit bytes |
// the file
std::vector<uint8_t> mapInput(const orvane::hostile::ChdFile& chd) {
    std::vector<uint8_t> input{2, 1};
    putBigEndian(input, chd.mapOffset, 4);
    putBigEndian(input, chd.hunkCount, 4);
    putBigEndian(input, chd.hunkBytes, 2);
    putBigEndian(input, 2048, 2);
    input.insert(input.end(), chd.bytes.begin(), chd.bytes.end());
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_map_seeds <output folder>\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    struct Seed {
        const char* name;
        uint32_t hunks;
        uint32_t hunkBytes;
    };
    for (const Seed& seed : {Seed{"self_chain_short", 40, 2048}, Seed{"self_chain_4096", 4096, 4096},
                             Seed{"self_chain_longest", 65535, 2048}}) {
        const std::vector<uint8_t> input = mapInput(orvane::hostile::selfChainChd(seed.hunks, seed.hunkBytes));
        std::ofstream(folder / seed.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
    }
    return 0;
}
