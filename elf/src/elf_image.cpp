// Parses the ELF32 little-endian MIPS headers, section table, program headers and symbol table; a file without a
// section table is described by its loadable segments.
#include "eerecompile/elf_image.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace eerecompile {
namespace {

constexpr uint16_t kMachineMips = 8;
constexpr uint32_t kSectionNoBits = 8;
constexpr uint32_t kSectionSymbolTable = 2;
constexpr uint32_t kFlagWrite = 0x1;
constexpr uint32_t kFlagAlloc = 0x2;
constexpr uint32_t kFlagExec = 0x4;
constexpr uint32_t kSegmentLoad = 1;
constexpr uint32_t kSegmentExecute = 0x1;
constexpr uint32_t kSegmentWrite = 0x2;
constexpr uint8_t kSymbolObject = 1;
constexpr uint8_t kSymbolFunction = 2;
constexpr size_t kHeaderSize = 52;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kProgramHeaderSize = 32;
constexpr size_t kSymbolSize = 16;

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// Bounds-checked little-endian reads from the file image.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    void require(uint64_t offset, uint64_t size) const {
        if (offset > bytes_.size() || size > bytes_.size() - offset) {
            fail("The ELF file is truncated.");
        }
    }
    uint8_t u8(uint64_t offset) const {
        require(offset, 1);
        return bytes_[offset];
    }
    uint16_t u16(uint64_t offset) const {
        require(offset, 2);
        return static_cast<uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
    }
    uint32_t u32(uint64_t offset) const {
        require(offset, 4);
        uint32_t value;
        std::memcpy(&value, &bytes_[offset], 4);
        return value;
    }
    // Names may share bytes (a linker merges a name into the end of a longer one), but many symbols naming one long
    // unterminated string would take memory and time growing with the square of the file's size: all the names
    // together may be at most four times as long as the file.
    std::string string(uint64_t tableOffset, uint64_t tableSize, uint32_t index) const {
        if (index >= tableSize) {
            fail("The ELF file has a name outside its string table.");
        }
        require(tableOffset, tableSize);
        const char* begin = reinterpret_cast<const char*>(&bytes_[tableOffset + index]);
        const size_t length = strnlen(begin, std::min<uint64_t>(tableSize - index, nameBudget_));
        if (length == nameBudget_) {
            fail("The ELF file's names overlap too much: together they are more than four times as long as the file.");
        }
        nameBudget_ -= length;
        return std::string(begin, length);
    }

private:
    const std::vector<uint8_t>& bytes_;
    mutable uint64_t nameBudget_ = 4 * uint64_t{bytes_.size()} + 1;
};

// The machine field of the header's flags names the R5900.
bool namesR5900(uint32_t flags) {
    constexpr uint32_t kMachine5900 = 0x00920000;
    return (flags & 0x00FF0000u) == kMachine5900;
}

// The R5900 runs MIPS I to III code and its own extensions. MIPS32 and MIPS64 reuse encodings the R5900 gives
// other meanings (MUL and MADD are multimedia instructions there, RDHWR stores a quadword), so their code would
// translate silently wrong. Object files of the R5900 itself say so in the machine field.
void checkInstructionSet(uint32_t flags) {
    struct Architecture {
        uint32_t code;
        const char* name;
    };
    static constexpr Architecture kForeign[] = {{0x30000000, "MIPS IV"},  {0x40000000, "MIPS V"},
                                                {0x50000000, "MIPS32"},   {0x60000000, "MIPS64"},
                                                {0x70000000, "MIPS32r2"}, {0x80000000, "MIPS64r2"},
                                                {0x90000000, "MIPS32r6"}, {0xA0000000, "MIPS64r6"}};
    if (namesR5900(flags)) {
        return;
    }
    for (const Architecture& architecture : kForeign) {
        if ((flags & 0xF0000000u) == architecture.code) {
            fail(std::string("The ELF file holds ") + architecture.name +
                 " code, which the R5900 does not run; build it for MIPS II, MIPS III or the R5900 "
                 "(-march=mips2, -march=mips3 or -march=r5900), with no library built for another instruction set.");
        }
    }
}

void checkIdentity(const std::vector<uint8_t>& bytes, const Reader& in) {
    if (bytes.size() < 4 || in.u32(0) != 0x464C457Fu) {
        fail("The file is not an ELF file.");
    }
    in.require(0, kHeaderSize);
    if (in.u8(4) != 1 || in.u8(5) != 1) {
        fail("The ELF file is not a 32-bit little-endian file.");
    }
    if (in.u16(18) != kMachineMips) {
        fail("The ELF file is not MIPS code.");
    }
    checkInstructionSet(in.u32(36));
}

}  // namespace

ElfImage ElfImage::load(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        fail("Cannot open " + path.string() + ".");
    }
    // One read of the whole file: a byte-wise copy through stream iterators took a tenth of a whole translation.
    const std::streamoff size = file.tellg();
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<std::streamoff>(size, 0)));
    file.seekg(0);
    if (size < 0 || !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        fail("Cannot read " + path.string() + ".");
    }
    return parse(std::move(bytes));
}

ElfImage ElfImage::parse(std::vector<uint8_t> bytes) {
    ElfImage image;
    image.bytes_ = std::move(bytes);
    const Reader in(image.bytes_);
    checkIdentity(image.bytes_, in);
    image.entry_ = in.u32(24);
    image.r5900_ = namesR5900(in.u32(36));

    const uint32_t programOffset = in.u32(28);
    const uint16_t programCount = in.u16(44);
    for (uint16_t i = 0; i < programCount; ++i) {
        const uint64_t at = programOffset + uint64_t{i} * kProgramHeaderSize;
        if (in.u32(at) != kSegmentLoad) {
            continue;
        }
        ElfSegment segment{in.u32(at + 8), in.u32(at + 4), in.u32(at + 16), in.u32(at + 20)};
        in.require(segment.fileOffset, segment.fileSize);
        if (segment.fileSize > segment.memSize) {
            fail("The ELF file has a segment larger in the file than in memory.");
        }
        image.segments_.push_back(segment);
        // A file stripped of its section table too (as loaders allow) is described by its segments alone.
        ElfSection section;
        section.name = "segment " + std::to_string(i);
        section.address = segment.address;
        section.size = segment.fileSize;
        section.allocated = true;
        section.executable = (in.u32(at + 24) & kSegmentExecute) != 0;
        section.writable = (in.u32(at + 24) & kSegmentWrite) != 0;
        section.hasBytes = true;
        section.fileOffset = segment.fileOffset;
        image.sections_.push_back(std::move(section));
    }

    const uint32_t sectionOffset = in.u32(32);
    const uint16_t sectionCount = in.u16(48);
    const uint16_t namesIndex = in.u16(50);
    if (sectionCount == 0) {
        return image;
    }
    image.sections_.clear();
    if (namesIndex >= sectionCount) {
        fail("The ELF file has no section table.");
    }
    auto header = [&](uint32_t index) { return sectionOffset + uint64_t{index} * kSectionHeaderSize; };
    const uint32_t namesOffset = in.u32(header(namesIndex) + 16);
    const uint32_t namesSize = in.u32(header(namesIndex) + 20);

    uint32_t symbolTable = 0;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        const uint64_t at = header(i);
        const uint32_t type = in.u32(at + 4);
        const uint32_t flags = in.u32(at + 8);
        ElfSection section;
        section.name = in.string(namesOffset, namesSize, in.u32(at));
        section.address = in.u32(at + 12);
        section.fileOffset = in.u32(at + 16);
        section.size = in.u32(at + 20);
        section.allocated = (flags & kFlagAlloc) != 0;
        section.executable = (flags & kFlagExec) != 0;
        section.writable = (flags & kFlagWrite) != 0;
        section.hasBytes = type != kSectionNoBits && type != 0;
        if (section.hasBytes) {
            in.require(section.fileOffset, section.size);
        }
        if (type == kSectionSymbolTable && symbolTable == 0) {
            symbolTable = i;
        }
        image.sections_.push_back(std::move(section));
    }
    if (symbolTable == 0) {
        return image;  // stripped: the functions are found in the code
    }

    const uint64_t symbolsAt = header(symbolTable);
    const uint32_t symbolsOffset = in.u32(symbolsAt + 16);
    const uint32_t symbolsSize = in.u32(symbolsAt + 20);
    const uint32_t stringsIndex = in.u32(symbolsAt + 24);
    if (stringsIndex >= sectionCount) {
        fail("The ELF file's symbol table has no string table.");
    }
    const uint32_t stringsOffset = in.u32(header(stringsIndex) + 16);
    const uint32_t stringsSize = in.u32(header(stringsIndex) + 20);
    for (uint64_t at = symbolsOffset + kSymbolSize; at + kSymbolSize <= uint64_t{symbolsOffset} + symbolsSize;
         at += kSymbolSize) {
        const uint8_t kind = in.u8(at + 12) & 0xF;
        if (kind != kSymbolFunction && kind != kSymbolObject) {
            continue;
        }
        image.symbols_.push_back({in.string(stringsOffset, stringsSize, in.u32(at)), in.u32(at + 4), in.u32(at + 8),
                                  kind == kSymbolFunction, kind == kSymbolObject});
    }
    return image;
}

const uint8_t* ElfImage::sectionData(const ElfSection& section) const {
    return section.hasBytes ? bytes_.data() + section.fileOffset : nullptr;
}

const ElfSection* ElfImage::sectionHolding(uint32_t address, uint32_t size) const {
    for (const ElfSection& section : sections_) {
        if (section.allocated && section.hasBytes && address >= section.address &&
            uint64_t{address} + size <= uint64_t{section.address} + section.size) {
            return &section;
        }
    }
    return nullptr;
}

}  // namespace eerecompile
