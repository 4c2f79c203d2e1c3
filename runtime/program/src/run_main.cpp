// Runs a recompiled program: loads its ELF segments into guest memory, registers its functions and starts it with
// the command line "<program.elf> [arguments...]" as the guest's argv and this process's environment as its own.
//
//   ee_program [--memory-mib=N] PROGRAM.elf [ARGUMENTS...]
// --memory-mib gives the guest N MiB of main memory instead of the R5900's 32.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string_view>

// The runtime first: it chooses the guest memory layout that ps2_guest_memory.h then provides.
#include "ps2_runtime.h"
#include "ps2_guest_memory.h"

#include "eerecompile/elf_image.h"

extern char** environ;

// Written by ee-recompile beside the program's functions.
void registerAllFunctions(PS2Runtime& runtime);

namespace {

constexpr uint32_t kPageSize = 4096;
constexpr int kFaultStatus = 125;
constexpr int kUsageStatus = 2;
constexpr std::string_view kMemoryOption = "--memory-mib=";

// Copies every loadable segment and returns the first page after the highest loaded byte.
uint32_t loadSegments(const eerecompile::ElfImage& image, uint8_t* rdram, uint32_t memorySize) {
    uint32_t highest = 0;
    for (const eerecompile::ElfSegment& segment : image.segments()) {
        if (uint64_t{segment.address} + segment.memSize > memorySize) {
            throw std::runtime_error("a segment lies outside guest memory");
        }
        std::copy_n(image.bytes().data() + segment.fileOffset, segment.fileSize, rdram + segment.address);
        highest = std::max(highest, segment.address + segment.memSize);
    }
    return (highest + kPageSize - 1) / kPageSize * kPageSize;
}

uint16_t half(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Where the program headers are once loaded, from the ELF header (e_phoff, e_phentsize, e_phnum).
void findProgramHeaders(const eerecompile::ElfImage& image, ProgramStart& start) {
    const std::vector<uint8_t>& bytes = image.bytes();
    uint32_t offset;
    std::memcpy(&offset, bytes.data() + 0x1C, sizeof offset);
    start.programHeaderSize = half(bytes, 0x2A);
    start.programHeaderCount = half(bytes, 0x2C);
    for (const eerecompile::ElfSegment& segment : image.segments()) {
        if (offset >= segment.fileOffset && offset - segment.fileOffset < segment.fileSize) {
            start.programHeaders = segment.address + (offset - segment.fileOffset);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t memorySize = ps2_test::kMainMemorySize;
    int first = 1;
    if (argc > 1 && std::string_view(argv[1]).starts_with(kMemoryOption)) {
        const unsigned long mib = std::strtoul(argv[1] + kMemoryOption.size(), nullptr, 10);
        if (mib < 32 || mib > 2048) {
            std::fprintf(stderr, "%s: the guest memory is 32 to 2048 MiB\n", argv[0]);
            return kUsageStatus;
        }
        memorySize = static_cast<uint32_t>(mib << 20);
        ++first;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s [%sN] <program.elf> [arguments...]\n", argv[0], kMemoryOption.data());
        return kUsageStatus;
    }
    try {
        const auto image = eerecompile::ElfImage::load(argv[first]);
        const ps2_test::GuestMemory memory(memorySize);
        auto ctx = std::make_unique<R5900Context>();
        PS2Runtime runtime(memorySize);
        runtime.setHeapStart(loadSegments(image, memory.rdram(), memorySize));
        registerAllFunctions(runtime);
        ProgramStart start;
        start.entry = image.entry();
        findProgramHeaders(image, start);
        start.argumentCount = argc - first;
        start.arguments = argv + first;
        start.environment = environ;
        return runtime.run(memory.rdram(), ctx.get(), start);
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return kFaultStatus;
    }
}
