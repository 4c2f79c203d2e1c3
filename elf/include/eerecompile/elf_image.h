// A read-only view of a 32-bit little-endian MIPS ELF executable: its sections, segments, symbols and entry.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace eerecompile {

struct ElfSection {
    std::string name;
    uint32_t address = 0;
    uint32_t size = 0;
    bool allocated = false;   // occupies memory when the program runs
    bool executable = false;  // holds code
    bool writable = false;    // the program may write it
    bool hasBytes = false;    // has file contents (not NOBITS)
    uint32_t fileOffset = 0;
};

// A loadable segment: memSize bytes at address, the first fileSize of them taken from the file.
struct ElfSegment {
    uint32_t address = 0;
    uint32_t fileOffset = 0;
    uint32_t fileSize = 0;
    uint32_t memSize = 0;
};

struct ElfSymbol {
    std::string name;
    uint32_t address = 0;
    uint32_t size = 0;
    bool isFunction = false;
    bool isObject = false;
};

class ElfImage {
public:
    // Reads and checks the whole file; throws std::runtime_error with a one-sentence message on any fault.
    static ElfImage load(const std::filesystem::path& path);
    // The same checks on a file image already in memory.
    static ElfImage parse(std::vector<uint8_t> bytes);

    uint32_t entry() const { return entry_; }
    // Whether the header names R5900 code; any other accepted file holds MIPS I, II or III code, whose floating
    // point follows MIPS rules (IEEE infinities and NaNs) where the R5900's has its own.
    bool declaresR5900() const { return r5900_; }
    // The section table, or for a file without one a section per loadable segment ("segment N").
    const std::vector<ElfSection>& sections() const { return sections_; }
    const std::vector<ElfSegment>& segments() const { return segments_; }
    // The function and object symbols; none for a stripped file.
    const std::vector<ElfSymbol>& symbols() const { return symbols_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    // The file bytes of a section, or null for a section without contents.
    const uint8_t* sectionData(const ElfSection& section) const;
    // The allocated section with file contents holding [address, address + size), if any.
    const ElfSection* sectionHolding(uint32_t address, uint32_t size) const;

private:
    std::vector<uint8_t> bytes_;
    uint32_t entry_ = 0;
    bool r5900_ = false;
    std::vector<ElfSection> sections_;
    std::vector<ElfSegment> segments_;
    std::vector<ElfSymbol> symbols_;
};

}  // namespace eerecompile
