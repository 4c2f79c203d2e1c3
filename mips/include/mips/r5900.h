// The R5900 instruction table's public face: decode a word to its unique instruction, classify it, print it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::mips {

// Descriptor flags of an instruction row, in the order the reference lists them.
enum Flag : uint32_t {
    kIsBranch = 1u << 0,
    kIsJump = 1u << 1,
    kDoesLoad = 1u << 2,
    kDoesStore = 1u << 3,
    kModifiesRs = 1u << 4,
    kModifiesRt = 1u << 5,
    kModifiesRd = 1u << 6,
    kDoesLink = 1u << 7,
    kIsTrap = 1u << 8,
    kModifiesHi = 1u << 9,
    kModifiesLo = 1u << 10,
    kModifiesFs = 1u << 11,
    kModifiesFt = 1u << 12,
    kModifiesFd = 1u << 13,
};
inline constexpr int kDescriptorFlagCount = 14;

// Index of a row of the instruction table; 0 is the row of words that decode to nothing.
using InstrId = uint16_t;
inline constexpr InstrId kInvalidId = 0;

// Number of unique instruction ids (rows of the table, pseudo-instructions included).
std::size_t instrIdCount();

// Name of an id ("INVALID" for kInvalidId); two ids may share a name.
std::string_view instrName(InstrId id);

// First id with the given name, or kInvalidId when no row has it.
InstrId findInstrId(std::string_view name);

// One word decoded at an address: the unique id, the decode table that produced it, and its text.
// Cheap to construct (a few table lookups); the text is formatted only when asked for.
class Instr {
public:
    Instr(uint32_t word, uint32_t vram);

    uint32_t word() const { return word_; }
    uint32_t vram() const { return vram_; }
    InstrId id() const { return id_; }
    std::string_view name() const { return instrName(id_); }

    // The row's descriptor flags (a set of Flag bits).
    uint32_t flags() const { return flags_; }
    bool has(Flag flag) const { return (flags_ & flag) != 0; }

    bool isFunctionCall() const { return has(kDoesLink); }
    bool isReturn() const { return isReturn_; }  // jr through $ra
    bool hasDelaySlot() const { return (flags_ & (kIsBranch | kIsJump)) != 0; }

    // False when the text is the ".word" data form: unknown encodings, stray bits outside the operand
    // fields, and the encodings the GNU assembler does not accept.
    bool isValid() const;

    // Name of the last decode table consulted, as printed in the ".word" form (e.g. "CPU_SPECIAL").
    std::string_view decodeTableName() const;
    // Index of that decode table among the instruction table's decode tables.
    uint8_t decodeTableIndex() const { return table_; }

    // An upper bound of the text's length, without the terminating zero.
    std::size_t sizeForBuffer() const;
    // Writes the text and a terminating zero into out, which must hold sizeForBuffer() + 1 bytes;
    // returns the text's length.
    std::size_t disassemble(char* out) const;
    std::string disassembly() const;

private:
    uint32_t word_;
    uint32_t vram_;
    uint32_t flags_;
    InstrId id_;
    uint8_t table_;
    bool isReturn_;
};

// One line of the reference corpus format for a word at an address: address, word, id name, the descriptor
// flags, isFunctionCall, isReturn, hasDelaySlot and the text, tab-separated, without a line feed.
std::string corpusLine(uint32_t address, uint32_t word);

// Bytes writeCorpusLine may touch: the longest line and room for the fixed-size copies it makes past the text.
inline constexpr std::size_t kCorpusLineRoom = 512;
// Writes the same line to `out`, which must have kCorpusLineRoom bytes of room, for writers of many lines;
// returns the end of the line.
char* writeCorpusLine(char* out, uint32_t address, uint32_t word);
// The same line without its first two columns, from the tab before the id on, for writers that have the text of
// the address and the word at hand; `out` needs the same room.
char* writeCorpusColumns(char* out, uint32_t address, uint32_t word);
// The header line of that format, without a line feed.
std::string_view corpusHeader();

}  // namespace orvane::mips
