// Runs a recompiled program: loads its ELF segments into guest memory, registers its functions and starts it with
// the command line "<program.elf> [arguments...]" as the guest's argv.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "eerecompile/elf_image.h"
#include "ps2_runtime.h"

// Written by ee-recompile beside the program's functions.
void registerAllFunctions(PS2Runtime& runtime);

namespace {

constexpr uint32_t kPageSize = 4096;
constexpr int kFaultStatus = 125;

// calloc maps the 32 MiB lazily, zero pages on first touch; a zero-filled vector would write all of it at start.
using GuestMemory = std::unique_ptr<uint8_t, decltype(&std::free)>;

GuestMemory allocateGuestMemory() {
    auto* bytes = static_cast<uint8_t*>(std::calloc(ps2_test::kMainMemorySize + ps2_test::kAccessSlack, 1));
    if (bytes == nullptr) {
        throw std::bad_alloc();
    }
    return GuestMemory(bytes, &std::free);
}

// Copies every loadable segment and returns the first page after the highest loaded byte.
uint32_t loadSegments(const eerecompile::ElfImage& image, uint8_t* rdram) {
    uint32_t highest = 0;
    for (const eerecompile::ElfSegment& segment : image.segments()) {
        if (uint64_t{segment.address} + segment.memSize > ps2_test::kMainMemorySize) {
            throw ps2_diff::GuestFault("a segment lies outside guest memory");
        }
        std::copy_n(image.bytes().data() + segment.fileOffset, segment.fileSize, rdram + segment.address);
        highest = std::max(highest, segment.address + segment.memSize);
    }
    return (highest + kPageSize - 1) / kPageSize * kPageSize;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program.elf> [arguments...]\n", argv[0]);
        return 2;
    }
    try {
        const auto image = eerecompile::ElfImage::load(argv[1]);
        const GuestMemory memory = allocateGuestMemory();
        auto ctx = std::make_unique<R5900Context>();
        PS2Runtime runtime;
        runtime.setHeapStart(loadSegments(image, memory.get()));
        registerAllFunctions(runtime);
        return runtime.run(memory.get(), ctx.get(), image.entry(), std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return kFaultStatus;
    }
}
