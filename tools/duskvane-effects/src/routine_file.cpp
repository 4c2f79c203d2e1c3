// The routine table, the ELF segment lookup and the writer of the translated routine file.
#include "duskvane/routine_file.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "eegen/code_generator.h"
#include "eegen/r5900_decoder.h"

namespace duskvane {

// Translates a fixed table of routines from an ELF image into one C++ source. runCommandLine reads
// the input into memory, checks it with looksLikeElf and only then opens the output and calls
// writeRoutineFile. That function fetches each instruction word through ProgramHeaders, which maps
// a load address to a file offset, then decodes it and hands the routine to the code generator.
// The header check has to come first, because ProgramHeaders reads the file header without testing
// the length. Lookup failures travel as exceptions and become an exit status in runCommandLine.
const std::array<Routine, 16> kRoutines = {{
    {"duskvaneBezierTrackSetVC", 0x17CD90, 0x98},
    {"duskvaneBezierEval", 0x1AC298, 0x13C},
    {"duskvaneBezierTrackReset", 0x17CB88, 0x1C},
    {"duskvaneSphereRotateMatrix", 0x188B40, 0x28},
    {"duskvaneRingRotateMatrix", 0x1824C0, 0x2C},
    {"duskvaneAiPowerMask", 0x2862D0, 0x88},
    {"duskvaneSparkOffsetScale", 0x162448, 0x4C},
    {"duskvaneKrelIceRotateMatrix", 0x192440, 0x2C},
    {"duskvaneKrelLightCreate", 0x192A70, 0x10},
    {"duskvaneKrelLightCopy", 0x192A80, 0x10},
    {"duskvaneKrelLightDelete", 0x192A90, 0x8},
    {"duskvaneKrelLightDraw", 0x192A98, 0x44},
    {"duskvaneFieldLightDirection", 0x16BE98, 0x1C},
    {"duskvaneFieldLightAxis", 0x16BEB8, 0x18},
    {"duskvaneFieldLightAnimation", 0x16BED0, 0x24},
    {"duskvaneTrackColorAcute", 0x1667F0, 0x150},
}};

namespace {

constexpr uint8_t kElfMagic[4] = {0x7F, 'E', 'L', 'F'};
constexpr uint32_t kLoadableSegment = 1;

// Little-endian reads; the caller has checked that the bytes lie inside the image.
uint32_t read32(std::span<const uint8_t> bytes, uint64_t offset) {
    return uint32_t{bytes[offset]} | (uint32_t{bytes[offset + 1]} << 8) | (uint32_t{bytes[offset + 2]} << 16) |
           (uint32_t{bytes[offset + 3]} << 24);
}
uint16_t read16(std::span<const uint8_t> bytes, uint64_t offset) {
    // The bytes are promoted to int before the shift, so the result is at most 0xFFFF and the cast
    // back loses nothing.
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Being noreturn, it can end wordAt without a return value after the loop.
[[noreturn]] void failOutsideSegments() { throw std::runtime_error("address outside ELF load segment"); }

// The program headers of an ELF image, read from the ELF file header.
class ProgramHeaders {
public:
    // Reads up to byte 45 of the image, so the caller must have made sure that at least a full ELF
    // header of 52 bytes is there.
    explicit ProgramHeaders(std::span<const uint8_t> elf)
        : elf_(elf), tableOffset_(read32(elf, 28)), entrySize_(read16(elf, 42)), count_(read16(elf, 44)) {}

    // The little-endian word loaded at `address` by the first loadable segment that holds all four bytes.
    uint32_t wordAt(uint32_t address) const {
        // Fields read from each header: type at 0, file offset at 4, virtual address at 8, file size at 16.
        constexpr uint64_t kFieldsSize = 20;
        // Checked before the loop so that its header reads stay inside the image. The product is
        // taken in 64 bits: a count and an entry size of 65535 would not leave room for the table
        // offset in 32.
        if (count_ == 0 || entrySize_ < kFieldsSize ||
            tableOffset_ + uint64_t{count_} * entrySize_ > elf_.size()) {
            failOutsideSegments();
        }
        for (uint64_t i = 0; i < count_; ++i) {
            // Steps by the entry size the file states, which may be larger than the 20 bytes used
            // here.
            const uint64_t header = tableOffset_ + i * entrySize_;
            const uint32_t type = read32(elf_, header);
            const uint32_t fileOffset = read32(elf_, header + 4);
            const uint32_t virtualAddress = read32(elf_, header + 8);
            const uint32_t fileSize = read32(elf_, header + 16);
            // The file size is the limit, so an address in a segment's zero-filled tail counts as
            // outside. With a segment at 0x100000 of 0x1000 file bytes, 0x100FFC is the last
            // address accepted. Testing virtualAddress > address here also keeps the later
            // subtraction from wrapping.
            if (type != kLoadableSegment || virtualAddress > address ||
                uint64_t{address} + 4 > uint64_t{virtualAddress} + fileSize) {
                continue;
            }
            const uint64_t wordOffset = uint64_t{fileOffset} + (address - virtualAddress);
            // A matching segment whose bytes lie past the end of the image ends the search; later
            // segments are not tried.
            if (wordOffset + 4 > elf_.size()) {
                failOutsideSegments();
            }
            return read32(elf_, wordOffset);
        }
        failOutsideSegments();
    }

private:
    std::span<const uint8_t> elf_;
    uint64_t tableOffset_;
    uint64_t entrySize_;
    uint64_t count_;
};

std::vector<uint8_t> readWholeFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which looksLikeElf then rejects by its
    // size.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

bool looksLikeElf(std::span<const uint8_t> elf) {
    // The size is tested first, so the comparison never runs past a short input.
    return elf.size() >= kMinimumElfSize && std::equal(std::begin(kElfMagic), std::end(kElfMagic), elf.begin());
}

void writeRoutineFile(std::span<const uint8_t> elf, std::ostream& out) {
    std::vector<eegen::Symbol> symbols;
    for (const Routine& routine : kRoutines) {
        // All routines are listed before the generator is built, so it has every name and address
        // before it emits the first routine.
        symbols.push_back({std::string(routine.name), routine.address, routine.size, true, false, false});
    }
    const std::vector<eegen::Section> noSections;
    const eegen::R5900Decoder decoder;
    const eegen::CodeGenerator generator(symbols, noSections);
    const ProgramHeaders headers(elf);

    out << "// Restored omitted USA SLUS_298.76 battle/effect routines. Generated from the locked\n"
           "// original ELF with the product's vendored decoder/emitter; see tools/duskvane-effects.\n"
           "#include \"ps2_runtime_macros.h\"\n#include \"ps2_runtime.h\"\n";
    // Declares every routine ahead of the definitions, so one body may name another whatever their
    // order in the table.
    for (const Routine& routine : kRoutines) {
        out << "void " << routine.name << "(uint8_t*, R5900Context*, PS2Runtime*);\n";
    }
    for (const Routine& routine : kRoutines) {
        eegen::Function function;
        function.name = std::string(routine.name);
        function.start = routine.address;
        function.end = routine.address + routine.size;
        function.instructions.reserve(routine.size / 4);
        // One word per step, with the end excluded: the first routine runs from 0x17CD90 to
        // 0x17CE28, which is 0x98 / 4 = 38 instructions. If wordAt throws, the text already
        // written stays in `out`.
        for (uint32_t address = function.start; address < function.end; address += 4) {
            function.instructions.push_back(decoder.decodeInstruction(address, headers.wordAt(address), true));
        }
        out << generator.generateFunction(function, function.instructions, true) << "\n";
    }
}

int runCommandLine(int argc, const char* const* argv, std::ostream& errors) {
    if (argc != 3) {
        errors << "usage: duskvane-effects input-elf output-cpp\n";
        return kExitUsage;
    }
    const std::vector<uint8_t> elf = readWholeFile(argv[1]);
    if (!looksLikeElf(elf)) {
        errors << "duskvane-effects: " << argv[1] << " is not a readable ELF file.\n";
        return kExitUsage;
    }
    // Opened only after the input has passed its check, so a wrong input path does not truncate an
    // existing output file.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    try {
        writeRoutineFile(elf, out);
    } catch (const std::exception& error) {
        errors << "duskvane-effects: " << error.what() << "\n";
        return kExitFailure;
    }
    // Flushing first brings buffered write errors into the stream state. The test below also
    // catches a file that could not be opened, since writes to a failed stream do nothing.
    out.flush();
    if (!out) {
        errors << "duskvane-effects: could not write " << argv[2] << ".\n";
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace duskvane
