// Small guest functions whose emitted C++ the execution tests run: loops, likely branches, calls and a switch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mips_builder.h"

namespace guest_programs {

using namespace mips_builder;

struct GuestFunction {
    std::string name;
    uint32_t start;
    std::vector<uint32_t> words;
    uint32_t end() const { return start + static_cast<uint32_t>(words.size()) * 4; }
};

inline constexpr uint32_t kSumLoop = 0x10000;
inline constexpr uint32_t kLikely = 0x10100;
inline constexpr uint32_t kCaller = 0x10200;
inline constexpr uint32_t kCallee = 0x10300;
inline constexpr uint32_t kRegisterCaller = 0x10400;
inline constexpr uint32_t kSwitch = 0x10500;
inline constexpr uint32_t kRuntimeCall = 0x10600;
inline constexpr uint32_t kTableJump = 0x10700;
inline constexpr uint32_t kSyscallTarget = 0x20000;
inline constexpr uint32_t kSwitchTable = 0x18000;

// The switch's table as the program's data holds it: cases 0..2, then the default.
inline const std::vector<uint32_t> kSwitchTableWords = {kSwitch + 0x28, kSwitch + 0x30, kSwitch + 0x38, kSwitch + 0x40};

// exec_table_jump's own table, in a section the program cannot write: cases 0..2.
inline constexpr uint32_t kReadOnlyTable = 0x18100;
inline const std::vector<uint32_t> kReadOnlyTableWords = {kTableJump + 0x2C, kTableJump + 0x34, kTableJump + 0x3C};

inline const std::vector<GuestFunction>& functions() {
    static const std::vector<GuestFunction> all = {
        // v0 = a0 + (a0 - 1) + ... + 1; the delay slot counts the iterations into a1.
        {"exec_sum_loop", kSumLoop,
         {addiu(v0, zero, 0), addiu(a1, zero, 0), addu(v0, v0, a0), addiu(a0, a0, -1), bne(a0, zero, -3),
          addiu(a1, a1, 1), jr(ra), nop()}},
        // v0 counts taken branches (the likely delay slot), v1 the fall-throughs.
        {"exec_likely", kLikely, {beql(a0, zero, 3), addiu(v0, v0, 1), addiu(v1, v1, 1), nop(), jr(ra), nop()}},
        // v0 = callee(5, 7) with the second argument set in the call's delay slot; v1 = 2 * v0.
        {"exec_caller", kCaller,
         {or_(s0, ra, zero), addiu(a0, zero, 5), jal(kCallee), addiu(a1, zero, 7), addu(v1, v0, v0),
          or_(ra, s0, zero), jr(ra), nop()}},
        {"exec_callee", kCallee, {addu(v0, a0, a1), jr(ra), nop()}},
        // Calls the function whose address a2 holds with a0 = 2 and a1 = 40.
        {"exec_register_caller", kRegisterCaller,
         {or_(s0, ra, zero), addiu(a0, zero, 2), jalr(ra, a2), addiu(a1, zero, 40), or_(ra, s0, zero), jr(ra),
          nop()}},
        // switch (a0) { case 0: 100; case 1: 101; case 2: 102; default: 999 } through the table.
        {"exec_switch", kSwitch,
         {sltiu(at, a0, 4), beq(at, zero, 14), sll(v0, a0, 2), lui(v1, kSwitchTable >> 16),
          ori(v1, v1, kSwitchTable & 0xFFFF), addu(v0, v0, v1), lw(v0, 0, v0), nop(), jr(v0), nop(),
          beq(zero, zero, 6), addiu(v0, zero, 100), beq(zero, zero, 4), addiu(v0, zero, 101), beq(zero, zero, 2),
          addiu(v0, zero, 102), addiu(v0, zero, 999), jr(ra), nop()}},
        // v0 = {10, 11, 12}[a0], else 99, through the read-only table; when a2 is 0, through the table at a1 instead.
        {"exec_table_jump", kTableJump,
         {beq(a2, zero, 3), nop(), lui(a1, kReadOnlyTable >> 16), ori(a1, a1, kReadOnlyTable & 0xFFFF),
          sltiu(at, a0, 3), beq(at, zero, 11), sll(v0, a0, 2), addu(v0, v0, a1), lw(v0, 0, v0), jr(v0), nop(),
          beq(zero, zero, 6), addiu(v0, zero, 10), beq(zero, zero, 4), addiu(v0, zero, 11), beq(zero, zero, 2),
          addiu(v0, zero, 12), addiu(v0, zero, 99), jr(ra), nop()}},
        // Calls the kernel's FlushCache, named by a relocation on the JAL, then sets v0 = 55.
        {"exec_runtime_call", kRuntimeCall,
         {or_(s0, ra, zero), jal(kSyscallTarget), nop(), addiu(v0, zero, 55), or_(ra, s0, zero), jr(ra), nop()}},
    };
    return all;
}

// A resume entry at the loop branch's delay slot, as a driver would configure after a preemption there.
inline constexpr uint32_t kSumLoopDelaySlot = kSumLoop + 0x14;

// The relocation that names the runtime routine called by exec_runtime_call.
inline constexpr uint32_t kRuntimeCallSite = kRuntimeCall + 4;
inline constexpr const char* kRuntimeCallName = "_FlushCache";

}  // namespace guest_programs
