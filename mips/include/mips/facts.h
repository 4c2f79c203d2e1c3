// What each R5900 instruction does, as the passes over code ask it: the registers it reads and writes by class, how
// it transfers control, how it touches memory, how much of a general register it uses, and what its statement needs
// of the runtime.
#pragma once

#include <cstdint>

#include "mips/r5900.h"

namespace orvane::mips {

// The register fields of a word: rs (bits 25..21), rt (20..16), rd (15..11) and sa (10..6). FPU and VU0 operations
// name fs where rd is, ft where rt is and fd where sa is; VU0's integer registers is, it and id the same way.
enum Field : uint8_t {
    kFieldRs = 1u << 0,
    kFieldRt = 1u << 1,
    kFieldRd = 1u << 2,
    kFieldSa = 1u << 3,
};
inline constexpr uint8_t kFieldFt = kFieldRt;
inline constexpr uint8_t kFieldFs = kFieldRd;
inline constexpr uint8_t kFieldFd = kFieldSa;

// The fields that name registers of one class, read and written (a field may be both).
struct Fields {
    uint8_t read = 0;
    uint8_t written = 0;

    uint8_t named() const { return read | written; }
};

// Registers no field names.
enum Implicit : uint16_t {
    kReturnAddress = 1u << 0,   // $ra, written by the links of JAL and the linking branches
    kHiLo = 1u << 1,            // HI and LO
    kHiLo1 = 1u << 2,           // HI1 and LO1, the second multiplier's
    kShiftAmount = 1u << 3,     // SA, of the funnel shift QFSRV
    kFpuCondition = 1u << 4,    // FCR31's condition bit, set by the compares and tested by BC1F/BC1T
    kFpuAccumulator = 1u << 5,  // the FPU's ACC
    kFpuControl = 1u << 6,      // the FPU's control registers
    kVuAccumulator = 1u << 7,   // VU0's ACC
    kVuQ = 1u << 8,
    kVuR = 1u << 9,
    kVuI = 1u << 10,
    kVuStatus = 1u << 11,       // VU0's flags, tested by BC2F/BC2T
    kCop0 = 1u << 12,           // system control registers
    kLinkBit = 1u << 13,        // LLbit of LL/SC
};

struct ImplicitRegisters {
    uint16_t read = 0;
    uint16_t written = 0;
};

// How an instruction moves control.
enum Transfer : uint16_t {
    kBranch = 1u << 0,            // conditional, to the address + 4 + offset
    kDirectJump = 1u << 1,        // J, JAL: the target is in the word
    kRegisterJump = 1u << 2,      // JR, JALR: the target is in rs
    kLinks = 1u << 3,             // writes the return address: $ra, or rd for JALR
    kLikely = 1u << 4,            // the delay slot runs only when the branch is taken
    kDelaySlot = 1u << 5,
    kEndsBlock = 1u << 6,         // never falls through past its delay slot
    kReturnThroughRa = 1u << 7,   // a return when rs is $ra
    kExceptionReturn = 1u << 8,   // ERET
};

// What a conditional branch tests.
enum class Condition : uint8_t {
    none,
    equal,               // rs == rt
    notEqual,            // rs != rt
    lessOrEqualZero,     // rs <= 0
    greaterThanZero,     // rs > 0
    lessThanZero,        // rs < 0
    greaterOrEqualZero,  // rs >= 0
    cop0False,
    cop0True,
    fpuFalse,
    fpuTrue,
    vuFalse,
    vuTrue,
};

enum MemoryAccess : uint8_t {
    kLoads = 1u << 0,
    kStores = 1u << 1,
    kUnaligned = 1u << 2,  // the left or right part of an unaligned word or doubleword
    kLinked = 1u << 3,     // LL/LLD and SC/SCD
    kVuMemory = 1u << 4,   // VU0's data memory, addressed by an integer register
};

struct Memory {
    uint8_t bytes = 0;   // width of the access
    uint8_t access = 0;  // MemoryAccess bits
};

// How much of the general registers an instruction uses beyond the sign extension of their low 32 bits.
enum Width : uint8_t {
    kUpper32 = 1u << 0,  // bits 63..32 in their own right: the doubleword operations
    kUpper64 = 1u << 1,  // bits 127..64: the multimedia and quadword operations
};

// What the statement emitted for an instruction needs.
enum Need : uint8_t {
    kRuntimeService = 1u << 0,    // calls the runtime, which reads the registers in the context
    kGuardedService = 1u << 1,    // calls it only under a condition, as one call in a block (the conditional traps)
    kRuntimeWritesAny = 1u << 2,  // the service may change any register (system calls)
    kStandardMath = 1u << 3,      // names the standard library's math (<cmath>)
    kVectors = 1u << 4,           // 128-bit values or the vector units (the intrinsics headers)
};

struct Facts {
    Fields gpr;  // general registers
    Fields fpr;  // FPU registers
    // The fpr fields that name a double of MIPS I to III: an even register and the next, the low word in the even
    // one. An odd register there makes the word a reserved instruction.
    uint8_t fprPairs = 0;
    Fields vf;   // VU0 float registers
    Fields vi;   // VU0 integer registers
    ImplicitRegisters implicit;
    uint16_t transfer = 0;  // Transfer bits
    Condition condition = Condition::none;
    Memory memory;
    uint8_t width = 0;  // Width bits
    uint8_t needs = 0;  // Need bits

    bool has(Transfer bit) const { return (transfer & bit) != 0; }
    bool hasNeed(Need bit) const { return (needs & bit) != 0; }
};

// The facts of an id's row.
const Facts& facts(InstrId id);

// The unique id of a word.
InstrId idOf(uint32_t word);

// The facts of a word's row. A word of no row has the careful facts of its group, for the translators handle some
// encodings the table does not name: a SPECIAL or MMI word reads rs and rt and writes rd, an unknown primary opcode
// reads rs and rt and writes rt, a REGIMM word reads rs, a coprocessor's word names no general register. The
// double-precision operations of MIPS I to III (COP1 format D), which the R5900 lacks and its table leaves
// undecoded, have their own facts.
const Facts& factsOf(uint32_t word);

// The general registers a field set names in a word, one bit per register number; $zero has no bit.
uint32_t registersOf(uint32_t word, uint8_t fields);

// The FPU registers a field set names in a word, one bit per register number, $f0 included.
uint32_t fpuRegistersOf(uint32_t word, uint8_t fields);

}  // namespace orvane::mips
