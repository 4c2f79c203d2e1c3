// The registers the fast mode keeps in locals, by class, and which of them an instruction names, writes, or reads
// and writes in the context's own form.
#pragma once

#include <cstdint>

#include "instruction_fields.h"

namespace eegen {

// A set of registers kept in locals: the general registers ($zero has no local), the FPU registers and the FPU's
// condition bit. The bit operations work on each class alike.
struct LocalSet {
    uint32_t gpr = 0;        // bit n for $n
    uint32_t fpr = 0;        // bit n for $fn
    uint32_t condition = 0;  // 1 for the FPU condition bit

    static constexpr LocalSet generalRegisters(uint32_t registers) { return {registers, 0, 0}; }

    constexpr bool empty() const { return (gpr | fpr | condition) == 0; }
    constexpr LocalSet without(LocalSet other) const {
        return {gpr & ~other.gpr, fpr & ~other.fpr, condition & ~other.condition};
    }
    friend constexpr LocalSet operator|(LocalSet a, LocalSet b) {
        return {a.gpr | b.gpr, a.fpr | b.fpr, a.condition | b.condition};
    }
    friend constexpr LocalSet operator&(LocalSet a, LocalSet b) {
        return {a.gpr & b.gpr, a.fpr & b.fpr, a.condition & b.condition};
    }
    constexpr LocalSet& operator|=(LocalSet other) { return *this = *this | other; }
    constexpr LocalSet& operator&=(LocalSet other) { return *this = *this & other; }
    friend constexpr bool operator==(LocalSet, LocalSet) = default;
};

// FPU register 31 also holds the accumulator of the R5900's multiply-accumulate instructions.
inline constexpr uint32_t kFpuAccumulatorRegister = 31;

// The FPU registers an instruction reads or writes through the fields of `fields`: both registers of a double's
// pair, and the accumulator when the implicit registers `implicit` hold it.
inline uint32_t fpuRegisters(const Instruction& i, uint8_t fields, uint16_t implicit) {
    const bool accumulator = (implicit & orvane::mips::kFpuAccumulator) != 0;
    const uint32_t registers = orvane::mips::fpuRegistersOf(i.raw, fields);
    const uint32_t pairs = orvane::mips::fpuRegistersOf(i.raw, fields & factsOf(i).fprPairs);
    return registers | pairs << 1 | (accumulator ? 1u << kFpuAccumulatorRegister : 0u);
}

// Every register an instruction names that has a local.
inline LocalSet namedLocals(const Instruction& i) {
    const orvane::mips::Facts& facts = factsOf(i);
    const uint16_t implicit = facts.implicit.read | facts.implicit.written;
    return {generalRegisters(i), fpuRegisters(i, facts.fpr.named(), implicit),
            (implicit & orvane::mips::kFpuCondition) != 0 ? 1u : 0u};
}

// The condition bit when an instruction's statement reads or writes the whole control register in the context
// (CFC1, CTC1) rather than the condition's local.
inline LocalSet controlRegisterUse(uint16_t implicit) {
    return {0, 0, (implicit & orvane::mips::kFpuControl) != 0 ? 1u : 0u};
}

// The locals an instruction's statement may write, the links of JAL and the linking branches to $ra included. A
// write of the whole control register goes to the context, and makes the condition's local older than it.
inline LocalSet writtenLocals(const Instruction& i) {
    const orvane::mips::Facts& facts = factsOf(i);
    const uint16_t written = facts.implicit.written;
    const LocalSet locals{writtenOrLinked(i), fpuRegisters(i, facts.fpr.written, written),
                          (written & orvane::mips::kFpuCondition) != 0 ? 1u : 0u};
    return locals.without(controlRegisterUse(written));
}

// The locals that must be stored before an instruction's statement reads the context's own form of them.
inline LocalSet contextReads(const Instruction& i) { return controlRegisterUse(factsOf(i).implicit.read); }

// The locals older than the context after an instruction's statement wrote the context's own form of them.
inline LocalSet contextWrites(const Instruction& i) { return controlRegisterUse(factsOf(i).implicit.written); }

}  // namespace eegen
