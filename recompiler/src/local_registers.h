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

// What an instruction does with the registers that have locals, from one look at its facts (the passes ask this of
// every instruction, and finding the facts is most of the cost).
struct LocalUse {
    LocalSet named;    // every register it names that has a local
    // The locals its statement may write, the links of JAL and the linking branches to $ra included. A write of the
    // whole control register (CTC1) goes to the context instead, and leaves the condition's local older than it.
    LocalSet written;
    LocalSet contextReads;   // to be stored before the statement reads the context's own form of them (CFC1)
    LocalSet contextWrites;  // older than the context after the statement wrote its own form of them (CTC1)
};

inline LocalUse localUse(const Instruction& i) {
    namespace mips = orvane::mips;
    const mips::Facts& facts = factsOf(i);
    const uint16_t read = facts.implicit.read;
    const uint16_t written = facts.implicit.written;
    // Both registers of a double's pair, and the accumulator where the implicit registers hold it.
    const auto fpuRegisters = [&](uint8_t fields, uint16_t implicit) {
        if (fields == 0 && (implicit & mips::kFpuAccumulator) == 0) {
            return 0u;  // most instructions
        }
        const uint32_t pairs = mips::fpuRegistersOf(i.raw, fields & facts.fprPairs);
        const bool accumulator = (implicit & mips::kFpuAccumulator) != 0;
        return mips::fpuRegistersOf(i.raw, fields) | pairs << 1 | (accumulator ? 1u << kFpuAccumulatorRegister : 0u);
    };
    const auto condition = [](uint16_t implicit, uint16_t bit) { return (implicit & bit) != 0 ? 1u : 0u; };
    const LocalSet control{0, 0, condition(written, mips::kFpuControl)};
    const uint32_t link = (written & mips::kReturnAddress) != 0 ? 1u << kReturnAddressRegister : 0u;
    return {
        {mips::registersOf(i.raw, facts.gpr.named()), fpuRegisters(facts.fpr.named(), read | written),
         condition(read | written, mips::kFpuCondition)},
        LocalSet{mips::registersOf(i.raw, facts.gpr.written) | link, fpuRegisters(facts.fpr.written, written),
                 condition(written, mips::kFpuCondition)}
            .without(control),
        {0, 0, condition(read, mips::kFpuControl)},
        control,
    };
}

}  // namespace eegen
