// What the runtime-call name tables are for: every name the generator may emit as "ps2_syscalls::NAME" or
// "ps2_stubs::NAME" is a routine the runtime headers declare, and calling it runs that very routine; and a
// relocation's name finds its entry with or without one leading underscore.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include "eegen/ps2_runtime_calls.h"
#include "ps2_stubs.h"
#include "ps2_syscalls.h"

namespace {

using Routines = std::unordered_map<std::string_view, RecompiledFunction>;

// The routines the runtime headers declare, by name.
const Routines& declaredSyscalls() {
#define ORVANE_ROUTINE_ENTRY(name) {#name, &ps2_syscalls::name},
    static const Routines routines = {PS2_TEST_SYSCALL_NAMES(ORVANE_ROUTINE_ENTRY)};
#undef ORVANE_ROUTINE_ENTRY
    return routines;
}

const Routines& declaredStubs() {
#define ORVANE_ROUTINE_ENTRY(name) {#name, &ps2_stubs::name},
    static const Routines routines = {PS2_TEST_STUB_NAMES(ORVANE_ROUTINE_ENTRY)};
#undef ORVANE_ROUTINE_ENTRY
    return routines;
}

template <typename Table>
void expectEveryNameCallsItsRoutine(const Table& table, const Routines& declared, std::string_view prefix) {
    for (std::string_view name : table) {
        SCOPED_TRACE(std::string(prefix) + std::string(name));
        const auto routine = declared.find(name);
        ASSERT_NE(routine, declared.end()) << "the runtime headers declare no such routine";
        PS2Runtime runtime;
        R5900Context context;
        routine->second(nullptr, &context, &runtime);
        ASSERT_EQ(runtime.routineCalls.size(), 1u);
        EXPECT_EQ(runtime.routineCalls.front(), std::string(prefix) + std::string(name));
    }
}

TEST(RecompilerRuntimeCalls, EverySyscallNameIsARoutineOfTheRuntime) {
    expectEveryNameCallsItsRoutine(ps2_runtime_calls::kSyscallNames, declaredSyscalls(), "ps2_syscalls::");
}

TEST(RecompilerRuntimeCalls, EveryStubNameIsARoutineOfTheRuntime) {
    expectEveryNameCallsItsRoutine(ps2_runtime_calls::kStubNames, declaredStubs(), "ps2_stubs::");
}

// A relocation names a routine as the linker saw it: with or without one leading underscore.
TEST(RecompilerRuntimeCalls, RelocationNamesFindTheirEntry) {
    using ps2_runtime_calls::detail::resolveNameWithOptionalLeadingUnderscoreAlias;
    struct Case {
        std::string_view relocation;
        std::string_view entry;
    };
    const Case cases[] = {
        {"memcpy", "memcpy"},
        {"_memcpy", "memcpy"},            // the underscore a C compiler adds
        {"__memcpy", ""},                 // only one
        {"__malloc_lock", "__malloc_lock"},
        {"_malloc_lock", ""},
        {"noSuchRoutine", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolveNameWithOptionalLeadingUnderscoreAlias(c.relocation, ps2_runtime_calls::kStubNames), c.entry)
            << c.relocation;
    }
    // A name one underscore short of an entry finds it too.
    const std::array<std::string_view, 2> table = {"_start", "main"};
    EXPECT_EQ(resolveNameWithOptionalLeadingUnderscoreAlias("start", table), "_start");
    EXPECT_EQ(resolveNameWithOptionalLeadingUnderscoreAlias("_main", table), "main");
}

}  // namespace
