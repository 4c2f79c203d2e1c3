// Branch conditions, likely and linking forms, and the calls of runtime routines named by relocations.
#include "branch_kinds.h"

#include <fmt/compile.h>

#include "eegen/ps2_runtime_calls.h"
#include "fpu_condition_text.h"
#include "instruction_fields.h"
#include "translate_support.h"

namespace eegen {

namespace mips = orvane::mips;

// The C++ condition under which a conditional branch is taken.
std::string branchCondition(const Instruction& b, EmissionMode mode) {
    using translate::Row;
    // Equality is the same for signed and unsigned values, but the comparisons with zero below
    // need the signed form: a register of all ones is -1 and less than zero, whereas no unsigned
    // value is.
    static constexpr Row kEqual{"{U64} == {U64}", "st"};
    static constexpr Row kNotEqual{"{U64} != {U64}", "st"};
    static constexpr Row kLessOrEqualZero{"{S64} <= 0", "s"};
    static constexpr Row kGreaterThanZero{"{S64} > 0", "s"};
    static constexpr Row kLessThanZero{"{S64} < 0", "s"};
    static constexpr Row kGreaterOrEqualZero{"{S64} >= 0", "s"};
    switch (factsOf(b).condition) {
        case mips::Condition::equal: return translate::render(kEqual, b, mode);
        case mips::Condition::notEqual: return translate::render(kNotEqual, b, mode);
        case mips::Condition::lessOrEqualZero: return translate::render(kLessOrEqualZero, b, mode);
        case mips::Condition::greaterThanZero: return translate::render(kGreaterThanZero, b, mode);
        case mips::Condition::lessThanZero: return translate::render(kLessThanZero, b, mode);
        case mips::Condition::greaterOrEqualZero: return translate::render(kGreaterOrEqualZero, b, mode);
        // The coprocessor conditions are fixed texts that name no general register, so they are
        // the same in both modes.
        case mips::Condition::fpuTrue: return std::string(kConditionTest);
        case mips::Condition::fpuFalse: return std::string(kConditionFalseTest);
        case mips::Condition::vuTrue: return "(ctx->vu0_status & 0x1)";
        case mips::Condition::vuFalse: return "!(ctx->vu0_status & 0x1)";
        default: return "false";  // COP0 branches and anything unclassified are never taken
    }
}

bool isLikelyBranch(const Instruction& b) { return factsOf(b).has(mips::kLikely); }

// A range test over the enumerators: it relies on the six general-register conditions lying
// together in the enum, from equal to greaterOrEqualZero.
bool testsGeneralRegisters(const Instruction& b) {
    const mips::Condition condition = factsOf(b).condition;
    return condition >= mips::Condition::equal && condition <= mips::Condition::greaterOrEqualZero;
}

// Decided from register numbers alone, never from values: BEQ of $4 with $4 qualifies, BEQ of $4
// with $5 does not. Callers may then drop the not-taken way, as FlowBuilder does.
bool isAlwaysTaken(const Instruction& b) {
    const mips::Facts& facts = factsOf(b);
    switch (facts.condition) {
        case mips::Condition::equal: return b.rs == b.rt;
        case mips::Condition::lessOrEqualZero: return b.rs == 0;
        // BAL, BGEZAL of $zero, takes its own way: it links.
        case mips::Condition::greaterOrEqualZero: return b.rs == 0 && !facts.has(mips::kLinks);
        default: return false;
    }
}

// Both facts are required. writeConditionalBranch uses the answer to write $ra ahead of the slot
// and outside the test of the outcome.
bool isLinkingBranch(const Instruction& b) {
    const mips::Facts& facts = factsOf(b);
    return facts.has(mips::kBranch) && facts.has(mips::kLinks);
}

RuntimeRoutine findRuntimeRoutine(const std::string* relocationName) {
    if (relocationName == nullptr) {
        return {};
    }
    using ps2_runtime_calls::detail::resolveNameWithOptionalLeadingUnderscoreAlias;
    const std::string_view syscall =
        resolveNameWithOptionalLeadingUnderscoreAlias(*relocationName, ps2_runtime_calls::kSyscallNames);
    // The system call wins when a name is in both tables.
    if (!syscall.empty()) {
        return {"ps2_syscalls::", syscall};
    }
    // The prefix is filled in even when no stub matches, so callers must test the name, not the
    // prefix. The name is the table's entry rather than the relocation's text: if the table holds
    // "_foo", a relocation "foo" yields "_foo", which is what the emitted call must spell.
    return {"ps2_stubs::", resolveNameWithOptionalLeadingUnderscoreAlias(*relocationName, ps2_runtime_calls::kStubNames)};
}

// Expects a routine that was found; an empty name would emit a call to nothing. One charge is
// emitted per call, on one side of it or the other.
void appendChargedRoutineCall(fmt::memory_buffer& out, std::string_view indent, const RuntimeRoutine& routine) {
    const auto to = fmt::appender(out);
    // sceGsSyncV waits for the vertical blank, so it is charged after the wait instead of before.
    const bool chargeAfter = routine.prefix == "ps2_stubs::" && routine.name == "sceGsSyncV";
    if (!chargeAfter) {
        fmt::format_to(to, FMT_COMPILE("{}runtime->gate3ChargeNamedHleV1(ctx, \"{}{}\");\n"), indent, routine.prefix,
                       routine.name);
    }
    fmt::format_to(to, FMT_COMPILE("{}{}{}(rdram, ctx, runtime);\n"), indent, routine.prefix, routine.name);
    // The name can be written out here because only this one routine sets chargeAfter.
    if (chargeAfter) {
        fmt::format_to(to, FMT_COMPILE("{}runtime->gate3ChargeNamedHleV1(ctx, \"ps2_stubs::sceGsSyncV\");\n"), indent);
    }
}

}  // namespace eegen
