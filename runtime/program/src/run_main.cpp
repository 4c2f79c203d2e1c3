// Runs a recompiled program: loads its ELF segments into guest memory, registers its functions and starts it with
// the command line "<program.elf> [arguments...]" as the guest's argv.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>

// The runtime first: it chooses the guest memory layout that ps2_guest_memory.h then provides.
#include "ps2_runtime.h"
#include "ps2_guest_memory.h"

#include "eerecompile/elf_image.h"

// Written by ee-recompile beside the program's functions.
void registerAllFunctions(PS2Runtime& runtime);

namespace {

constexpr uint32_t kPageSize = 4096;
constexpr int kFaultStatus = 125;

// Copies every loadable segment and returns the first page after the highest loaded byte.
uint32_t loadSegments(const eerecompile::ElfImage& image, uint8_t* rdram) {
    uint32_t highest = 0;
    for (const eerecompile::ElfSegment& segment : image.segments()) {
        if (uint64_t{segment.address} + segment.memSize > ps2_test::kMainMemorySize) {
            throw std::runtime_error("a segment lies outside guest memory");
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
        const ps2_test::GuestMemory memory;
        auto ctx = std::make_unique<R5900Context>();
        PS2Runtime runtime;
        runtime.setHeapStart(loadSegments(image, memory.rdram()));
        registerAllFunctions(runtime);
        return runtime.run(memory.rdram(), ctx.get(), image.entry(), argc - 1, argv + 1);
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return kFaultStatus;
    }
}
