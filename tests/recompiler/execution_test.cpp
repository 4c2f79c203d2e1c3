// Runs the emitted C++ of small guest programs and checks registers, memory and runtime calls afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "guest_programs.h"
#include "ps2_runtime.h"
#include "ps2_runtime_macros.h"

void exec_sum_loop(uint8_t*, R5900Context*, PS2Runtime*);
void exec_sum_loop_fast(uint8_t*, R5900Context*, PS2Runtime*);
void exec_likely(uint8_t*, R5900Context*, PS2Runtime*);
void exec_caller(uint8_t*, R5900Context*, PS2Runtime*);
void exec_callee(uint8_t*, R5900Context*, PS2Runtime*);
void exec_caller_fast(uint8_t*, R5900Context*, PS2Runtime*);
void exec_register_caller(uint8_t*, R5900Context*, PS2Runtime*);
void exec_register_caller_fast(uint8_t*, R5900Context*, PS2Runtime*);
void exec_switch(uint8_t*, R5900Context*, PS2Runtime*);
void exec_switch_fast(uint8_t*, R5900Context*, PS2Runtime*);
void exec_table_jump(uint8_t*, R5900Context*, PS2Runtime*);
void exec_table_jump_fast(uint8_t*, R5900Context*, PS2Runtime*);
void exec_runtime_call(uint8_t*, R5900Context*, PS2Runtime*);
void registerAllFunctions(PS2Runtime& runtime);

namespace {

using namespace guest_programs;

constexpr uint32_t kReturnSentinel = 0x0BAD0000;

class RecompilerExecution : public ::testing::Test {
protected:
    static uint8_t* rdram() {
        static std::vector<uint8_t> memory(ps2_test::kMainMemorySize);
        return memory.data();
    }

    uint64_t& reg(uint32_t n) { return ctx->gpr[n][0]; }

    // Enters the function at `entry` as a caller would, with the return address set to a sentinel.
    void run(RecompiledFunction function, uint32_t entry) {
        ctx->pc = entry;
        reg(ra) = kReturnSentinel;
        function(rdram(), ctx.get(), &runtime);
    }

    std::unique_ptr<R5900Context> ctx = std::make_unique<R5900Context>();
    PS2Runtime runtime;
};

TEST_F(RecompilerExecution, LoopWithBackwardBranchRunsItsDelaySlotEveryIteration) {
    reg(a0) = 10;
    run(exec_sum_loop, kSumLoop);
    EXPECT_EQ(reg(v0), 55u);
    EXPECT_EQ(reg(a1), 10u);
    EXPECT_EQ(reg(a0), 0u);
    EXPECT_EQ(ctx->pc, kReturnSentinel);
    EXPECT_EQ(runtime.preemptionChecks, 9);
    EXPECT_FALSE(ctx->in_delay_slot);
    EXPECT_EQ(ctx->branch_pc, kSumLoop + 0x18);
}

TEST_F(RecompilerExecution, PreemptedLoopResumesThroughTheEntryDispatch) {
    for (RecompiledFunction function : {exec_sum_loop, exec_sum_loop_fast}) {
        runtime = PS2Runtime();
        reg(a0) = 10;
        reg(v0) = 0;
        runtime.preemptAfter = 3;
        run(function, kSumLoop);
        EXPECT_EQ(ctx->pc, kSumLoop + 8);  // handed back at the loop head
        EXPECT_EQ(reg(a1), 4u);
        int resumptions = 0;
        while (ctx->pc != kReturnSentinel && resumptions < 100) {
            function(rdram(), ctx.get(), &runtime);
            ++resumptions;
        }
        EXPECT_EQ(resumptions, 6);
        EXPECT_EQ(reg(v0), 55u);
        EXPECT_EQ(reg(a1), 10u);
    }
}

TEST_F(RecompilerExecution, EntryAtADelaySlotRunsItAloneAndFallsThrough) {
    registerAllFunctions(runtime);
    ASSERT_EQ(runtime.functions.count(kSumLoopDelaySlot), 1u);
    reg(v0) = 7;
    reg(a1) = 5;
    run(runtime.functions.at(kSumLoopDelaySlot), kSumLoopDelaySlot);
    EXPECT_EQ(reg(a1), 6u);
    EXPECT_EQ(reg(v0), 7u);
    EXPECT_EQ(ctx->pc, kReturnSentinel);
}

TEST_F(RecompilerExecution, LikelyBranchRunsItsDelaySlotOnlyWhenTaken) {
    reg(a0) = 0;
    run(exec_likely, kLikely);
    EXPECT_EQ(reg(v0), 1u);
    EXPECT_EQ(reg(v1), 0u);
    EXPECT_EQ(ctx->pc, kReturnSentinel);

    reg(v0) = 0;
    reg(a0) = 5;
    run(exec_likely, kLikely);
    EXPECT_EQ(reg(v0), 0u);
    EXPECT_EQ(reg(v1), 1u);
    EXPECT_EQ(ctx->pc, kReturnSentinel);
}

TEST_F(RecompilerExecution, CallAndReturnBetweenTwoEmittedFunctions) {
    for (bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "through the runtime's table" : "by direct call");
        runtime = PS2Runtime();
        if (registered) {
            registerAllFunctions(runtime);
        }
        reg(v0) = 0;
        run(exec_caller, kCaller);
        EXPECT_EQ(reg(v0), 12u);
        EXPECT_EQ(reg(v1), 24u);
        EXPECT_EQ(reg(ra), kReturnSentinel);
        EXPECT_EQ(ctx->pc, kReturnSentinel);
        EXPECT_TRUE(runtime.missedLookups.empty());
    }
}

// A callee that returned through the runtime comes back at its call's return address; the fast mode has that
// entry after register calls too.
TEST_F(RecompilerExecution, CallerResumesAtTheReturnAddressOfItsCall) {
    struct Case {
        const char* name;
        RecompiledFunction function;
        uint32_t entry;
        uint64_t v1;  // 2 * v0 after the JAL's return; the register call's caller leaves v1 alone
    };
    const std::vector<Case> cases = {{"exact, after JAL", exec_caller, kCaller + 0x10, 6},
                                     {"fast, after JAL", exec_caller_fast, kCaller + 0x10, 6},
                                     {"fast, after JALR", exec_register_caller_fast, kRegisterCaller + 0x10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runtime = PS2Runtime();
        reg(v0) = 3;
        reg(v1) = 0;
        reg(s0) = kReturnSentinel;
        run(c.function, c.entry);
        EXPECT_EQ(reg(v1), c.v1);
        EXPECT_EQ(ctx->pc, kReturnSentinel);
        EXPECT_TRUE(runtime.missedEntries.empty());
    }
}

// Entered where it has no entry, a fast-mode function tells the runtime and leaves without running.
TEST_F(RecompilerExecution, FastFunctionEnteredWithoutAnEntryLeavesForTheRuntime) {
    reg(a0) = 5;
    reg(v0) = 77;
    run(exec_sum_loop_fast, kSumLoop + 4);
    EXPECT_EQ(runtime.missedEntries, std::vector<uint32_t>{kSumLoop + 4});
    EXPECT_EQ(reg(v0), 77u);
    EXPECT_EQ(reg(a0), 5u);
    EXPECT_EQ(ctx->pc, kSumLoop + 4);
}

// A call through a null pointer is the runtime's to refuse like any address without code; this runtime notes it.
TEST_F(RecompilerExecution, RegisterCallsGoThroughTheRuntimeEvenToAZeroTarget) {
    registerAllFunctions(runtime);
    reg(a2) = kCallee;
    run(exec_register_caller, kRegisterCaller);
    EXPECT_EQ(reg(v0), 42u);
    EXPECT_EQ(ctx->pc, kReturnSentinel);

    reg(v0) = 0x1234;
    reg(a2) = 0;
    run(exec_register_caller, kRegisterCaller);
    EXPECT_EQ(reg(v0), 0x1234u);
    EXPECT_EQ(reg(a1), 40u);  // the delay slot still ran
    EXPECT_EQ(ctx->pc, kReturnSentinel);
    EXPECT_EQ(runtime.missedLookups, std::vector<uint32_t>{0});
}

void writeSwitchTable(uint8_t* rdram, const std::vector<uint32_t>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        ps2_test::writeGuest<uint32_t>(rdram, kSwitchTable + static_cast<uint32_t>(i) * 4, words[i]);
    }
}

TEST_F(RecompilerExecution, SwitchJumpsThroughItsTableInMemory) {
    writeSwitchTable(rdram(), kSwitchTableWords);
    const std::vector<std::pair<uint64_t, uint64_t>> cases = {{0, 100}, {1, 101}, {2, 102}, {3, 999}, {4, 999},
                                                              {1000, 999}};
    for (RecompiledFunction function : {exec_switch, exec_switch_fast}) {
        for (const auto& [index, expected] : cases) {
            reg(a0) = index;
            run(function, kSwitch);
            EXPECT_EQ(reg(v0), expected) << "case " << index;
            EXPECT_EQ(ctx->pc, kReturnSentinel);
        }
    }
    EXPECT_TRUE(runtime.missedLookups.empty());
}

// A table rewritten at run time to name an address that was not a target when translating: the function leaves for
// the runtime at that address, with the loaded value in its register, whether the address lies between the known
// targets or past them.
TEST_F(RecompilerExecution, SwitchLeavesForTheRuntimeAtAnAddressItsTableDidNotName) {
    for (const uint32_t elsewhere : {kSwitch + 0x2C, kSwitch + 0x44, kSwitch + 0x26, 0x7FFF0u}) {
        std::vector<uint32_t> words = kSwitchTableWords;
        words[1] = elsewhere;
        writeSwitchTable(rdram(), words);
        for (RecompiledFunction function : {exec_switch, exec_switch_fast}) {
            reg(a0) = 1;
            run(function, kSwitch);
            EXPECT_EQ(ctx->pc, elsewhere) << std::hex << elsewhere;
            EXPECT_EQ(reg(v0), elsewhere);
        }
    }
    writeSwitchTable(rdram(), kSwitchTableWords);
}

// The fast mode goes from the index to the case of a read-only table only while the base is that table's address:
// through another table with the same cases in another order, every case must follow the other table.
TEST_F(RecompilerExecution, ReadOnlyTableJumpsByIndexOnlyThroughItsOwnTable) {
    constexpr uint32_t kOtherTable = 0x18200;
    const std::vector<uint32_t> otherWords = {kReadOnlyTableWords[2], kReadOnlyTableWords[0], kReadOnlyTableWords[1]};
    for (std::size_t i = 0; i < kReadOnlyTableWords.size(); ++i) {
        const uint32_t offset = static_cast<uint32_t>(i) * 4;
        ps2_test::writeGuest<uint32_t>(rdram(), kReadOnlyTable + offset, kReadOnlyTableWords[i]);
        ps2_test::writeGuest<uint32_t>(rdram(), kOtherTable + offset, otherWords[i]);
    }
    struct Case {
        uint64_t index;
        uint64_t table;  // 0: the function's own, set by the function itself
        uint64_t expected;
    };
    const std::vector<Case> cases = {{0, 0, 10},           {1, 0, 11},           {2, 0, 12},
                                     {3, 0, 99},           {0, kReadOnlyTable, 10}, {0, kOtherTable, 12},
                                     {1, kOtherTable, 10}, {2, kOtherTable, 11}, {7, kOtherTable, 99}};
    for (RecompiledFunction function : {exec_table_jump, exec_table_jump_fast}) {
        for (const Case& c : cases) {
            reg(a0) = c.index;
            reg(a1) = c.table;
            reg(a2) = c.table == 0 ? 1 : 0;
            run(function, kTableJump);
            EXPECT_EQ(reg(v0), c.expected) << "case " << c.index << " through " << std::hex << c.table;
            EXPECT_EQ(ctx->pc, kReturnSentinel);
        }
    }
    EXPECT_TRUE(runtime.missedLookups.empty());
}

TEST_F(RecompilerExecution, RelocatedCallReachesTheRuntimeRoutineAndComesBack) {
    reg(s0) = 0;
    run(exec_runtime_call, kRuntimeCall);
    EXPECT_EQ(runtime.routineCalls, std::vector<std::string>{"ps2_syscalls::FlushCache"});
    EXPECT_EQ(runtime.chargedRoutines, std::vector<std::string>{"ps2_syscalls::FlushCache"});
    EXPECT_EQ(reg(v0), 55u);
    EXPECT_EQ(ctx->pc, kReturnSentinel);
}

}  // namespace
