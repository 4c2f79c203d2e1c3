// Branch conditions, likely and linking forms, and the calls of runtime routines named by relocations.
#include "branch_kinds.h"

#include "eegen/ps2_runtime_calls.h"
#include "formatted_text.h"

namespace eegen {

namespace {

constexpr uint32_t kOpRegimm = 1;
constexpr uint32_t kOpBeq = 4;
constexpr uint32_t kOpBlez = 6;
// The likely forms from here to kOpBgtzl have consecutive opcodes, 20 to 23, which the range tests
// below rely on.
constexpr uint32_t kOpBeql = 20;
constexpr uint32_t kOpBlezl = 22;
constexpr uint32_t kOpBgtzl = 23;
constexpr uint32_t kRtBgez = 1;
constexpr uint32_t kRtBgezl = 3;
constexpr uint32_t kOpCop0 = 16;
constexpr uint32_t kOpCop1 = 17;
constexpr uint32_t kOpCop2 = 18;
constexpr uint32_t kCopBranchFormat = 8;

}  // namespace

// The C++ condition under which a conditional branch is taken.
std::string branchCondition(const Instruction& b) {
    switch (b.opcode) {
    case kOpRegimm:
        switch (b.rt) {
        case 0: case 2: case 16: case 18: return formatted(FMT_COMPILE("GPR_S64(ctx, {}) < 0"), b.rs);
        case 1: case 3: case 17: case 19: return formatted(FMT_COMPILE("GPR_S64(ctx, {}) >= 0"), b.rs);
        default: return "false";
        }
    case 4: case 20: return formatted(FMT_COMPILE("GPR_U64(ctx, {}) == GPR_U64(ctx, {})"), b.rs, b.rt);
    case 5: case 21: return formatted(FMT_COMPILE("GPR_U64(ctx, {}) != GPR_U64(ctx, {})"), b.rs, b.rt);
    case 6: case 22: return formatted(FMT_COMPILE("GPR_S64(ctx, {}) <= 0"), b.rs);
    case 7: case 23: return formatted(FMT_COMPILE("GPR_S64(ctx, {}) > 0"), b.rs);
    case kOpCop1:
    case kOpCop2:
        // Bit 0 of rt selects whether the flag must be set or clear, and bit 1 marks the likely
        // form. COP1 with rt = 2 therefore gives "!(ctx->fcr31 & 0x800000)", the same text as rt =
        // 0.
        if (b.rs == kCopBranchFormat && b.rt <= 3) {
            const std::string_view flag = b.opcode == kOpCop1 ? "(ctx->fcr31 & 0x800000)" : "(ctx->vu0_status & 0x1)";
            return (b.rt & 1) != 0 ? std::string(flag) : "!" + std::string(flag);
        }
        return "false";
    default:
        return "false";  // COP0 branches and anything unclassified are never taken
    }
}

bool isLikelyBranch(const Instruction& b) {
    if (b.opcode >= 20 && b.opcode <= 23) {
        return true;
    }
    if (b.opcode == kOpRegimm) {
        return b.rt == 2 || b.rt == 3 || b.rt == 18 || b.rt == 19;
    }
    return (b.opcode == kOpCop1 || b.opcode == kOpCop2) && b.rs == kCopBranchFormat && (b.rt == 2 || b.rt == 3);
}

// Looks at the opcode alone, so the answer has meaning only for an instruction already known to be
// a branch.
bool testsGeneralRegisters(const Instruction& b) {
    return b.opcode < kOpCop0 || (b.opcode >= kOpBeql && b.opcode <= kOpBgtzl);
}

// $zero always reads as 0, which satisfies both <= 0 and >= 0. The linking forms, rt 17 and 19,
// answer false even with rs = 0.
bool isAlwaysTaken(const Instruction& b) {
    switch (b.opcode) {
        case kOpBeq:
        case kOpBeql: return b.rs == b.rt;
        case kOpBlez:
        case kOpBlezl: return b.rs == 0;
        case kOpRegimm: return b.rs == 0 && (b.rt == kRtBgez || b.rt == kRtBgezl);
        default: return false;
    }
}

bool isLinkingBranch(const Instruction& b) { return b.opcode == kOpRegimm && b.rt >= 16 && b.rt <= 19; }

// System calls are searched first, so a name in both tables resolves to the system call. A failed
// search still carries the stub prefix; callers must test the name, not the prefix. Both views
// refer to the tables and literals, so they do not depend on the lifetime of the argument.
RuntimeRoutine findRuntimeRoutine(const std::string* relocationName) {
    if (relocationName == nullptr) {
        return {};
    }
    using ps2_runtime_calls::detail::resolveNameWithOptionalLeadingUnderscoreAlias;
    const std::string_view syscall =
        resolveNameWithOptionalLeadingUnderscoreAlias(*relocationName, ps2_runtime_calls::kSyscallNames);
    if (!syscall.empty()) {
        return {"ps2_syscalls::", syscall};
    }
    return {"ps2_stubs::", resolveNameWithOptionalLeadingUnderscoreAlias(*relocationName, ps2_runtime_calls::kStubNames)};
}

// The quoted name passed for accounting is the prefix and name joined, the same text as the
// function called. Whichever side of the call it is on, exactly one charge is written.
void appendChargedRoutineCall(fmt::memory_buffer& out, std::string_view indent, const RuntimeRoutine& routine) {
    const auto to = fmt::appender(out);
    // sceGsSyncV waits for the vertical blank, so it is charged after the wait instead of before.
    const bool chargeAfter = routine.prefix == "ps2_stubs::" && routine.name == "sceGsSyncV";
    if (!chargeAfter) {
        fmt::format_to(to, FMT_COMPILE("{}runtime->gate3ChargeNamedHleV1(ctx, \"{}{}\");\n"), indent, routine.prefix,
                       routine.name);
    }
    fmt::format_to(to, FMT_COMPILE("{}{}{}(rdram, ctx, runtime);\n"), indent, routine.prefix, routine.name);
    if (chargeAfter) {
        fmt::format_to(to, FMT_COMPILE("{}runtime->gate3ChargeNamedHleV1(ctx, \"ps2_stubs::sceGsSyncV\");\n"), indent);
    }
}

}  // namespace eegen
