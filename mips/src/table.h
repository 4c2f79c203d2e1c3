// The instruction table's rows, operand kinds and decode tables, shared by the decoder and the printer.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "mips/r5900.h"

namespace orvane::mips::detail {

// The decode table an encoding belongs to. A generic CPU table stands in where the R5900 has no table of its
// own; the name is what the ".word" form prints.
enum class DecodeTable : uint8_t {
    CpuNormal,
    CpuSpecial,
    CpuRegimm,
    CpuCop0Bc0,
    CpuCop0Tlb,
    CpuCop1Bc1,
    CpuCop1FpuS,
    CpuCop1FpuW,
    R5900Normal,
    R5900Special,
    R5900Regimm,
    R5900Cop0,
    R5900Cop0Tlb,
    R5900Cop1,
    R5900Cop1FpuS,
    R5900Cop2Bc2,
    R5900Cop2NoHighBit,
    R5900Cop2Special1,
    R5900Cop2Special2,
    R5900Cop2Viwr,
    R5900Mmi,
    R5900Mmi0,
    R5900Mmi1,
    R5900Mmi2,
    R5900Mmi3,
    R5900MmiPmfhl,
    R5900MmiPmthl,
};
inline constexpr std::size_t kDecodeTableCount = static_cast<std::size_t>(DecodeTable::R5900MmiPmthl) + 1;

std::string_view decodeTableName(DecodeTable table);

// Operand kinds: each owns the bits it reads and how it prints (see operands.cpp).
enum class Operand : uint8_t {
    None,
    Rs,
    Rt,
    Rd,
    RdUnlessRa,   // jalr's link register, left out when it is $ra
    ZeroReg,      // a fixed "$zero"
    Sa,           // shift amount, decimal
    Imm16,        // signed, hex
    UImm16,       // unsigned, hex
    OffsetBase,   // imm16($rs)
    Branch16,     // . + 4 + (imm16 << 2)
    Jump26,       // func_ of the 256 MB region joined with index << 2
    Code10,       // bits 15..6, decimal (syscall, traps)
    BreakCode,    // bits 25..16, then bits 15..6 when non-zero
    SyncType,     // bits 10..6, not printed
    CacheOp,      // rt field as 0x%02X
    Cop0Rd,       // COP0 register name
    Fs,
    Ft,
    Fd,
    FpControlRd,  // FPU control register
    Cop2Rt,       // COP2 register by number
    CopFunction,  // bits 24..0 of a raw coprocessor operation
    VfS,
    VfT,
    VfD,
    VfTBc,        // ft with the broadcast field of bits 1..0
    VfSFsf,       // fs with the field selector of bits 22..21
    VfTFtf,       // ft with the field selector of bits 24..23
    ViS,
    ViT,
    ViD,
    ViSAddr,      // ($viS)
    ViSPostInc,   // ($viS++)
    ViTPostInc,
    ViSPreDec,    // (--$viS)
    ViTPreDec,
    VuImm5,       // bits 10..6, signed, hex
    VuImm15,      // bits 20..6 times 8, hex
    VuAcc,
    VuI,
    VuQ,
    VuR,
};

// A field key of up to two bit fields of a word: the high field's bits above the low field's.
struct Key {
    uint8_t highShift, highWidth, lowShift = 0, lowWidth = 0;

    constexpr uint32_t of(uint32_t word) const {
        uint32_t const high = (word >> highShift) & ((1u << highWidth) - 1);
        uint32_t const low = (word >> lowShift) & ((1u << lowWidth) - 1);
        return high << lowWidth | low;
    }
    constexpr std::size_t slots() const { return std::size_t{1} << (highWidth + lowWidth); }
    constexpr uint32_t bits() const {
        return ((1u << highWidth) - 1) << highShift | ((1u << lowWidth) - 1) << lowShift;
    }
};

inline constexpr Key kOpcodeField{26, 6};
inline constexpr Key kRsField{21, 5};
inline constexpr Key kRtField{16, 5};
inline constexpr Key kRdField{11, 5};
inline constexpr Key kSaField{6, 5};

// A short text in a fixed-size slot padded with blanks. Copying the whole slot is one fixed-size move, so
// writers copy slots into buffers with room to spare and then advance by the text's length.
template <std::size_t Size>
struct FixedText {
    std::array<char, Size> chars;
    uint8_t length = 0;

    constexpr FixedText() { chars.fill(' '); }
    constexpr explicit FixedText(std::string_view text) : FixedText() { append(text); }
    constexpr FixedText& append(std::string_view text) {
        assert(length + text.size() <= Size);
        for (char c : text) chars[length++] = c;
        return *this;
    }
    constexpr std::string_view view() const { return {chars.data(), length}; }
};

// Bits an operand kind reads (they count as valid bits of the encoding).
uint32_t operandBits(Operand operand);
// Longest text an operand kind prints.
std::size_t operandMaxWidth(Operand operand);

// Room a text writer needs beyond the text it writes: it copies whole fixed-size slots.
inline constexpr std::size_t kWriterSlack = 64;

// The eight hexadecimal digits of a value as they lie in memory, the most significant first: one nibble per
// byte, then every byte turned into its digit at once.
constexpr uint64_t hexDigits(uint32_t value) {
    static_assert(std::endian::native == std::endian::little, "text order is memory order");
    constexpr uint64_t kOnes = 0x0101010101010101;
    uint64_t nibbles = value;
    nibbles = (nibbles | nibbles << 16) & 0x0000FFFF0000FFFF;
    nibbles = (nibbles | nibbles << 8) & 0x00FF00FF00FF00FF;
    nibbles = (nibbles | nibbles << 4) & 0x0F0F0F0F0F0F0F0F;
    nibbles = __builtin_bswap64(nibbles);
    uint64_t const letters = ((nibbles + 6 * kOnes) >> 4) & kOnes;  // 1 in the bytes of nibbles 10 to 15
    return nibbles + '0' * kOnes + ('A' - '0' - 10) * letters;
}

// The two upper-case digits of every byte value as they lie in memory, "00".."FF".
inline constexpr auto kHexPairs = [] {
    static_assert(std::endian::native == std::endian::little, "text order is memory order");
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::array<uint16_t, 256> pairs{};
    for (unsigned byte = 0; byte < 256; ++byte)
        pairs[byte] = static_cast<uint16_t>(kDigits[byte >> 4] | kDigits[byte & 0xF] << 8);
    return pairs;
}();

// Appends text to a caller's buffer that is known to be large enough, kWriterSlack bytes of slack included.
class TextWriter {
public:
    explicit TextWriter(char* out) : begin_(out), cursor_(out) {}
    void put(char c) { *cursor_++ = c; }
    void put(std::string_view text) {
        std::memcpy(cursor_, text.data(), text.size());
        cursor_ += text.size();
    }
    template <std::size_t Size>
    void put(const FixedText<Size>& text) {
        static_assert(Size <= kWriterSlack);
        std::memcpy(cursor_, text.chars.data(), Size);
        cursor_ += text.length;
    }
    void decimal(uint32_t value);
    // Upper-case, no prefix, at least minDigits digits.
    void hex(uint32_t value, int minDigits = 1) {
        // value | 1: one digit for 0, without a branch for it.
        int const count = std::max(static_cast<int>(std::bit_width(value | 1) + 3) / 4, minDigits);
        uint64_t const digits = hexDigits(value) >> 8 * (8 - count);
        std::memcpy(cursor_, &digits, sizeof digits);
        cursor_ += count;
    }
    // The same for a 16-bit immediate, from two digit pairs.
    void hex16(uint32_t value) {
        assert(value <= 0xFFFF);
        uint32_t const digits = kHexPairs[value >> 8] | uint32_t{kHexPairs[value & 0xFF]} << 16;
        int const count = (std::bit_width(value | 1) + 3) / 4;
        uint32_t const shown = digits >> 8 * (4 - count);
        std::memcpy(cursor_, &shown, sizeof shown);
        cursor_ += count;
    }
    void hex8(uint32_t value) {
        uint64_t const digits = hexDigits(value);
        std::memcpy(cursor_, &digits, sizeof digits);
        cursor_ += 8;
    }
    // A 16-bit immediate with its sign, 0x7FFF, -0x8000; without branches: the sign of an immediate is as good as
    // random.
    void signedHex16(int32_t value) {
        static constexpr char kPrefixes[2][4] = {"0x", "-0x"};
        uint32_t const negative = static_cast<uint32_t>(value) >> 31;
        std::memcpy(cursor_, kPrefixes[negative], sizeof kPrefixes[0]);
        cursor_ += 2 + negative;
        hex16((static_cast<uint32_t>(value) ^ (0u - negative)) + negative);
    }
    char* cursor() const { return cursor_; }
    void moveTo(char* position) { cursor_ = position; }
    std::size_t size() const { return static_cast<std::size_t>(cursor_ - begin_); }

private:
    char* begin_;
    char* cursor_;
};

// A row's operand kinds in printing order, None for the unused places.
using OperandList = std::array<Operand, 4>;

// Prints a row's operands of a word at out and returns the end; one printer per operand list of the table
// (r5900_table.cpp). The cursor goes in and out by value, so that callers keep their writer in registers.
using OperandsPrinter = char* (*)(uint32_t word, uint32_t vram, char* out);
OperandsPrinter operandsPrinter(const OperandList& operands);

enum class Isa : uint8_t { Cpu, R5900, Cop0, Fpu, Vu0, Mmi };

// Shape bits of a row beyond its descriptor flags.
enum Shape : uint8_t {
    kDestSuffix = 1u << 0,      // VU destination mask printed as a mnemonic suffix (".xyzw")
    kReturnThroughRa = 1u << 1, // a return when rs is $ra
    kGnuRejects = 1u << 2,      // the GNU assembler rejects it, so it always prints as data
};

// One encoding: a word w is this instruction when (w & mask) == match within its decode table.
struct Row {
    std::string_view name;
    uint32_t match;
    uint32_t mask;
    DecodeTable table;
    OperandList operands;
    uint32_t flags;
    uint8_t shape;
    Isa isa;
};

// A pseudo-instruction: an id of its own for the words of a canonical row that also match the alias row.
struct Alias {
    std::string_view canonical;
    Row row;
};

// The tables themselves (r5900_table.cpp). Row 0 of kRows is the row of words that decode to nothing.
extern const std::span<const Row> kRows;
extern const std::span<const Alias> kAliases;

// Row of any id; alias ids follow the canonical rows.
const Row& row(InstrId id);

// Bits that belong to an encoding: the fixed bits and the bits its operands read.
uint32_t validBits(const Row& row);

// What decoding a word yields; entries live in the decode tables, so the result is a reference.
struct Decoded {
    uint32_t flags;
    InstrId id;
    DecodeTable table;
    uint8_t shape;
};

// The decoder's dispatch arrays, derived from the rows once (decode.cpp); here, so that decodeWord inlines into
// the writers of many lines. Decoding walks from the opcode's node down: a node's key picks a slot, each slot is
// the index of its first entry.
inline constexpr std::size_t kDecodeNodeCount = 22;
inline constexpr uint8_t kNoChild = 0xFF;

// One entry of a slot: a word takes it when (word & mask) == match. Entries are tried in order, and the last of
// every slot takes any word: it leads on to the slot's child node, or it is the node's unknown encoding.
struct DecodeEntry {
    uint32_t match;
    uint32_t mask;
    Decoded decoded;
    uint8_t child;
};

// A node's key with its masks worked out once, as the walk needs them.
struct SlotPicker {
    uint8_t highShift, lowShift, lowWidth;
    uint32_t highMask, lowMask;
    uint16_t firstSlot;

    uint32_t slotOf(uint32_t word) const {
        return firstSlot + (((word >> highShift) & highMask) << lowWidth | ((word >> lowShift) & lowMask));
    }
};

struct DecodeTables {
    std::array<SlotPicker, kDecodeNodeCount> pickers{};  // by node
    std::vector<uint16_t> slots;
    std::vector<DecodeEntry> entries;

    DecodeTables();
};

inline const DecodeTables& decodeTables() {
    static const DecodeTables tables;
    return tables;
}

[[gnu::always_inline]] inline const Decoded& decodeWord(uint32_t word) {
    const DecodeTables& tables = decodeTables();
    // The opcode's node is the first, its slots at the start.
    const DecodeEntry* entry = &tables.entries[tables.slots[kOpcodeField.of(word)]];
    for (;;) {
        while ((word & entry->mask) != entry->match) ++entry;
        if (entry->child == kNoChild) return entry->decoded;
        entry = &tables.entries[tables.slots[tables.pickers[entry->child].slotOf(word)]];
    }
}

}  // namespace orvane::mips::detail
