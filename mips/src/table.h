// The instruction table's rows, operand kinds and decode tables, shared by the decoder and the printer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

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

// Bits an operand kind reads (they count as valid bits of the encoding).
uint32_t operandBits(Operand operand);
// Longest text an operand kind prints.
std::size_t operandMaxWidth(Operand operand);

// Appends text to a caller's buffer that is known to be large enough.
class TextWriter {
public:
    explicit TextWriter(char* out) : begin_(out), cursor_(out) {}
    void put(char c) { *cursor_++ = c; }
    void put(std::string_view text);
    void decimal(uint32_t value);
    void hex(uint32_t value, int minDigits = 1);  // upper-case, no prefix
    void signedHex(int32_t value);                // 0x7FFF, -0x8000
    void padTo(std::size_t column);
    std::size_t size() const { return static_cast<std::size_t>(cursor_ - begin_); }
    void truncate(std::size_t size) { cursor_ = begin_ + size; }
    std::size_t finish() {
        *cursor_ = '\0';
        return size();
    }

private:
    char* begin_;
    char* cursor_;
};

// Prints one operand of a word; returns false when the kind printed nothing.
bool printOperand(Operand operand, uint32_t word, uint32_t vram, TextWriter& out);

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
    std::array<Operand, 4> operands;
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
const Decoded& decodeWord(uint32_t word);

}  // namespace orvane::mips::detail
