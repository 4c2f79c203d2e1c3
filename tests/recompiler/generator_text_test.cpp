// Exact emitted text of the code generator: naming, name tables, registration, analysis, branches and functions.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "eegen/code_generator.h"
#include "eegen/ee_recompiler.h"
#include "eegen/ps2_runtime_calls.h"
#include "mips_builder.h"

namespace {

using eegen::AnalysisResult;
using eegen::CodeGenerator;
using eegen::Function;
using eegen::Instruction;
using eegen::Section;
using eegen::Symbol;
using namespace mips_builder;

// Base address of most test functions. Word n of such a function lies at kBase + 4 * n, so word 10
// is at 0x100028 and its label in the emitted text is label_100028. Many expected texts below
// spell these addresses out as literals, so changing the base breaks them.
constexpr uint32_t kBase = 0x100000;

// The first of the three flags marks the symbol as a function. The naming test clears it for its
// "data" symbol, which can then be found by address but yields no function name.
Symbol functionSymbol(std::string name, uint32_t address, uint32_t size = 0x40) {
    return Symbol{std::move(name), address, size, true, false, false};
}

// The end is exclusive and is computed once from the word count: 4 words at 0x100AB0 end at
// 0x100AC0. It does not follow later edits, so a test that appends instructions has to move the
// end as well.
Function makeFunction(std::string name, uint32_t start, const std::vector<uint32_t>& words) {
    Function f;
    f.name = std::move(name);
    f.start = start;
    f.end = start + static_cast<uint32_t>(words.size()) * 4;
    f.instructions = program(start, words);
    f.isRecompiled = true;
    return f;
}

// The match is exact, spaces and line breaks included. A piece that begins with a line break and
// four spaces therefore also pins where its line starts and how deeply it is indented.
bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// An unordered set has no fixed iteration order, so the analysis results are sorted before they
// are compared with a literal vector. The literals must be in ascending order too.
std::vector<uint32_t> sorted(const std::unordered_set<uint32_t>& set) {
    std::vector<uint32_t> values(set.begin(), set.end());
    std::sort(values.begin(), values.end());
    return values;
}

// Fixture for tests that generate text or run the analysis. Both vectors start empty, and tests
// fill them before constructing the generator that should see them. With no symbols, call targets
// have no names and the emitted calls go through the runtime's lookup.
class RecompilerGenerator : public ::testing::Test {
protected:
    // The fast mode's text of a function of these words at kBase.
    std::string fastText(const std::vector<uint32_t>& words,
                         eegen::InstructionSet set = eegen::InstructionSet::R5900) const {
        // A fresh generator for each call, so the mode and the instruction set chosen for one text
        // cannot carry over into the next one in a loop over cases.
        CodeGenerator generator(symbols, sections);
        generator.setEmissionMode(eegen::EmissionMode::Fast);
        generator.setInstructionSet(set);
        const Function f = makeFunction("f", kBase, words);
        // The last argument is false, so the text starts at the function and leaves out the
        // include block that the empty-function test expects when it passes true.
        return generator.generateFunction(f, f.instructions, false);
    }

    std::vector<Symbol> symbols;
    std::vector<Section> sections;
};

// ---- Naming ------------------------------------------------------------------------------------------------------

TEST(RecompilerNaming, SanitizesNamesIntoIdentifiers) {
    const std::vector<Section> sections;
    const CodeGenerator generator({}, sections);
    // Names that are C++ keywords or main, or that start with a digit, get the prefix ps2_. A
    // leading underscore gets only ps2, so "_start" becomes "ps2_start", and "$" first turns into
    // "_" and ends as "ps2_". Replacement works per byte: the two UTF-8 bytes of the accented
    // letter give two underscores. Case matters, so "Main" stays as it is, and an empty name stays
    // empty.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"main", "ps2_main"},   {"Main", "Main"},       {"int", "ps2_int"},   {"_start", "ps2_start"},
        {"foo.bar", "foo_bar"}, {"9lives", "ps2_9lives"}, {"$", "ps2_"},       {"", ""},
        {"xor_eq", "ps2_xor_eq"}, {"caf\xc3\xa9", "caf__"}, {"123abc", "ps2_123abc"}, {"sceGsSyncV", "sceGsSyncV"}};
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(generator.sanitizeFunctionName(name), expected) << name;
    }
}

TEST(RecompilerNaming, FunctionNamesComeFromRenamesThenFunctionSymbols) {
    const std::vector<Section> sections;
    // Two function symbols share 0x1000, and the one listed first gives the name. The symbol at
    // 0x2000 is not a function, so the name lookup answers with an empty string there while the
    // symbol lookup still finds it.
    CodeGenerator generator({functionSymbol("first", 0x1000), functionSymbol("second", 0x1000),
                             Symbol{"data", 0x2000, 4, false, false, false}, functionSymbol("main", 0x3000)},
                            sections);
    EXPECT_EQ(generator.getFunctionName(0x1000), "first");
    EXPECT_EQ(generator.getFunctionName(0x2000), "");
    EXPECT_EQ(generator.getFunctionName(0x3000), "ps2_main");
    EXPECT_EQ(generator.getFunctionName(0x4000), "");
    ASSERT_NE(generator.findSymbolByAddress(0x2000), nullptr);
    EXPECT_EQ(generator.findSymbolByAddress(0x2000)->name, "data");
    // The symbol covers four bytes from 0x2000, so 0x2004 is the first address past it.
    EXPECT_EQ(generator.findSymbolByAddress(0x2004), nullptr);

    // A rename is returned exactly as given, without sanitizing, so the caller has to supply a
    // usable identifier. It takes precedence over the symbol at 0x1000 and also names 0x5000,
    // where there is no symbol.
    generator.setRenamedFunctions({{0x1000, "not an identifier!"}, {0x5000, "renamed"}});
    EXPECT_EQ(generator.getFunctionName(0x1000), "not an identifier!");
    EXPECT_EQ(generator.getFunctionName(0x5000), "renamed");
}

// ---- Name tables -------------------------------------------------------------------------------------------------

TEST(RecompilerRuntimeCalls, LookupToleratesOneLeadingUnderscore) {
    using ps2_runtime_calls::kStubNames;
    using ps2_runtime_calls::kSyscallNames;
    using ps2_runtime_calls::detail::resolveNameWithOptionalLeadingUnderscoreAlias;
    // The result is the table's own spelling, or an empty string when nothing matches. At most one
    // underscore is dropped: "_FlushCache" finds "FlushCache", but "__FlushCache" would still be
    // "_FlushCache" and finds nothing.
    EXPECT_EQ(resolveNameWithOptionalLeadingUnderscoreAlias("_FlushCache", kSyscallNames), "FlushCache");
    EXPECT_EQ(resolveNameWithOptionalLeadingUnderscoreAlias("__FlushCache", kSyscallNames), "");
    EXPECT_EQ(resolveNameWithOptionalLeadingUnderscoreAlias("", kSyscallNames), "");
    EXPECT_EQ(resolveNameWithOptionalLeadingUnderscoreAlias("divdi3", kStubNames), "");
    // This name is in the table with both of its underscores, so it matches as it stands. The
    // lookup removes an underscore but does not add any, which is why plain "divdi3" above finds
    // nothing.
    EXPECT_EQ(resolveNameWithOptionalLeadingUnderscoreAlias("__divdi3", kStubNames), "__divdi3");
    EXPECT_EQ(resolveNameWithOptionalLeadingUnderscoreAlias("malloc_lock", kStubNames), "");
    EXPECT_EQ(resolveNameWithOptionalLeadingUnderscoreAlias("_malloc_lock", kStubNames), "");
    EXPECT_EQ(resolveNameWithOptionalLeadingUnderscoreAlias("_printf", kStubNames), "printf");
}

TEST(RecompilerRuntimeCalls, ClassifiesStubTargets) {
    using eegen::EeRecompiler;
    using eegen::StubTargetKind;
    // Classification follows the same lookup rule, trying names as given and with one underscore
    // removed. Case is significant ("Printf" is no stub), and a name found in neither table gives
    // None, as the empty name does.
    const std::vector<std::pair<std::string, StubTargetKind>> cases = {
        {"", StubTargetKind::None},          {"FlushCache", StubTargetKind::Syscall},
        {"_FlushCache", StubTargetKind::Syscall}, {"__FlushCache", StubTargetKind::None},
        {"sceSifSendCmd", StubTargetKind::Syscall}, {"printf", StubTargetKind::Stub},
        {"_printf", StubTargetKind::Stub},   {"Printf", StubTargetKind::None},
        {"malloc_lock", StubTargetKind::None}};
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(EeRecompiler::resolveStubTarget(name), kind) << name;
    }
}

// ---- Jump-table switch and registration file ---------------------------------------------------------------------

TEST_F(RecompilerGenerator, JumpTableSwitchNamesTargetsOrFallsBackToAddresses) {
    // Only 0x2000 has a symbol. The target 0x2abc has none and falls back to func_ followed by its
    // address in lower-case hex. The case labels are the table's indices, 0 and 7, and not the
    // addresses.
    symbols = {functionSymbol("caseA", 0x2000)};
    const CodeGenerator generator(symbols, sections);
    const Instruction jump = record(0x1000, jr(v0));
    EXPECT_EQ(generator.generateJumpTableSwitch(jump, 0x5000, {{0, 0x2000}, {7, 0x2abc}}),
              "switch (GPR_U32(ctx, 2)) {\n"
              "    case 0: {\n"
              "        caseA(rdram, ctx, runtime);\n"
              "        return;\n"
              "    }\n"
              "    case 7: {\n"
              "        func_2abc(rdram, ctx,  runtime);\n"
              "        return;\n"
              "    }\n"
              "    default:\n"
              "        // Unknown jump table target\n"
              "        return;\n"
              "}\n");
    // With no entries the switch still appears with its default, so the emitted code stays valid
    // and simply returns. The table address passed as the second argument shows up in neither
    // text.
    EXPECT_EQ(generator.generateJumpTableSwitch(jump, 0, {}),
              "switch (GPR_U32(ctx, 2)) {\n    default:\n        // Unknown jump table target\n        return;\n}\n");
}

// The part of the registration file that comes before its sections, shared by the two tests that
// compare the whole text. Everything inside the literals is emitted output, wording and spacing
// included, so it must match the generator to the byte.
constexpr const char* kRegistrationHead =
    "#include \"ps2_runtime.h\"\n"
    "#include \"ps2_recompiled_functions.h\"\n"
    "#include \"ps2_stubs.h\"\n"
    "#include \"ps2_recompiled_stubs.h\"//this will give duplicated erros because runtime maybe has it define "
    "already, just delete the TODOS ones\n"
    "#include \"ps2_syscalls.h\"\n\n"
    "void registerAllFunctions(PS2Runtime& runtime) {\n";

TEST_F(RecompilerGenerator, EmptyRegistrationHasOnlyItsSections) {
    const CodeGenerator generator(symbols, sections);
    // The section headings appear even with nothing to list, while the block for the ELF entry
    // function is missing altogether because no bootstrap information was set.
    EXPECT_EQ(generator.generateFunctionRegistration({}, {}),
              std::string(kRegistrationHead) +
                  "    // Register recompiled functions\n"
                  "\n    // Register resumable entry points\n"
                  "\n    // Register stub functions\n"
                  "\n    // Register system call stubs\n"
                  "\n    // Register library stubs\n"
                  "}\n");
}

TEST_F(RecompilerGenerator, RegistrationSortsFunctionsAndRegistersEachAddressOnce) {
    symbols = {functionSymbol("entry", 0x100), functionSymbol("worker", 0x200), functionSymbol("helper", 0x300),
               functionSymbol("_SleepThread", 0x400), functionSymbol("memcpy", 0x500),
               functionSymbol("libThing", 0x600)};
    CodeGenerator generator(symbols, sections);
    // The last field is a name for the entry function. It is empty here, so the name comes from
    // the symbol at 0x100; the next test shows a given name being used and what happens when there
    // is neither.
    generator.setBootstrapInfo({true, 0x100, 0, 0, 0, ""});
    // 0x300 is both a recompiled function and a resume point of 0x200; 0x900 has no name.
    generator.setResumeEntryTargets({{0x200, {0x300, 0x210, 0x210}}, {0x900, {0x910}}});
    // The three flags at the end of each function choose its section: recompiled, stub, or stub
    // from a library. _SleepThread and memcpy carry the same flags, so it is the name that sends
    // the first to the system calls and the second to the stubs.
    std::vector<Function> functions(5);
    functions[0] = {"worker", 0x200, 0x240, {}, {}, {}, true, false, false};
    functions[1] = {"helper", 0x300, 0x340, {}, {}, {}, true, false, false};
    functions[2] = {"_SleepThread", 0x400, 0x404, {}, {}, {}, false, true, false};
    functions[3] = {"memcpy", 0x500, 0x504, {}, {}, {}, false, true, false};
    functions[4] = {"libThing", 0x600, 0x604, {}, {}, {}, false, true, true};
    // Each address is registered once: 0x300 stays with helper although it was also listed as a
    // resume point, and the doubled 0x210 gives one line. A resume point is registered with the
    // function that contains it, since that function's own dispatch on ctx->pc finds the place.
    // The nameless 0x900 contributes nothing.
    EXPECT_EQ(generator.generateFunctionRegistration(functions, {}),
              std::string(kRegistrationHead) +
                  "    // Register ELF entry function\n"
                  "    runtime.registerFunction(0x100, entry);\n"
                  "\n"
                  "    // Register recompiled functions\n"
                  "    runtime.registerFunction(0x200, worker);\n"
                  "    runtime.registerFunction(0x300, helper);\n"
                  "\n    // Register resumable entry points\n"
                  "    runtime.registerFunction(0x210, worker);\n"
                  "\n    // Register stub functions\n"
                  "    runtime.registerFunction(0x500, memcpy);\n"
                  "\n    // Register system call stubs\n"
                  "    runtime.registerFunction(0x400, ps2_SleepThread);\n"
                  "\n    // Register library stubs\n"
                  "    runtime.registerFunction(0x600, libThing);\n"
                  "}\n");
}

TEST_F(RecompilerGenerator, RegistrationFailsWithoutAnEntryName) {
    CodeGenerator generator(symbols, sections);
    generator.setBootstrapInfo({true, 0x100, 0, 0, 0, ""});
    // The inner handler checks the message and then rethrows, so that the surrounding macro still
    // sees an exception of the expected type. Without the rethrow the macro would report that
    // nothing was thrown.
    EXPECT_THROW(
        {
            try {
                generator.generateFunctionRegistration({}, {});
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "No entry function name available for registration.");
                throw;
            }
        },
        std::runtime_error);
    // There is still no symbol at 0x100, so this registration can only come from the name given in
    // the bootstrap information.
    generator.setBootstrapInfo({true, 0x100, 0, 0, 0, "start_here"});
    EXPECT_TRUE(contains(generator.generateFunctionRegistration({}, {}),
                         "    runtime.registerFunction(0x100, start_here);\n"));
}

// ---- Control-flow analysis ---------------------------------------------------------------------------------------

TEST_F(RecompilerGenerator, AnalysisOfStraightCodeIsEmpty) {
    const CodeGenerator generator(symbols, sections);
    // JR $ra jumps through a register but is a return, so it names no target and forces no labels.
    // The function's start gets no label either, since nothing inside branches to it.
    const Function f = makeFunction("f", kBase, {addiu(v0, zero, 1), addu(v1, v0, v0), jr(ra), nop()});
    const AnalysisResult result = generator.collectInternalBranchTargets(f, f.instructions, nullptr);
    EXPECT_TRUE(result.labels.empty());
    EXPECT_TRUE(result.reentryPoints.empty());
    EXPECT_TRUE(result.fallbackEntries.empty());
    EXPECT_TRUE(result.jumpTableTargets.empty());
}

TEST_F(RecompilerGenerator, AnalysisLabelsBranchTargetsAndCallReturns) {
    const CodeGenerator generator(symbols, sections);
    // 0: bne -> start (backward to start); 2: beq -> 7 (forward); 4: jal 0x100018 (inside); 8: beq outside;
    // 10: backward bne to 5; last pair: jal whose return address is `end`.
    const Function f = makeFunction("f", kBase,
                                    {bne(a0, zero, -1), nop(), beq(a0, a1, 4), nop(), jal(kBase + 0x18), nop(),
                                     addiu(v0, v0, 1), addiu(v0, v0, 2), beq(zero, zero, 100), nop(),
                                     bne(a0, zero, -6), nop(), jal(0x200000), nop()});
    const AnalysisResult result = generator.collectInternalBranchTargets(f, f.instructions, nullptr);
    // Branch offsets count words from the delay slot: the BNE at word 10 with -6 goes to 0x2C -
    // 0x18 = 0x14, word 5. The JAL at word 4 contributes 0x18 twice, as its target and as its
    // return address. The branch by 100 words leaves the function, and the last JAL returns to
    // 0x38, which is the exclusive end, so neither gets a label.
    EXPECT_EQ(sorted(result.labels), (std::vector<uint32_t>{kBase, kBase + 0x14, kBase + 0x18, kBase + 0x1C}));
    // Re-entry points are the places where the runtime may hand control back: 0x14 is the head of
    // a backward branch and 0x18 the return address of a call. 0x1C is reached by a forward branch
    // alone and needs only a label, and the start is an entry already.
    EXPECT_EQ(sorted(result.reentryPoints), (std::vector<uint32_t>{kBase + 0x14, kBase + 0x18}));
}

// A subroutine inside the function called with BAL (BGEZAL $zero) or BLTZAL returns through the runtime, like any
// callee that returns by JR $ra, so the word after the call's delay slot is an entry, as after a JAL.
TEST_F(RecompilerGenerator, LinkingBranchesToLocalSubroutinesLabelTheirReturn) {
    const CodeGenerator generator(symbols, sections);
    // All four calls sit at word 0 and reach the subroutine at word 5: the branches by 4 + 4 * 4 =
    // 0x14, the JAL by its absolute address. They return to word 2, at 0x8. The conditional and
    // the likely form need this entry as much as the unconditional ones.
    for (const uint32_t call : {bgezal(zero, 4), bltzal(a0, 4), bltzall(a0, 4), jal(kBase + 0x14)}) {
        const Function f = makeFunction("f", kBase,
                                        {call, nop(), addiu(v0, v0, 1), jr(ra), nop(), jr(ra), addiu(v0, v0, 2)});
        const AnalysisResult result = generator.collectInternalBranchTargets(f, f.instructions, nullptr);
        // The failure message prints the call's instruction word in hex, which tells the four
        // forms apart.
        EXPECT_EQ(sorted(result.labels), (std::vector<uint32_t>{kBase + 8, kBase + 0x14})) << std::hex << call;
        EXPECT_EQ(sorted(result.reentryPoints), (std::vector<uint32_t>{kBase + 8})) << std::hex << call;
    }
}

// In the fast mode a backward transfer asks the runtime whether to preempt only where the runtime may, and only there
// is the loop head an entry.
TEST_F(RecompilerGenerator, FastPreemptionChecksAreLeftToARuntimeThatPreempts) {
    // The BNE at word 2 with -2 goes back to word 1, at 0x100004. The case label is the word's
    // index in the function, so the loop head is case 1.
    const std::string text =
        fastText({addiu(v0, zero, 0), addiu(v0, v0, 1), bne(a0, v0, -2), nop(), jr(ra), nop()});
    EXPECT_TRUE(contains(text, "#ifndef PS2_RUNTIME_NEVER_PREEMPTS\n"
                               "            case 1u: goto label_100004;\n"
                               "#endif\n"))
        << text;
    EXPECT_TRUE(contains(text, "#ifndef PS2_RUNTIME_NEVER_PREEMPTS\n"
                               "        if (runtime->shouldPreemptGuestExecution()) {\n"))
        << text;
    // The goto stands after the #endif, so it is compiled for both kinds of runtime. If it were
    // inside the conditional block, a runtime that never preempts would fall out of its loops.
    EXPECT_TRUE(contains(text, "        }\n#endif\n        goto label_100004;\n")) << text;
}

// A jump through a register that stayed unresolved makes every word an entry; in the fast mode it goes to the entry
// dispatch with the registers in the context, and an address that no case names goes to the function that holds
// it. A return leaves as ever, and a function without such a jump has no way back to its dispatch.
TEST_F(RecompilerGenerator, FastUnresolvedJumpsDispatchWithinTheFunction) {
    // The frame taken by the first word is still set up at JR $v0, so the jump cannot be a sibling
    // call and stays unresolved. Its delay slot writes $v1, which is why register 3 is among the
    // values stored before the dispatch.
    const std::string text = fastText({addiu(sp, sp, -8), addiu(v0, a0, 8), jr(v0), addiu(v1, zero, 1),
                                       addiu(v1, v1, 2), jr(ra), addiu(sp, sp, 8)});
    // The label stands ahead of the test of ctx->pc, so a jump from inside the function goes
    // through the same selection as an entry from outside. The flag starts out false to mark a
    // first entry.
    EXPECT_TRUE(contains(text, "    bool jumpedWithin = false;\nentry_dispatch:\n    if (ctx->pc != 0x100000u) {\n"))
        << text;
    EXPECT_TRUE(contains(text, "            case 4u: goto label_100010;\n")) << text;
    // The flag tells two failures apart. After a jump made inside the function, an address without
    // a case is a legitimate target elsewhere and the runtime goes on there. On entry from
    // outside, the same miss means the function was entered where it has no entry.
    EXPECT_TRUE(contains(text, "default: if (jumpedWithin) { runtime->jumpToFunction(rdram, ctx); return; } "
                               "runtime->noEntryAt(ctx, 0x100000u); return;\n"))
        << text;
    // The target and the written registers go into the context first, because the code at any
    // label reached through the dispatch and a runtime that takes over both read them there. A
    // return at the preemption check leaves ctx->pc at the target, so the jump is completed when
    // execution resumes.
    EXPECT_TRUE(contains(text, "    ctx->pc = jumpTarget; PS2_GPR_STORE(2) PS2_GPR_STORE(3) PS2_GPR_STORE(29)\n"
                               "#ifndef PS2_RUNTIME_NEVER_PREEMPTS\n"
                               "    if (runtime->shouldPreemptGuestExecution()) return;\n#endif\n"
                               "    jumpedWithin = true;\n    goto entry_dispatch;\n"))
        << text;
    // The JR $ra stores the same three registers but leaves at once, without the flag or a second
    // dispatch.
    EXPECT_TRUE(
        contains(text, "    ctx->pc = jumpTarget; PS2_GPR_STORE(2) PS2_GPR_STORE(3) PS2_GPR_STORE(29) return;\n"))
        << text;

    EXPECT_FALSE(contains(fastText({addiu(v0, zero, 1), jr(ra), nop()}), "entry_dispatch"));
}

// A jump through a register where the function has no frame is the call of another function in the caller's place
// (`return f(...)` through a pointer): the fast mode runs the target through the runtime and returns, and no word
// becomes an entry. A jump with the frame still set up, or one that reads a table with no frame given back just
// before it (a switch), stays unresolved; the exact mode leaves every such jump unresolved.
TEST_F(RecompilerGenerator, FastSiblingCallsThroughRegistersMakeNoEntries) {
    // One function per case, with a single jump through a register other than $ra. The flag says
    // whether that jump is expected to become a call through the runtime followed by a return.
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        bool sibling;
    };
    // What counts is the state of $sp on the way that reaches the jump. In the fourth case the BEQ
    // at word 0 with 7 goes to word 8 and so passes by the frame made at word 2. Giving the frame
    // back in the jump's own slot counts as given back. Subtracting a register from $sp leaves the
    // frame's size unknown, so that case keeps the fallback.
    const std::vector<Case> cases = {
        {"a function without a frame", {lw(t9, 8, a0), jr(t9), addiu(a1, a1, 1)}, true},
        {"the frame given back in the slot",
         {addiu(sp, sp, -16), sw(ra, 12, sp), jal(0x200000), nop(), lw(ra, 12, sp), lw(t9, 4, v0), jr(t9),
          addiu(sp, sp, 16)},
         true},
        {"the frame given back before the jump",
         {addiu(sp, sp, -16), sw(ra, 12, sp), jal(0x200000), nop(), lw(ra, 12, sp), addiu(sp, sp, 16),
          lw(t9, 4, v0), jr(t9), nop()},
         true},
        {"a way that never makes the frame",
         {beq(a0, zero, 7), nop(), addiu(sp, sp, -16), sw(ra, 12, sp), jal(0x200000), nop(), jr(ra),
          addiu(sp, sp, 16), lw(t9, 4, a1), jr(t9), nop()},
         true},
        {"a table of pointers read as the frame is given back",
         {addiu(sp, sp, -16), sll(v0, a0, 2), addu(v0, v0, a1), lw(t9, 0, v0), jr(t9), addiu(sp, sp, 16)}, true},
        {"the frame still set up",
         {addiu(sp, sp, -16), lw(t9, 8, a0), jr(t9), nop(), jr(ra), addiu(sp, sp, 16)}, false},
        {"the frame of unknown size", {subu(sp, sp, a2), lw(t9, 8, a0), jr(t9), nop()}, false},
        {"a table read without a frame", {sll(v0, a0, 2), addu(v0, v0, a1), lw(t9, 0, v0), jr(t9), nop()}, false},
    };
    CodeGenerator exact(symbols, sections);
    CodeGenerator fast(symbols, sections);
    fast.setEmissionMode(eegen::EmissionMode::Fast);
    for (const Case& c : cases) {
        const Function f = makeFunction("f", kBase, c.words);
        EXPECT_EQ(fast.collectInternalBranchTargets(f, f.instructions, nullptr).fallbackEntries.empty(), c.sibling)
            << c.name;
        // In the exact mode the same words all become entries, whatever the frame looks like, so
        // the count equals the number of words in every case.
        EXPECT_EQ(exact.collectInternalBranchTargets(f, f.instructions, nullptr).fallbackEntries.size(),
                  c.words.size())
            << c.name;
        const std::string text = fast.generateFunction(f, f.instructions, false);
        // The leading line break and the four spaces are needed. A function whose jump stays
        // unresolved also calls jumpToFunction, but inside the default of its entry switch, and a
        // looser search would match that one.
        EXPECT_EQ(contains(text, "\n    runtime->jumpToFunction(rdram, ctx);\n    return;\n"), c.sibling)
            << c.name << "\n" << text;
    }
}

// A fast-mode function is entered at its start or at an entry: after a call, and at a loop head for a runtime that
// preempts. At any other address the runtime hears of it.
TEST_F(RecompilerGenerator, FastEntryAtAnAddressWithoutACaseReachesTheRuntime) {
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        std::string cases;  // between the switch and its default; empty for no switch
    };
    // A forward branch needs a label but no entry. A loop back to word 0 needs none either, since
    // the start is handled ahead of the switch. In the calls case the transfers at words 0, 2 and
    // 4 return to words 2, 4 and 6. In the last case word 3 is both a loop head and a call's
    // return, so its case must stand outside the #ifndef to exist for both kinds of runtime.
    const std::vector<Case> cases = {
        {"no entries", {addiu(v0, zero, 1), jr(ra), nop()}, ""},
        {"a forward branch", {beq(a0, zero, 1), nop(), addiu(v0, zero, 1), jr(ra), nop()}, ""},
        {"a loop from the start", {addiu(v0, v0, 1), bne(a0, v0, -2), nop(), jr(ra), nop()}, ""},
        {"a loop inside", {addiu(v0, zero, 0), addiu(v0, v0, 1), bne(a0, v0, -2), nop(), jr(ra), nop()},
         "#ifndef PS2_RUNTIME_NEVER_PREEMPTS\n"
         "            case 1u: goto label_100004;\n"
         "#endif\n"},
        {"calls", {jal(0x200000), nop(), jalr(ra, a2), nop(), bgezal(a0, 8), nop(), addiu(v0, v0, 1), jr(ra), nop()},
         "            case 2u: goto label_100008;\n"
         "            case 4u: goto label_100010;\n"
         "            case 6u: goto label_100018;\n"},
        {"a loop whose head is a call's return",
         {addiu(v0, zero, 0), jal(0x200000), nop(), addiu(v0, v0, 1), bne(a0, v0, -2), nop(), jr(ra), nop()},
         "            case 3u: goto label_10000c;\n"},
    };
    const std::string noEntry = "runtime->noEntryAt(ctx, 0x100000u); return;\n";
    for (const Case& c : cases) {
        const std::string text = fastText(c.words);
        // The switch value is the byte offset rotated right by two bits. Offset 0x18 gives 6, the
        // word's index. A misaligned offset such as 0x26 gives 0x80000009, because its low bits
        // end up at the top, so it matches no case and reaches the default. Without cases the
        // switch is dropped and the miss is reported directly.
        const std::string dispatch =
            c.cases.empty()
                ? "    if (ctx->pc != 0x100000u) {\n        " + noEntry + "    }\n"
                : "    if (ctx->pc != 0x100000u) {\n"
                  "        switch ((ctx->pc - 0x100000u) >> 2 | (ctx->pc - 0x100000u) << 30) {\n" +
                      c.cases + "            default: " + noEntry + "        }\n    }\n";
        EXPECT_TRUE(contains(text, dispatch)) << c.name << "\n" << text;
    }
}

// The way out stores only the locals that may differ from the context there: those written since the last call, on
// any way in to a branch target.
TEST_F(RecompilerGenerator, FastReturnStoresOnlyLocalsWrittenSinceTheContextHadThem) {
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        std::string stores;  // on the return's line
    };
    // A call stores what was written before it, so in the loop after a call $t0 is already in the
    // context and only $v0 is left to store. In the third case $t0 is written on both ways and $v0
    // on one; both are stored, since one way on which they differ is enough. In the last case the
    // JAL at the loop head stores $t1 on each pass and nothing is written after it.
    const std::vector<Case> cases = {
        {"registers only read", {lw(v0, 0, a0), sw(a1, 4, a0), jr(ra), nop()}, " PS2_GPR_STORE(2)"},
        {"a loop after a call",
         {addiu(t0, zero, 1), jal(0x200000), nop(), addiu(v0, v0, 1), bne(a0, v0, -2), nop(), jr(ra), nop()},
         " PS2_GPR_STORE(2)"},
        {"a branch bringing its delay slot's write",
         {beq(a0, zero, 2), addiu(t0, zero, 1), addiu(v0, zero, 2), jr(ra), nop()},
         " PS2_GPR_STORE(2) PS2_GPR_STORE(8)"},
        {"a loop head reached before and after a call",
         {addiu(t1, zero, 1), jal(0x200000), nop(), bne(a0, zero, -3), nop(), jr(ra), nop()}, ""},
    };
    for (const Case& c : cases) {
        const std::string text = fastText(c.words);
        // The stores sit between two fixed parts of the line, so an unneeded extra store fails the
        // test as surely as a missing one.
        EXPECT_TRUE(contains(text, "    ctx->pc = jumpTarget;" + c.stores + " return;\n")) << c.name << "\n" << text;
    }
}

// Code that runs past the last instruction leaves for the runtime at the function's end; after a jump that does not
// link nothing runs there, unless the jump's delay slot is an entry of its own.
TEST_F(RecompilerGenerator, FastFunctionLeavesAtItsEndOnlyWhereCodeRunsPastIt) {
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        bool leavesAtEnd;
    };
    // A call at the end returns to the address just past it, so code does run on there. The BEQ of
    // $zero with itself is always taken and cannot fall through. In the last case the branch at
    // word 0 with 2 reaches word 3, the slot of the JR; entered that way the slot runs alone and
    // then passes the end at 0x100010.
    const std::vector<Case> cases = {
        {"a return", {addiu(v0, zero, 1), jr(ra), nop()}, false},
        {"a jump out", {addiu(v0, zero, 1), j(0x200000), nop()}, false},
        {"a call", {addiu(v0, zero, 1), jal(0x200000), nop()}, true},
        {"a register call", {addiu(v0, zero, 1), jalr(ra, a2), nop()}, true},
        {"a conditional branch", {addiu(v0, zero, 1), bne(a0, zero, -2), nop()}, true},
        {"an unconditional branch", {addiu(v0, zero, 1), beq(zero, zero, -2), nop()}, false},
        {"a return whose slot a branch reaches", {beq(a0, zero, 2), nop(), jr(ra), addiu(v0, zero, 1)}, true},
    };
    for (const Case& c : cases) {
        const std::string text = fastText(c.words);
        // The end lies just past the last word: for the three-word cases this is 0x10000c, for the
        // four-word case 0x100010.
        const std::string leave = fmt::format("    ctx->pc = 0x{:x}u;", kBase + 4 * c.words.size());
        EXPECT_EQ(contains(text, leave), c.leavesAtEnd) << c.name << "\n" << text;
        // A branch that compares $zero with itself must be recognised as unconditional instead of
        // being emitted as a comparison of a register with itself.
        EXPECT_FALSE(contains(text, "LOCAL_U64(0) == LOCAL_U64(0)")) << c.name << "\n" << text;
    }
}

// The fast mode keeps FPU registers and the condition bit in locals as it keeps general registers: stored before
// whatever reads the context (a fault's service, a call, a system call, CFC1's read of the whole control register),
// loaded after whatever may change them (a call, a system call, CTC1), and only those written since.
TEST_F(RecompilerGenerator, FastFpuLocalsAreStoredBeforeWhatReadsTheContextAndLoadedAfterWhatChangesIt) {
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        std::vector<std::string> pieces;  // in this order in the text
        std::string returnStores;         // on the return's line
    };
    // The trap's stores run only on the way that traps, so the return has to store the same values
    // again. After a call or a system call $f2 has been stored and loaded back, which leaves $f4
    // for the return. CFC1 needs the condition bit stored before it reads fcr31; after CTC1 the
    // bit is loaded back, so the return has nothing to store. MFC1 reads the local itself and so
    // needs no store ahead of it.
    const std::vector<Case> cases = {
        {"a trap after a sum and a compare",
         {add_s(2, 0, 1), c_lt_s(0, 2), teq(a0, zero), jr(ra), nop()},
         {"    ps2_f2 = FPU_ADD_S(ps2_f0, ps2_f1);\n", "    ps2_fcc = (FPU_C_LT_S(ps2_f0, ps2_f2));\n",
          " ctx->pc = 0x100008u; PS2_FPR_STORE(2) PS2_FCC_STORE runtime->handleTrap(rdram, ctx);"},
         " PS2_FPR_STORE(2) PS2_FCC_STORE"},
        {"a call between two sums",
         {add_s(2, 0, 1), jal(0x200000), nop(), add_s(4, 2, 2), jr(ra), nop()},
         {"    ctx->pc = 0x200000u; PS2_GPR_STORE(31) PS2_FPR_STORE(2)\n", "    PS2_FPR_LOAD(2)",
          "    ps2_f4 = FPU_ADD_S(ps2_f2, ps2_f2);\n"},
         " PS2_FPR_STORE(4)"},
        {"a system call between two sums",
         {add_s(2, 0, 1), syscall(), add_s(4, 2, 2), jr(ra), nop()},
         {"    ctx->pc = 0x100004u; PS2_FPR_STORE(2)\n", "    PS2_FPR_LOAD(2)",
          "    ps2_f4 = FPU_ADD_S(ps2_f2, ps2_f2);\n"},
         " PS2_FPR_STORE(4)"},
        {"CFC1 after a compare", {c_lt_s(0, 2), cfc1(v0, 31), jr(ra), nop()},
         {"    ps2_fcc = (FPU_C_LT_S(ps2_f0, ps2_f2));\n", "    PS2_FCC_STORE\n",
          "    SET_LOCAL_U32(2, ctx->fcr31);\n"},
         " PS2_GPR_STORE(2)"},
        {"CTC1 after a compare, then BC1T", {c_lt_s(0, 2), ctc1(a0, 31), bc1t(2), nop(), jr(ra), nop()},
         {"    ps2_fcc = (FPU_C_LT_S(ps2_f0, ps2_f2));\n", "    ctx->fcr31 = LOCAL_U32(4) & 0x0183FFFF;\n",
          "    PS2_FCC_LOAD\n", "const bool taken = ps2_fcc;"},
         ""},
        {"MFC1 reads the local", {add_s(2, 0, 1), mfc1(v0, 2), jr(ra), nop()},
         {"    ps2_f2 = FPU_ADD_S(ps2_f0, ps2_f1);\n", "std::memcpy(&bits, &ps2_f2, sizeof(bits));"},
         " PS2_GPR_STORE(2) PS2_FPR_STORE(2)"},
    };
    for (const Case& c : cases) {
        const std::string text = fastText(c.words);
        std::size_t at = 0;
        for (const std::string& piece : c.pieces) {
            // Each search continues from the place where the previous piece was found, which
            // checks the order as well as the presence: a store that appears only after the call
            // it should precede is not found. The assertion ends the test at the first missing
            // piece, because the position is useless after that.
            at = text.find(piece, at);
            ASSERT_NE(at, std::string::npos) << c.name << ": " << piece << "\n" << text;
        }
        // The context's FPU registers may be out of date while the locals hold newer values, so a
        // statement that indexes them directly could read a stale number or have its write
        // overwritten later.
        EXPECT_FALSE(contains(text, "ctx->f[")) << c.name << "\n" << text;
        EXPECT_TRUE(contains(text, "    ctx->pc = jumpTarget;" + c.returnStores + " return;\n")) << c.name << "\n"
                                                                                                  << text;
    }
}

// Every FPU register a fast-mode statement names is a local the function declares: the instruction facts name each
// register the statement reads or writes (SQRT.S reads ft on the R5900 and fs in MIPS code; a double both registers
// of its pair), in both instruction sets, and no statement reaches an FPU register in the context.
TEST_F(RecompilerGenerator, FastFpuStatementsNameOnlyDeclaredLocals) {
    std::vector<uint32_t> words;
    // All 64 function codes are tried, those without an instruction included. The three register
    // fields differ on purpose for the check: a statement that reads fs where the instruction
    // facts list ft would name $f5 while $f3 is declared, and the missing declaration shows up
    // below.
    for (uint32_t function = 0; function < 64; ++function) {
        words.push_back(cop1(16, 3, 5, 7, function));  // format S: ft $f3, fs $f5, fd $f7
    }
    // Double format uses even registers two apart, so that each operand's pair, such as $f2 and
    // $f3, shares no register with the other operands.
    for (uint32_t function = 0; function < 64; ++function) {
        words.push_back(cop1(17, 2, 4, 6, function));  // format D: ft $f2:$f3, fs $f4:$f5, fd $f6:$f7
    }
    words.push_back(cop1(20, 0, 9, 11, 32));  // CVT.S.W $f11, $f9
    words.push_back(cop1(20, 0, 9, 12, 33));  // CVT.D.W $f12:$f13, $f9
    words.push_back(iType(53, a0, 20, 8));    // LDC1 $f20:$f21, 8($a0)
    words.push_back(iType(61, a0, 22, 16));   // SDC1 $f22:$f23, 16($a0)
    words.push_back(cop1(0, v0, 13, 0, 0));   // MFC1 $v0, $f13
    words.push_back(cop1(4, v1, 15, 0, 0));   // MTC1 $v1, $f15
    words.push_back(iType(49, a0, 17, 8));    // LWC1 $f17, 8($a0)
    words.push_back(iType(57, a0, 19, 12));   // SWC1 $f19, 12($a0)
    // The lists above make 136 words, and each is translated alone under both instruction sets,
    // followed by a return.
    for (const auto set : {eegen::InstructionSet::R5900, eegen::InstructionSet::MipsIToIII}) {
        for (uint32_t word : words) {
            const std::string text = fastText({word, jr(ra), nop()}, set);
            const std::string where = fmt::format("0x{:08x}\n{}", word, text);
            EXPECT_FALSE(contains(text, "ctx->f[")) << where;
            EXPECT_FALSE(contains(text, "FPU_D(ctx")) << where;
            // Finds each local named in the text. For "ps2_f12" the digits give 12 and the text
            // must also contain PS2_FPR_LOCAL(12).
            for (std::size_t at = text.find("ps2_f"); at != std::string::npos; at = text.find("ps2_f", at + 1)) {
                std::size_t end = at + 5;
                // The whole number is read, so that $f1 is not taken for $f12. The cast is needed
                // because std::isdigit is undefined for negative char values.
                while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
                    ++end;
                }
                // "ps2_fcc", the condition bit, has no digit after the prefix and is passed over
                // here.
                if (end > at + 5) {
                    const std::string local = "PS2_FPR_LOCAL(" + text.substr(at + 5, end - at - 5) + ")";
                    EXPECT_TRUE(contains(text, local)) << local << " for " << where;
                }
            }
        }
    }
}

// A branch's condition is read before its delay slot runs; the fast mode copies it only when the slot, which runs on
// both ways, or the link may change what it reads.
TEST_F(RecompilerGenerator, FastBranchCopiesItsConditionOnlyWhenTheSlotMayChangeIt) {
    struct Case {
        const char* name;
        uint32_t branch;
        uint32_t slot;
        bool copied;
    };
    // Copying matters when the slot writes a tested register: for BNE of $a0 and $v0 with a slot
    // that increments $v0, a test made after the slot would compare the new value. The slot of a
    // likely branch runs after the decision, inside the taken way, so the same write does no harm
    // there. Linking branches and the coprocessor's condition are copied even though this slot
    // writes neither.
    const std::vector<Case> cases = {
        {"a slot writing another register", bne(a0, v0, 2), addiu(v1, v1, 1), false},
        {"a slot writing the tested register", bne(a0, v0, 2), addiu(v0, v0, 1), true},
        {"a likely branch, whose slot runs only when taken", bnel(a0, v0, 2), addiu(v0, v0, 1), false},
        {"a linking branch", bgezal(a0, 2), addiu(v1, v1, 1), true},
        {"a coprocessor's condition", bc1t(2), addiu(v1, v1, 1), true},
    };
    for (const Case& c : cases) {
        const std::string text = fastText({c.branch, c.slot, addiu(v0, zero, 1), jr(ra), nop()});
        // The declaration and the use of the copy are checked separately, so a text that tests a
        // copy without making one, or makes one in vain, fails.
        EXPECT_EQ(contains(text, "const bool taken = "), c.copied) << c.name << "\n" << text;
        EXPECT_EQ(contains(text, "    if (taken) {\n"), c.copied) << c.name << "\n" << text;
    }
}

// A register call may go anywhere, so the exact mode makes every word an entry; the fast mode calls the target
// through the runtime's function table and only labels the return address.
TEST_F(RecompilerGenerator, RegisterCallsLabelEveryWordOnlyInTheExactMode) {
    // The JALR at word 0 returns to word 2, at 0x8, which is the one label the fast mode needs.
    // The exact mode lists all five words, delay slots included.
    CodeGenerator generator(symbols, sections);
    const Function f = makeFunction("f", kBase, {jalr(ra, a2), nop(), addiu(v0, v0, 1), jr(ra), nop()});
    const AnalysisResult exact = generator.collectInternalBranchTargets(f, f.instructions, nullptr);
    EXPECT_EQ(sorted(exact.fallbackEntries),
              (std::vector<uint32_t>{kBase, kBase + 4, kBase + 8, kBase + 12, kBase + 16}));
    // The same generator analyses the function twice. The mode is consulted at the time of the
    // analysis, so no new generator is needed after the switch.
    generator.setEmissionMode(eegen::EmissionMode::Fast);
    const AnalysisResult fast = generator.collectInternalBranchTargets(f, f.instructions, nullptr);
    EXPECT_TRUE(fast.fallbackEntries.empty());
    EXPECT_EQ(sorted(fast.labels), (std::vector<uint32_t>{kBase + 8}));
}

TEST_F(RecompilerGenerator, TargetsWithoutADecodedInstructionGetNoLabel) {
    const CodeGenerator generator(symbols, sections);
    // The word at 0x10000C is missing from the list: a branch there gets no label, one to 0x100010 does.
    Function f = makeFunction("f", kBase, {beq(a0, zero, 1), nop(), beq(a0, zero, 1), nop(), jr(ra), nop()});
    f.instructions.erase(f.instructions.begin() + 3);
    // The branch at word 0 now goes to 0x4 + 2 * 4 = 0xC, the word that was just erased. The one
    // at word 2 goes to 0xC + 4 = 0x10, which is still in the list and gets the only label.
    f.instructions[0] = record(kBase, beq(a0, zero, 2));
    const AnalysisResult result = generator.collectInternalBranchTargets(f, f.instructions, nullptr);
    EXPECT_EQ(sorted(result.labels), (std::vector<uint32_t>{kBase + 0x10}));

    // The same holds for an unresolved register jump: only decoded addresses become labels.
    f.instructions.push_back(record(kBase + 0x18, jr(v0)));
    f.instructions.push_back(record(kBase + 0x1C, nop()));
    // The end was computed from the original six words, so it has to be moved past the two
    // appended ones for them to count as part of the function.
    f.end = kBase + 0x20;
    // The range up to 0x100020 spans eight words, but the one at 0x10000C has no instruction,
    // which leaves seven entries.
    EXPECT_EQ(generator.collectInternalBranchTargets(f, f.instructions, nullptr).fallbackEntries.size(), 7u);
}

// The usual compiled switch: bounds check, scaled index, LUI/ADDIU table base, ADDU, LW, JR.
std::vector<uint32_t> switchWords(uint32_t count) {
    // The BEQ at word 1 with 11 goes to word 13, the return, when the index is out of bounds. LUI
    // and ADDIU give the base 0x100000 + 0x1000 = 0x101000. The JR is word 8, so results are keyed
    // by kBase + 0x20, and the cases are words 10 to 12, at 0x28, 0x2C and 0x30. The count changes
    // nothing but the bound in the SLTIU.
    return {sltiu(at, a0, count), beq(at, zero, 11), sll(v0, a0, 2), lui(v1, 0x0010), addiu(v1, v1, 0x1000),
            addu(v0, v0, v1), lw(v0, 0, v0), nop(), jr(v0), nop(),
            addiu(v0, zero, 1), addiu(v0, zero, 2), addiu(v0, zero, 3), jr(ra), nop()};
}

// Adds a table in memory to the generator fixture. A test that changes the table or the section's
// flags does so before it constructs the generator that is to see them.
class RecompilerJumpTables : public RecompilerGenerator {
protected:
    void SetUp() override {
        // The default table holds six words. Two of them repeat a target and one, 0x300000, lies
        // outside the function, so results show whether a list keeps duplicates and foreign
        // addresses or drops them.
        setTable({kBase + 0x28, kBase + 0x2C, kBase + 0x30, kBase + 0x28, 0x300000, kBase + 0x30});
    }

    // The table at 0x101000, in a section of its own.
    void setTable(std::vector<uint32_t> words) {
        // Replaces the table, its bytes and both sections together. Since the sections are built
        // anew, a readOnly flag set earlier is lost and has to be set after this call.
        table = std::move(words);
        bytes.clear();
        for (uint32_t word : table) {
            // Guest memory is little-endian, so the lowest byte goes first: 0x100028 is stored as
            // 28 00 10 00.
            for (int shift = 0; shift < 32; shift += 8) {
                bytes.push_back(static_cast<uint8_t>(word >> shift));
            }
        }
        // The sections are built last because the second one points into the byte vector.
        // Appending to the vector afterwards could reallocate it and leave that pointer dangling.
        // The section's size is exactly that of the table, which lets a test read past its end by
        // asking for one more word.
        sections = {Section{".text", kBase, 0x1000, 0, true, {}, nullptr},
                    Section{".rodata", 0x101000, static_cast<uint32_t>(bytes.size()), 0, false, {}, bytes.data()}};
    }
    std::vector<uint32_t> table;
    // Backs the data pointer of the .rodata section, so it must live and stay unchanged as long as
    // a generator reads that section.
    std::vector<uint8_t> bytes;
};

TEST_F(RecompilerJumpTables, ReadsASwitchTableFromItsSection) {
    const CodeGenerator generator(symbols, sections);
    const Function f = makeFunction("f", kBase, switchWords(6));
    const AnalysisResult result = generator.collectInternalBranchTargets(f, f.instructions, nullptr);
    ASSERT_EQ(result.jumpTableTargets.count(kBase + 0x20), 1u);
    // Of the six words, three distinct targets inside the function remain, in ascending order. The
    // duplicates are merged and 0x300000 is dropped without spoiling the table.
    EXPECT_EQ(result.jumpTableTargets.at(kBase + 0x20), (std::vector<uint32_t>{kBase + 0x28, kBase + 0x2C, kBase + 0x30}));
    EXPECT_TRUE(result.fallbackEntries.empty());
    // The fourth label, 0x34, is the target of the bounds check's branch and not a case of the
    // switch.
    EXPECT_EQ(sorted(result.labels), (std::vector<uint32_t>{kBase + 0x28, kBase + 0x2C, kBase + 0x30, kBase + 0x34}));
}

// The table's size is the bound that the branch guarding the jump tests. An SLTIU of the index that no branch before
// the jump tests bounds nothing, and without a guard the table's size is unknown: labels everywhere, so a jump the
// analysis did not list still finds its target, and any other leaves through the runtime's fault.
TEST_F(RecompilerJumpTables, TheBranchThatGuardsTheJumpGivesTheTablesSize) {
    // Six different targets inside the function, so the number of targets found equals the number
    // of table words read. With a repeated target, a table read too short could go unnoticed.
    setTable({kBase + 0x28, kBase + 0x2C, kBase + 0x30, kBase + 0x34, kBase + 0x38, kBase + 0x3C});
    // Appends five words to the switch so that the last target, 0x3C at word 15, lies inside the
    // function, then replaces single words by index. Word 18, the second return, is free for a
    // branch back.
    const auto guarded = [](std::vector<std::pair<std::size_t, uint32_t>> changes) {
        std::vector<uint32_t> words = switchWords(6);
        words.insert(words.end(), {addiu(v0, zero, 4), addiu(v0, zero, 5), addiu(v0, zero, 6), jr(ra), nop()});
        for (const auto& [word, replacement] : changes) {
            words[word] = replacement;
        }
        return words;
    };
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        std::size_t targets;  // 0: no table, labels everywhere
    };
    // Reading the table through a bare LUI and the LW's offset makes room for one more instruction before the SLL.
    const std::vector<std::pair<std::size_t, uint32_t>> bareLui = {{4, lui(v1, 0x0010)}, {6, lw(v0, 0x1000, v0)}};
    // The SLL moves from word 2 to word 3, where the first LUI was, and the extra instruction
    // takes the place at word 2, between the guard and the SLL. As word 2 it is also the guard's
    // delay slot.
    const auto withBareLui = [&](uint32_t extra) {
        std::vector<std::pair<std::size_t, uint32_t>> changes = bareLui;
        changes.insert(changes.end(), {{2, extra}, {3, sll(v0, a0, 2)}});
        return guarded(changes);
    };
    // In the third case the additional SLTIU would give a size of 2 if the nearest check were
    // taken instead of the tested one. In the last case the branch at word 18 with -13 goes to
    // word 6, the LW, and so reaches the jump without passing the guard.
    const std::vector<Case> cases = {
        {"guarded by BEQ", guarded({}), 6},
        {"guarded by BEQL, $zero first", guarded({{1, beql(zero, at, 11)}}), 6},
        {"another SLTIU of the index after the guard", withBareLui(sltiu(t0, a0, 2)), 6},
        {"the guard tests another register", guarded({{1, beq(t0, zero, 11)}}), 0},
        {"the check is of another register", guarded({{0, sltiu(at, a1, 6)}}), 0},
        {"no branch before the jump", guarded({{1, nop()}}), 0},
        {"the index rewritten after the check", withBareLui(addiu(a0, a0, 1)), 0},
        {"a branch into the way to the jump", guarded({{18, beq(a1, zero, -13)}}), 0},
    };
    const CodeGenerator generator(symbols, sections);
    for (const Case& c : cases) {
        const Function f = makeFunction("f", kBase, c.words);
        const AnalysisResult result = generator.collectInternalBranchTargets(f, f.instructions, nullptr);
        const auto table = result.jumpTableTargets.find(kBase + 0x20);
        // A missing table counts as zero targets, which is how the cases write an unresolved jump.
        EXPECT_EQ(table == result.jumpTableTargets.end() ? 0u : table->second.size(), c.targets) << c.name;
        // An unresolved jump turns every word into an entry and a resolved one none. Nothing in
        // between is accepted.
        EXPECT_EQ(result.fallbackEntries.size(), c.targets == 0 ? f.instructions.size() : 0u) << c.name;
    }
}

TEST_F(RecompilerJumpTables, UnreadableTablesFallBackToLabelsEverywhere) {
    // The section holds six words, 24 bytes. A bound of 7 needs 28 bytes and crosses the end by
    // one word, while 1500 goes far beyond it. A table that cannot be read whole is not used in
    // part.
    const Function tooMany = makeFunction("f", kBase, switchWords(1500));
    const Function crossesEnd = makeFunction("f", kBase, switchWords(7));
    for (const Function* f : {&tooMany, &crossesEnd}) {
        const CodeGenerator generator(symbols, sections);
        const AnalysisResult result = generator.collectInternalBranchTargets(*f, f->instructions, nullptr);
        EXPECT_TRUE(result.jumpTableTargets.empty());
        EXPECT_EQ(result.labels.size(), f->instructions.size());
        EXPECT_EQ(result.fallbackEntries.size(), f->instructions.size());
    }
    // Without any section there are no bytes to read, and the same well-formed switch falls back
    // as well.
    const std::vector<Section> noSections;
    const CodeGenerator withoutSections(symbols, noSections);
    const Function f = makeFunction("f", kBase, switchWords(6));
    EXPECT_EQ(withoutSections.collectInternalBranchTargets(f, f.instructions, nullptr).labels.size(),
              f.instructions.size());
}

// A switch in a loop whose table base was built once, ahead of the loop and farther back than the usual window: the
// fast mode takes that base while nothing can change it on the way to the add.
TEST_F(RecompilerJumpTables, FastModeTakesABaseBuiltAheadOfTheLoop) {
    setTable({kBase + 0x88, kBase + 0x8C, kBase + 0x90});
    // The LUI is word 2 and the ADDU word 29, which is 27 instructions later. The JR is word 32,
    // at 0x80, the cases start at word 34, and the BNE at word 36 with -11 goes back to word 26,
    // the SLTIU at the loop head.
    std::vector<uint32_t> words = {nop(), nop(), lui(v1, 0x0010), addiu(v1, v1, 0x1000)};
    words.insert(words.end(), 22, nop());
    words.insert(words.end(), {sltiu(at, a0, 3), beq(at, zero, 8), sll(v0, a0, 2), addu(v0, v0, v1), lw(v0, 0, v0),
                               nop(), jr(v0), nop(), addiu(a0, a0, 1), addiu(a0, a0, 2), bne(a0, a1, -11), nop(),
                               jr(ra), nop()});
    CodeGenerator fast(symbols, sections);
    fast.setEmissionMode(eegen::EmissionMode::Fast);
    const Function f = makeFunction("f", kBase, words);
    const AnalysisResult result = fast.collectInternalBranchTargets(f, f.instructions, nullptr);
    // The table's words are distinct, ascending and inside the function, so the list of targets
    // equals the table itself.
    EXPECT_EQ(result.jumpTableTargets.at(kBase + 0x80), table);
    EXPECT_TRUE(result.fallbackEntries.empty());

    // The exact mode keeps to the LUIs within 20 instructions of the add unless told to follow hoisted bases, as
    // ee-recompile tells it.
    CodeGenerator exact(symbols, sections);
    // Without the setting the base is out of reach and all 40 words become entries. The same
    // generator then finds the table once the setting is on.
    EXPECT_EQ(exact.collectInternalBranchTargets(f, f.instructions, nullptr).fallbackEntries.size(), words.size());
    exact.setFollowHoistedTableBases(true);
    const AnalysisResult followed = exact.collectInternalBranchTargets(f, f.instructions, nullptr);
    EXPECT_EQ(followed.jumpTableTargets.at(kBase + 0x80), table);
    EXPECT_TRUE(followed.fallbackEntries.empty());

    struct Variant {
        const char* name;
        std::size_t word;
        uint32_t replacement;
    };
    // The first variant branches from word 0 by 25 to word 26 and so enters the loop without
    // running the LUI. The second overwrites the base between its construction and the loop. The
    // third changes it in a case that runs on into the branch back, so the next pass would add a
    // different base.
    const std::vector<Variant> variants = {
        {"a branch from ahead of the LUI into the loop", 0, bne(a2, zero, 25)},
        {"the base rewritten before the add", 10, addiu(v1, a1, 0)},
        {"the base rewritten before the branch back", 34, addiu(v1, v1, 4)},
    };
    for (const Variant& variant : variants) {
        std::vector<uint32_t> changedWords = words;
        changedWords[variant.word] = variant.replacement;
        const Function changed = makeFunction("f", kBase, changedWords);
        EXPECT_EQ(fast.collectInternalBranchTargets(changed, changed.instructions, nullptr).fallbackEntries.size(),
                  words.size())
            << variant.name;
    }
}

// An interpreter's loop as GCC lays it out: the base built once ahead of the loop, the return (which restores the
// base register) between the jump and its cases, and each case branching back to the loop head. A write of the base
// on a way that never comes back to the add does not matter; one on a way that does, a call's included when the
// callee may change the register, keeps the fallback.
TEST_F(RecompilerJumpTables, FastModeFollowsEveryWayBackToTheTableBase) {
    // Two of the three entries are the same, so two distinct targets are expected. 0x9C is word
    // 39, the replaceable instruction of the first case, and 0xA8 is word 42, the second case.
    setTable({kBase + 0x9C, kBase + 0xA8, kBase + 0x9C});
    // The loop head is word 26. The guard at word 27 leaves for word 36, which overwrites the base
    // and returns, so that write cannot come back to the ADDU at word 29. The cases go back by -15
    // from word 40 and by -17 from word 42, both to word 26. Words 24 and 25 are free for a call
    // and its slot ahead of the loop.
    const auto loop = [](uint32_t base, uint32_t ahead, uint32_t aheadSlot, uint32_t inCase) {
        std::vector<uint32_t> words = {nop(), nop(), lui(base, 0x0010), addiu(base, base, 0x1000)};
        words.insert(words.end(), 20, nop());
        words.insert(words.end(), {ahead, aheadSlot, sltiu(at, a0, 3), beq(at, zero, 8), sll(v0, a0, 2),
                                   addu(v0, v0, base), lw(v0, 0, v0), nop(), jr(v0), nop(), nop(), nop(),
                                   addiu(base, a1, 0), jr(ra), nop(),
                                   inCase, beq(zero, zero, -15), addiu(a0, a0, 2),
                                   beq(zero, zero, -17), nop()});
        return words;
    };
    CodeGenerator fast(symbols, sections);
    fast.setEmissionMode(eegen::EmissionMode::Fast);
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        bool resolved;
    };
    // The call itself is accepted, but a write in its delay slot is not, because the slot belongs
    // to this function and always runs on the way to the loop. In the last case the write stands
    // at word 39, just ahead of the branch back to the head.
    const std::vector<Case> cases = {
        {"the base restored on the way out only", loop(v1, nop(), nop(), addiu(a0, a0, 1)), true},
        // GCC keeps a value in any register across a call of a function it knows leaves that register alone.
        {"a call ahead of the loop", loop(v1, jal(0x200000), nop(), addiu(a0, a0, 1)), true},
        {"the base rewritten in the slot of a call ahead of the loop",
         loop(v1, jal(0x200000), addiu(v1, v1, 4), addiu(a0, a0, 1)), false},
        {"the base rewritten in a case that goes back", loop(v1, nop(), nop(), addiu(v1, v1, 4)), false},
    };
    for (const Case& c : cases) {
        const Function f = makeFunction("f", kBase, c.words);
        const AnalysisResult result = fast.collectInternalBranchTargets(f, f.instructions, nullptr);
        EXPECT_EQ(result.fallbackEntries.empty(), c.resolved) << c.name;
        if (c.resolved) {
            // The jump is word 32 in this layout too, hence the key 0x80.
            EXPECT_EQ(result.jumpTableTargets.at(kBase + 0x80), (std::vector<uint32_t>{kBase + 0x9C, kBase + 0xA8}))
                << c.name;
        }
    }
}

// A switch whose base the analysis cannot follow, here kept on the stack: the fast mode takes the table at an address
// the function builds, in read-only data, when its words all point into the function: as many as the guard says, or
// as far as they do when code enters the read past the guard. Every table that fits is kept, each with the base that
// selects it; a writable table, or one whose words leave the function, keeps the fallback.
TEST_F(RecompilerJumpTables, FastModeTakesTheTableFromAnAddressTheFunctionBuilds) {
    // Both tables list the same three cases, at words 14 to 16, in a different order. Their sets
    // of targets are equal, so only the entries kept per table can show which one was read.
    const std::vector<uint32_t> first = {kBase + 0x38, kBase + 0x3C, kBase + 0x40};
    const std::vector<uint32_t> second = {kBase + 0x40, kBase + 0x38, kBase + 0x38};
    std::vector<uint32_t> both = first;
    both.insert(both.end(), second.begin(), second.end());
    // The base goes to the stack at word 3 and comes back at word 8, which hides it from the
    // analysis; the JR is word 12, at 0x30. The second built address is 0x100000 plus the
    // argument: 0x10100C is where the second table starts, 12 bytes after the first, and 0x102000
    // lies outside the section. The branch passed in replaces word 17.
    const auto words = [](uint32_t secondBase, uint32_t backToTheRead) {
        return std::vector<uint32_t>{addiu(sp, sp, -16), lui(t0, 0x0010), addiu(t0, t0, 0x1000), sw(t0, 8, sp),
                                     lui(t1, 0x0010), addiu(t1, t1, static_cast<int>(secondBase)), sltiu(at, a0, 3),
                                     beq(at, zero, 7), lw(v1, 8, sp), sll(v0, a0, 2), addu(v0, v0, v1),
                                     lw(v0, 0, v0), jr(v0), nop(), addiu(v0, zero, 1), addiu(v0, zero, 2),
                                     addiu(v0, zero, 3), backToTheRead, nop(), jr(ra), addiu(sp, sp, 16)};
    };
    struct Case {
        const char* name;
        std::vector<uint32_t> table;
        bool readOnly;
        std::vector<uint32_t> words;
        std::vector<std::vector<uint32_t>> tables;  // the entries of each table kept, by base from 0x101000 on
    };
    // In the first case all six words would fit, but the guard allows three, so the read stops
    // there. In the third, the branch at word 17 with -11 goes to word 7, the BEQ, past the SLTIU
    // that gives the bound; the table then runs as far as its words fit, here to the end of the
    // section.
    const std::vector<Case> cases = {
        {"the guard's count", both, true, words(0x2000, nop()), {first}},
        {"a second built table", both, true, words(0x100c, nop()), {first, second}},
        {"the read entered past the guard", first, true, words(0x2000, beq(zero, zero, -11)), {first}},
        {"a word outside the function", {kBase + 0x38, 0x300000, kBase + 0x40}, true, words(0x2000, nop()), {}},
        {"a writable table", both, false, words(0x2000, nop()), {}},
    };
    for (const Case& c : cases) {
        // The table is set first, because setting it rebuilds the sections and would discard the
        // flag assigned on the next line.
        setTable(c.table);
        sections[1].readOnly = c.readOnly;
        CodeGenerator fast(symbols, sections);
        fast.setEmissionMode(eegen::EmissionMode::Fast);
        const Function f = makeFunction("f", kBase, c.words);
        const AnalysisResult result = fast.collectInternalBranchTargets(f, f.instructions, nullptr);
        EXPECT_EQ(result.fallbackEntries.empty(), !c.tables.empty()) << c.name;
        if (c.tables.empty()) {
            // With no table kept there is no entry for the jump in the maps, and reading one with
            // at() would throw.
            continue;
        }
        EXPECT_EQ(result.jumpTableTargets.at(kBase + 0x30),
                  (std::vector<uint32_t>{kBase + 0x38, kBase + 0x3C, kBase + 0x40}))
            << c.name;
        const eegen::TableJump& jump = result.tableJumps.at(kBase + 0x30);
        ASSERT_EQ(jump.tables.size(), c.tables.size()) << c.name;
        for (std::size_t n = 0; n < c.tables.size(); ++n) {
            // Each table has three words, so the second base is 0x101000 + 12 = 0x10100C.
            EXPECT_EQ(jump.tables[n].baseValue, 0x101000u + 12 * n) << c.name;
            EXPECT_EQ(jump.tables[n].entries, c.tables[n]) << c.name;
        }
        CodeGenerator exact(symbols, sections);
        // The exact mode does not guess at tables from built addresses, so each of these functions
        // keeps an entry at all of its words.
        EXPECT_EQ(exact.collectInternalBranchTargets(f, f.instructions, nullptr).fallbackEntries.size(),
                  c.words.size())
            << c.name;
    }

    // Each table selects its labels by its base; any other base dispatches on the loaded address.
    setTable(both);
    // Set again after the table was replaced, for the same reason as in the loop above.
    sections[1].readOnly = true;
    CodeGenerator fast(symbols, sections);
    fast.setEmissionMode(eegen::EmissionMode::Fast);
    const Function f = makeFunction("f", kBase, words(0x100c, nop()));
    const std::string text = fast.generateFunction(f, f.instructions, false);
    // The labels stand in table order, so the index selects directly: with base 0x101000 index 0
    // goes to label_100038, with base 0x10100C to label_100040. The base and the bound are both
    // tested before the array is read. Whatever fits neither table runs on to the switch, which
    // uses the address loaded from memory.
    EXPECT_TRUE(contains(text, "    static void* const tableLabels0[] = "
                               "{&&label_100038,&&label_10003c,&&label_100040,};\n"
                               "    if (tableBase == 0x101000u && tableIndex < 3u) goto *tableLabels0[tableIndex];\n"
                               "    static void* const tableLabels1[] = "
                               "{&&label_100040,&&label_100038,&&label_100038,};\n"
                               "    if (tableBase == 0x10100cu && tableIndex < 3u) goto *tableLabels1[tableIndex];\n"
                               "    }\n    table_miss_100030:;\n"
                               "    switch ((jumpTarget - 0x100000u) >> 2 | (jumpTarget - 0x100000u) << 30) {\n"))
        << text;
}

TEST_F(RecompilerJumpTables, ConfiguredTablesWinWhenTheyHaveInternalTargets) {
    const std::vector<Section> noSections;
    CodeGenerator generator(symbols, noSections);
    // Two configured tables share the address 0x101000 and their entries are merged: 0x30 appears
    // in both and is kept once, and 0x400000 is dropped as foreign. There are no sections here, so
    // these targets can have no other source.
    generator.setConfiguredJumpTables({{0x101000, {{0, kBase + 0x30}, {1, kBase + 0x28}}},
                                       {0x101000, {{2, kBase + 0x30}, {3, 0x400000}}}});
    const Function f = makeFunction("f", kBase, switchWords(6));
    AnalysisResult result = generator.collectInternalBranchTargets(f, f.instructions, nullptr);
    EXPECT_EQ(result.jumpTableTargets.at(kBase + 0x20), (std::vector<uint32_t>{kBase + 0x28, kBase + 0x30}));
    EXPECT_TRUE(result.fallbackEntries.empty());

    // A configured table without internal targets leaves the section route, which finds the table.
    CodeGenerator external(symbols, sections);
    // The only configured target lies outside the function, so the configuration offers nothing to
    // jump to and the table in the section is read instead, with its three distinct targets.
    external.setConfiguredJumpTables({{0x101000, {{0, 0x400000}}}});
    result = external.collectInternalBranchTargets(f, f.instructions, nullptr);
    EXPECT_EQ(result.jumpTableTargets.at(kBase + 0x20).size(), 3u);
}

// A table the program cannot write, read by straight code, can be entered by index; anything that may make the
// loaded word differ from the table's entry at the index keeps the dispatch on the loaded address only.
TEST_F(RecompilerJumpTables, ReadOnlyTablesAreReadByIndexOnlyThroughStraightCode) {
    // The flag must be set before the analysis runs. On a writable table the program could change
    // an entry, and a jump by index would then go to the old target.
    sections[1].readOnly = true;
    const CodeGenerator generator(symbols, sections);
    const Function f = makeFunction("f", kBase, switchWords(6));
    const AnalysisResult result = generator.collectInternalBranchTargets(f, f.instructions, nullptr);
    ASSERT_EQ(result.tableJumps.count(kBase + 0x20), 1u);
    const eegen::TableJump& jump = result.tableJumps.at(kBase + 0x20);
    // The addresses name the points where the index and the base are used: the SLL is word 2 and
    // the ADDU word 5. The fast mode records both registers at these points.
    EXPECT_EQ(jump.shiftAddress, kBase + 0x8);
    EXPECT_EQ(jump.addAddress, kBase + 0x14);
    EXPECT_EQ(jump.indexRegister, a0);
    EXPECT_EQ(jump.baseRegister, v1);
    ASSERT_EQ(jump.tables.size(), 1u);
    EXPECT_EQ(jump.tables[0].baseValue, 0x101000u);
    // Unlike the list of targets, the entries keep the table's order, its duplicates and the
    // foreign 0x300000. Removing any of them would shift the later ones to wrong indices.
    EXPECT_EQ(jump.tables[0].entries, table);

    // Each variant as (word index, replacement). Two read the table with the LW's offset after a bare LUI, to make room
    // for the instruction that may rewrite a register of the chain.
    struct Variant {
        const char* name;
        std::vector<std::pair<std::size_t, uint32_t>> changes;
    };
    // In the slot of the BEQL the SLL would run only when the index is out of bounds, so not on
    // the way to the jump. A shift by 3 makes index 1 read the third word instead of the second.
    // The rewrites add 0 and change no value, but any write to a register of the chain is enough
    // to give up the direct way.
    const std::vector<Variant> variants = {
        {"the SLL in a likely branch's slot", {{1, beql(at, zero, 11)}}},
        {"a scale other than 4", {{2, sll(v0, a0, 3)}}},
        {"the scaled index rewritten before the ADDU",
         {{4, addiu(v0, v0, 0)}, {5, addu(v0, v0, v1)}, {6, lw(v0, 0x1000, v0)}}},
        {"the address rewritten before the LW",
         {{4, addu(v0, v0, v1)}, {5, addiu(v0, v0, 0)}, {6, lw(v0, 0x1000, v0)}}},
        {"the target rewritten before the JR", {{7, addiu(v0, v0, 0)}}},
    };
    for (const Variant& variant : variants) {
        std::vector<uint32_t> words = switchWords(6);
        for (const auto& [word, replacement] : variant.changes) {
            words[word] = replacement;
        }
        const Function changed = makeFunction("f", kBase, words);
        const AnalysisResult analysis =
            generator.collectInternalBranchTargets(changed, changed.instructions, nullptr);
        // The targets are still known, so the switch on the loaded address remains and no fallback
        // is needed. Only the shortcut by index is lost.
        EXPECT_EQ(analysis.jumpTableTargets.count(kBase + 0x20), 1u) << variant.name;
        EXPECT_TRUE(analysis.tableJumps.empty()) << variant.name;
    }

    sections[1].readOnly = false;
    const CodeGenerator writable(symbols, sections);
    // The table alone decides here: the code is the unchanged switch, and the section's flag is
    // what removes the shortcut.
    const AnalysisResult unread = writable.collectInternalBranchTargets(f, f.instructions, nullptr);
    EXPECT_TRUE(unread.tableJumps.empty());
    EXPECT_EQ(unread.jumpTableTargets.count(kBase + 0x20), 1u);
}

TEST_F(RecompilerJumpTables, FastModeGoesToTheEntryByIndexUnlessCodeCanEnterTheRead) {
    sections[1].readOnly = true;
    CodeGenerator generator(symbols, sections);
    generator.setEmissionMode(eegen::EmissionMode::Fast);
    const Function f = makeFunction("f", kBase, switchWords(6));
    const std::string text = generator.generateFunction(f, f.instructions, false);
    EXPECT_TRUE(contains(text, "    uint32_t tableIndex = 0, tableBase = 0;\n")) << text;
    // The index is copied just before the SLL and the base just before the ADDU, while the
    // registers still hold the values that the two instructions read.
    EXPECT_TRUE(contains(text, "    tableIndex = LOCAL_U32(4);\n    SET_LOCAL_S32(2,")) << text;
    // Either form of the 32-bit add is accepted. What matters is that the copy of the base stands
    // directly before it.
    EXPECT_TRUE(contains(text, "    tableBase = LOCAL_U32(3);\n    SET_LOCAL_U64(2,") ||
                contains(text, "    tableBase = LOCAL_U32(3);\n    SET_LOCAL_S32(2,"))
        << text;
    // Index 4 holds 0x300000, which has no label in this function, so its slot in the array is the
    // miss label. From there the switch on the loaded address handles it like any target the table
    // did not name.
    EXPECT_TRUE(contains(text, "static void* const tableLabels0[] = {&&label_100028,&&label_10002c,&&label_100030,"
                               "&&label_100028,&&table_miss_100020,&&label_100030,};\n"
                               "    if (tableBase == 0x101000u && tableIndex < 6u) goto *tableLabels0[tableIndex];\n"
                               "    }\n    table_miss_100020:;\n"
                               "    switch ((jumpTarget - 0x100000u) >> 2 | (jumpTarget - 0x100000u) << 30) {\n"))
        << text;

    // A branch to the LW enters the read with registers the SLL and the ADDU never saw.
    std::vector<uint32_t> words = switchWords(6);
    // The branch is word 15 and -10 leads to word 6, the LW, at 0x100018. The copies of index and
    // base would then be unset or left over from an earlier pass.
    words.insert(words.end(), {beq(a1, zero, -10), nop()});
    const Function entered = makeFunction("f", kBase, words);
    const std::string enteredText = generator.generateFunction(entered, entered.instructions, false);
    EXPECT_TRUE(contains(enteredText, "label_100018:\n")) << enteredText;
    // The search for the bare word "table" covers the index and base variables, the label arrays
    // and the miss labels at once.
    EXPECT_FALSE(contains(enteredText, "table")) << enteredText;
}

TEST_F(RecompilerGenerator, ReturnsNeverTriggerTheFallbackButOtherRegisterJumpsDo) {
    const CodeGenerator generator(symbols, sections);
    const Function ret = makeFunction("f", kBase, {addiu(v0, zero, 1), jr(ra), nop()});
    EXPECT_TRUE(generator.collectInternalBranchTargets(ret, ret.instructions, nullptr).labels.empty());
    const Function call = makeFunction("f", kBase, {jalr(ra, t9), nop(), addiu(v0, zero, 1), jr(ra), nop()});
    const AnalysisResult result = generator.collectInternalBranchTargets(call, call.instructions, nullptr);
    // The register call makes all five words labels in the default mode, but the list of re-entry
    // points still holds just the return address at word 2.
    EXPECT_EQ(result.labels.size(), 5u);
    EXPECT_EQ(sorted(result.reentryPoints), (std::vector<uint32_t>{kBase + 8}));
}

TEST_F(RecompilerGenerator, CrossFunctionEntriesNeedAFunctionListAndACodeSection) {
    // This section contains the targets and not the calling function, which lies at kBase. The two
    // loops of addresses, 0x200000 to 0x200400 and its inner ranges, are all inside it.
    sections = {Section{".text", 0x200000, 0x1000, 0, true, {}, nullptr}};
    const CodeGenerator generator(symbols, sections);
    const Function f = makeFunction("f", kBase, {jal(0x200010), nop(), j(0x200100), nop(), j(0x200200), nop()});
    std::vector<Function> functions = {
        {"outer", 0x200000, 0x200400, {}, {}, {}, true, false, false},
        {"inner", 0x200100, 0x200180, {}, {}, {}, true, false, false},
        {"entry_wrapper", 0x200180, 0x200300, {}, {}, {}, true, false, false}};
    // Without a list of functions the analysis cannot know that a target lies in the middle of
    // another one, so it reports none.
    EXPECT_TRUE(generator.collectInternalBranchTargets(f, f.instructions, nullptr).crossFunctionEntries.empty());
    const AnalysisResult result = generator.collectInternalBranchTargets(f, f.instructions, &functions);
    // 0x200010 lies inside outer; 0x200100 is inner's start; 0x200200 belongs to outer, not the entry wrapper.
    EXPECT_EQ(sorted(result.crossFunctionEntries), (std::vector<uint32_t>{0x200010, 0x200200}));
}

// ---- Branches and delay slots ------------------------------------------------------------------------------------

std::string branchText(const CodeGenerator& generator, const Function& f, std::size_t index) {
    // Analyses the whole function without a list of other functions and returns the text for one
    // transfer and its slot. The index has to be that of an instruction with another one after it,
    // since the next element is read without a check.
    const AnalysisResult analysis = generator.collectInternalBranchTargets(f, f.instructions, nullptr);
    return generator.handleBranchDelaySlots(f.instructions[index], f.instructions[index + 1], f, analysis);
}

// Whole programs gather the entries that jumps and branches of other functions need in the middle of a function.
TEST(RecompilerCrossFunctionTargets, AreTheDirectTargetsStrictlyInsideAnotherFunction) {
    // The first two functions touch at kBase + 0x14, while a gap of 12 bytes separates the second,
    // which ends at 0x24, from the third at 0x30.
    const std::vector<Function> functions = {makeFunction("a", kBase, {nop(), nop(), nop(), jr(ra), nop()}),
                                             makeFunction("b", kBase + 0x14, {nop(), nop(), jr(ra), nop()}),
                                             makeFunction("c", kBase + 0x30, {nop(), nop(), jr(ra), nop()})};
    struct Case {
        const char* name;
        uint32_t word;
        std::vector<uint32_t> entriesOfA;
        std::vector<uint32_t> entriesOfC;
    };
    // The transfer is the first word of b, at kBase + 0x14.
    const std::vector<Case> cases = {
        {"a branch back into a", beq(zero, zero, -4), {kBase + 0x8}, {}},
        {"a jump ahead into c", j(kBase + 0x34), {}, {kBase + 0x34}},
        {"a call into a", jal(kBase + 0xC), {kBase + 0xC}, {}},
        {"a jump to the start of c", j(kBase + 0x30), {}, {}},
        {"a branch inside b", bne(a0, zero, 1), {}, {}},
        {"a jump outside every function", j(kBase + 0x1000), {}, {}},
        {"a jump below every function", j(kBase - 0x10), {}, {}},
    };
    for (const Case& c : cases) {
        // Replaces the second function of the list for this one call: same name and start, but
        // with the transfer under test as its first word. The BEQ with -4 goes to 0x18 - 0x10 =
        // 0x8, inside the first function.
        const Function from = makeFunction("b", kBase + 0x14, {c.word, nop(), jr(ra), nop()});
        std::unordered_map<uint32_t, std::vector<uint32_t>> entries;
        eegen::addCrossFunctionTargets(functions, from, from.instructions, entries);
        // Entries are gathered under the start address of the function that contains them.
        // Subscripting the map creates an empty list where nothing was recorded, which compares
        // equal to the empty lists in the cases.
        EXPECT_EQ(entries[kBase], c.entriesOfA) << c.name;
        EXPECT_EQ(entries[kBase + 0x30], c.entriesOfC) << c.name;
        EXPECT_TRUE(entries[kBase + 0x14].empty()) << c.name;
    }
}

TEST_F(RecompilerGenerator, ReturnThroughRaRunsTheDelaySlotAndLeaves) {
    CodeGenerator generator(symbols, sections);
    // Leaves out the comment lines with address, raw word and disassembly, so the expected text
    // holds code only.
    generator.setEmitInstructionComments(false);
    const Function f = makeFunction("f", kBase, {jr(ra), nop()});
    // The target is read from $ra before the slot runs, so a slot that changes $ra would not
    // redirect the return. While the slot runs, ctx->pc names the slot and branch_pc the jump;
    // ctx->pc receives the target last, after the delay-slot flag is cleared. The line after the
    // block sets the fall-through address even though the block returned.
    EXPECT_EQ(branchText(generator, f, 0),
              "    ctx->pc = 0x100000u;\n"
              "    runtime->gate3CheckpointV1(ctx);\n"
              "    runtime->gate3BeginInstructionV1(ctx);\n"
              "    {\n"
              "        uint32_t jumpTarget = GPR_U32(ctx, 31);\n"
              "        ctx->pc = 0x100004u;\n"
              "        ctx->in_delay_slot = true; ctx->branch_pc = 0x100000u;\n"
              "        runtime->gate3BeginInstructionV1(ctx);\n"
              "        // architectural NOP\n"
              "        ctx->in_delay_slot = false;\n"
              "        ctx->pc = jumpTarget;\n"
              "        return;\n"
              "    }\n"
              "    ctx->pc = 0x100008u;\n");
}

TEST_F(RecompilerGenerator, DelaySlotCommentCarriesAddressWordAndText) {
    const CodeGenerator generator(symbols, sections);
    Function f = makeFunction("f", kBase, {jr(ra), nop()});
    // The disassembly text is filled in by hand, which makes the expected comment independent of
    // any disassembler. The raw word of a NOP is printed as 0x0, without padding.
    f.instructions[1].disassembly = "nop";
    EXPECT_TRUE(contains(branchText(generator, f, 0),
                         "        runtime->gate3BeginInstructionV1(ctx);\n"
                         "            // 0x100004: 0x0  nop (Delay Slot)\n"
                         "        // architectural NOP\n"));
}

TEST_F(RecompilerGenerator, JalrLinksAndFollowsTheCallee) {
    CodeGenerator generator(symbols, sections);
    generator.setEmitInstructionComments(false);
    const Function f = makeFunction("f", kBase, {jalr(ra, t9), nop()});
    // An empty analysis keeps the text to the call alone. The real one would make every word an
    // entry because of the register call, and a label on the slot would add the code for entering
    // there.
    const AnalysisResult none;
    // The target is read before $ra is written, so a call through $ra itself would still go to the
    // old value. If the callee returns with ctx->pc unchanged, that counts as a normal return to
    // 0x100008. Any other address than that one makes this function return too, leaving the
    // runtime to continue there.
    EXPECT_EQ(generator.handleBranchDelaySlots(f.instructions[0], f.instructions[1], f, none),
              "    ctx->pc = 0x100000u;\n"
              "    runtime->gate3CheckpointV1(ctx);\n"
              "    runtime->gate3BeginInstructionV1(ctx);\n"
              "    {\n"
              "        uint32_t jumpTarget = GPR_U32(ctx, 25);\n"
              "        SET_GPR_U32(ctx, 31, 0x100008u);\n"
              "        ctx->pc = 0x100004u;\n"
              "        ctx->in_delay_slot = true; ctx->branch_pc = 0x100000u;\n"
              "        runtime->gate3BeginInstructionV1(ctx);\n"
              "        // architectural NOP\n"
              "        ctx->in_delay_slot = false;\n"
              "        ctx->pc = jumpTarget;\n"
              "        {\n"
              "            auto targetFn = runtime->lookupFunction(jumpTarget);\n"
              "            const uint32_t __entryPc = ctx->pc;\n"
              "            targetFn(rdram, ctx, runtime);\n"
              "            if (ctx->pc == __entryPc) { ctx->pc = 0x100008u; }\n"
              "            if (ctx->pc != 0x100008u) { return; }\n"
              "        }\n"
              "    }\n"
              "    ctx->pc = 0x100008u;\n");
    // $zero as the link register discards the return address, so no register write may be emitted.
    const Function noLink = makeFunction("f", kBase, {jalr(zero, t9), nop()});
    EXPECT_FALSE(contains(generator.handleBranchDelaySlots(noLink.instructions[0], noLink.instructions[1], f, none),
                          "SET_GPR_U32"));
}

TEST_F(RecompilerGenerator, TableJumpsSwitchToTheirTargetsButReturnsNever) {
    CodeGenerator generator(symbols, sections);
    generator.setEmitInstructionComments(false);
    const Function f = makeFunction("f", kBase, {jr(v0), nop(), jr(ra), nop(), addiu(v0, zero, 1)});
    AnalysisResult analysis;
    analysis.labels = {kBase + 0x10, kBase + 0x8};
    // The analysis is written by hand, and it lists a table even for the JR $ra at word 2. The
    // second check shows that a return ignores it. The targets are given in descending order,
    // while the emitted cases are ascending.
    analysis.jumpTableTargets = {{kBase, {kBase + 0x10, kBase + 0x8}}, {kBase + 8, {kBase + 0x10}}};
    EXPECT_TRUE(contains(generator.handleBranchDelaySlots(f.instructions[0], f.instructions[1], f, analysis),
                         "        ctx->pc = jumpTarget;\n"
                         "        switch (jumpTarget) {\n"
                         "            case 0x100008u: goto label_100008;\n"
                         "            case 0x100010u: goto label_100010;\n"
                         "            default: break;\n"
                         "        }\n"
                         "        return;\n"));
    EXPECT_FALSE(contains(generator.handleBranchDelaySlots(f.instructions[2], f.instructions[3], f, analysis),
                          "switch"));
}

TEST_F(RecompilerGenerator, BackwardBranchesCheckForPreemptionForwardOnesAndCallsDoNot) {
    CodeGenerator generator(symbols, sections);
    generator.setEmitInstructionComments(false);
    // The BNE at word 1 with -2 goes back to word 0. The BEQ at word 3 goes ahead to word 6, and
    // the JAL at word 5 calls the function's own start.
    const Function f = makeFunction("f", kBase,
                                    {addiu(v0, v0, 1), bne(v0, a0, -2), nop(), beq(v0, a0, 2), nop(),
                                     jal(kBase), nop(), jr(ra), nop()});
    const std::string backward = branchText(generator, f, 1);
    // The condition is fixed before the slot runs. ctx->pc already holds the loop head when the
    // runtime is asked about preemption, so returning at that point is enough for a later entry to
    // go on with the next iteration.
    EXPECT_TRUE(contains(backward,
                         "    {\n"
                         "        const bool branch_taken_0x100004 = (GPR_U64(ctx, 2) != GPR_U64(ctx, 4));\n"
                         "        ctx->pc = 0x100008u;\n"
                         "        ctx->in_delay_slot = true; ctx->branch_pc = 0x100004u;\n"
                         "        runtime->gate3BeginInstructionV1(ctx);\n"
                         "        // architectural NOP\n"
                         "        ctx->in_delay_slot = false;\n"
                         "        if (branch_taken_0x100004) {\n"
                         "            ctx->pc = 0x100000u;\n"
                         "            if (runtime->shouldPreemptGuestExecution()) {\n"
                         "                return;\n"
                         "            }\n"
                         "            goto label_100000;\n"
                         "        }\n"
                         "    }\n"
                         "    ctx->pc = 0x10000Cu;\n"))
        << backward;
    EXPECT_FALSE(contains(branchText(generator, f, 3), "shouldPreempt"));
    const std::string call = branchText(generator, f, 5);
    // The JAL is at 0x14, so the link value is 0x1C, the word after its slot, and it is written
    // before the slot runs.
    EXPECT_TRUE(contains(call, "    SET_GPR_U32(ctx, 31, 0x10001Cu);\n    ctx->pc = 0x100018u;\n")) << call;
    // A call to a label inside the function becomes a plain goto. It goes backward as well, but a
    // call does not ask about preemption.
    EXPECT_TRUE(contains(call, "    ctx->pc = 0x100000u;\n    goto label_100000;\n")) << call;
    EXPECT_FALSE(contains(call, "shouldPreempt"));
}

TEST_F(RecompilerGenerator, LikelyBranchOutsideRunsTheDelaySlotOnlyWhenTaken) {
    CodeGenerator generator(symbols, sections);
    generator.setEmitInstructionComments(false);
    // The offset 0x40 counts words: 0x100004 + 0x100 = 0x100104, which is outside this function of
    // two words. The taken way therefore sets ctx->pc and returns instead of using a goto.
    const Function f = makeFunction("f", kBase, {beql(a0, zero, 0x40), nop()});
    // The slot is inside the taken block, and the way that is not taken goes straight to 0x100008
    // without running it. The change of indentation within the block is part of the emitted text
    // and has to match.
    EXPECT_TRUE(contains(branchText(generator, f, 0),
                         "    {\n"
                         "        const bool branch_taken_0x100000 = (GPR_U64(ctx, 4) == GPR_U64(ctx, 0));\n"
                         "        if (branch_taken_0x100000) {\n"
                         "            ctx->pc = 0x100004u;\n"
                         "            ctx->in_delay_slot = true; ctx->branch_pc = 0x100000u;\n"
                         "        runtime->gate3BeginInstructionV1(ctx);\n"
                         "        // architectural NOP\n"
                         "        ctx->in_delay_slot = false;\n"
                         "            ctx->pc = 0x100104u;\n"
                         "            return;\n"
                         "        }\n"
                         "    }\n"
                         "    ctx->pc = 0x100008u;\n"));
}

TEST_F(RecompilerGenerator, ConditionsFollowTheBranchKind) {
    CodeGenerator generator(symbols, sections);
    generator.setEmitInstructionComments(false);
    const Function f = makeFunction("f", kBase,
                                    {bltzall(a0, 8), nop(), bgezal(a1, 8), nop(), bc0f(8), nop(), bc1t(8), nop(),
                                     bc2fl(8), nop(), blez(a2, 8), nop()});
    const std::string linkLikely = branchText(generator, f, 0);
    // The link is written before the condition is acted on, so $ra changes even when the branch is
    // not taken. Only the delay slot of the likely form depends on the condition.
    EXPECT_TRUE(contains(linkLikely,
                         "        const bool branch_taken_0x100000 = (GPR_S64(ctx, 4) < 0);\n"
                         "        SET_GPR_U32(ctx, 31, 0x100008u);\n"
                         "        if (branch_taken_0x100000) {\n"))
        << linkLikely;
    EXPECT_TRUE(contains(branchText(generator, f, 2),
                         "(GPR_S64(ctx, 5) >= 0);\n        SET_GPR_U32(ctx, 31, 0x100010u);\n        ctx->pc = 0x10000Cu;"));
    const std::string cop0 = branchText(generator, f, 4);
    // BC0F is emitted with a constant false condition, so the slot runs and control then falls
    // through.
    EXPECT_TRUE(contains(cop0, "const bool branch_taken_0x100010 = (false);\n        ctx->pc = 0x100014u;\n")) << cop0;
    // The BC1 forms test a single bit of fcr31. The BC2 forms test the lowest bit of vu0_status,
    // and the false variant negates it; being likely, it checks the condition before its slot.
    EXPECT_TRUE(contains(branchText(generator, f, 6), "= ((ctx->fcr31 & 0x800000));\n        ctx->pc"));
    EXPECT_TRUE(contains(branchText(generator, f, 8), "= (!(ctx->vu0_status & 0x1));\n        if (branch_taken"));
    EXPECT_TRUE(contains(branchText(generator, f, 10), "= (GPR_S64(ctx, 6) <= 0);\n"));
}

TEST_F(RecompilerGenerator, DelaySlotEntryGoesToTheReturnLabelOrTheFallThrough) {
    CodeGenerator generator(symbols, sections);
    generator.setEmitInstructionComments(false);
    const Function f = makeFunction("f", kBase, {beq(a0, zero, 2), nop(), jr(ra), nop()});
    AnalysisResult analysis;
    // The labels are set by hand to mark the slot as an entry, and also the word after it in this
    // first half. Entered at the slot, the code must run that one instruction and must not
    // evaluate the branch before it.
    analysis.labels = {kBase + 4, kBase + 8};
    // This block comes ahead of the branch and is entered only when ctx->pc names the slot. It
    // does not set the delay-slot flag, because no branch is pending on this way in.
    EXPECT_TRUE(contains(generator.handleBranchDelaySlots(f.instructions[0], f.instructions[1], f, analysis),
                         "    if (ctx->pc == 0x100004u) {\n"
                         "        ctx->pc = 0x100004u;\n"
                         "        runtime->gate3CheckpointV1(ctx);\n"
                         "        runtime->gate3BeginInstructionV1(ctx);\n"
                         "        // architectural NOP\n"
                         "        ctx->pc = 0x100008u;\n"
                         "        goto label_100008;\n"
                         "    }\n"
                         "    ctx->pc = 0x100000u;\n"));
    // Without a label at 0x100008 the block has nowhere to jump, so a local label is placed behind
    // the branch. It carries the branch's address, which keeps such labels apart within one
    // function.
    analysis.labels = {kBase + 4};
    const std::string text = generator.handleBranchDelaySlots(f.instructions[0], f.instructions[1], f, analysis);
    EXPECT_TRUE(contains(text, "        goto label_fallthrough_0x100000;\n    }\n")) << text;
    EXPECT_TRUE(contains(text, "    }\nlabel_fallthrough_0x100000:\n    ctx->pc = 0x100008u;\n")) << text;
}

TEST_F(RecompilerGenerator, DirectJumpsCallNamedFunctionsThroughTheRuntimeFirst) {
    symbols = {functionSymbol("callee", 0x200000)};
    CodeGenerator generator(symbols, sections);
    generator.setEmitInstructionComments(false);
    const Function f = makeFunction("f", kBase, {jal(0x200000), nop(), j(0x200000), nop(), j(0x300000), nop()});
    // A function registered at run time takes precedence over the direct call, so a replacement
    // can be put in its place. Both ways treat an unchanged ctx->pc as a return to 0x100008, and
    // both leave when the callee ended at another address.
    EXPECT_TRUE(contains(branchText(generator, f, 0),
                         "    ctx->pc = 0x200000u;\n"
                         "    if (runtime->hasFunction(0x200000u)) {\n"
                         "        auto targetFn = runtime->lookupFunction(0x200000u);\n"
                         "        const uint32_t __entryPc = ctx->pc;\n"
                         "        targetFn(rdram, ctx, runtime);\n"
                         "        if (ctx->pc == __entryPc) { ctx->pc = 0x100008u; }\n"
                         "        if (ctx->pc != 0x100008u) { return; }\n"
                         "    } else {\n"
                         "        const uint32_t __entryPc = ctx->pc;\n"
                         "        callee(rdram, ctx, runtime);\n"
                         "        if (ctx->pc == __entryPc) { ctx->pc = 0x100008u; }\n"
                         "        if (ctx->pc != 0x100008u) { return; }\n"
                         "    }\n"
                         "    ctx->pc = 0x100008u;\n"));
    // A jump that does not link is the last thing this function does: it returns right after the
    // callee, with no return address to compare.
    EXPECT_TRUE(contains(branchText(generator, f, 2),
                         "        targetFn(rdram, ctx, runtime); return;\n"
                         "    } else {\n"
                         "        callee(rdram, ctx, runtime); return;\n"
                         "    }\n"));
    // No symbol exists at 0x300000, so there is no name to call directly and the runtime's lookup
    // is the only way.
    EXPECT_TRUE(contains(branchText(generator, f, 4),
                         "    ctx->pc = 0x300000u;\n"
                         "    {\n"
                         "        auto targetFn = runtime->lookupFunction(0x300000u);\n"
                         "        const uint32_t __entryPc = ctx->pc;\n"
                         "        targetFn(rdram, ctx, runtime);\n"
                         "        return;\n"
                         "    }\n"));
}

TEST_F(RecompilerGenerator, RelocatedCallsReachRuntimeRoutinesWithTheirCharge) {
    CodeGenerator generator(symbols, sections);
    generator.setEmitInstructionComments(false);
    // The names are keyed by the address of the calling instruction. All three transfers go to the
    // same 0x300000, so only the relocation can tell them apart. The first name matches a stub
    // after losing its underscore, and the third matches neither table.
    generator.setRelocationCallNames({{kBase, "_sceGsSyncV"}, {kBase + 8, "FlushCache"}, {kBase + 16, "mystery"}});
    const Function f = makeFunction("f", kBase, {jal(0x300000), nop(), j(0x300000), nop(), jal(0x300000), nop()});
    // For a stub the charge comes after the call; for the system call below it comes before. If
    // the routine leaves ctx->pc unchanged, it counts as returned and ctx->pc is taken from $ra,
    // which the JAL has set to 0x100008.
    EXPECT_TRUE(contains(branchText(generator, f, 0),
                         "    ctx->pc = 0x300000u;\n"
                         "    {\n"
                         "        const uint32_t __entryPc = ctx->pc;\n"
                         "        ps2_stubs::sceGsSyncV(rdram, ctx, runtime);\n"
                         "        runtime->gate3ChargeNamedHleV1(ctx, \"ps2_stubs::sceGsSyncV\");\n"
                         "        if (ctx->pc == __entryPc) { ctx->pc = getRegU32(ctx, 31); }\n"
                         "    }\n"
                         "    if (ctx->pc != 0x100008u) { return; }\n"
                         "    ctx->pc = 0x100008u;\n"));
    // This transfer is a J and does not link, so after the routine the function returns whatever
    // ctx->pc holds.
    EXPECT_TRUE(contains(branchText(generator, f, 2),
                         "        const uint32_t __entryPc = ctx->pc;\n"
                         "        runtime->gate3ChargeNamedHleV1(ctx, \"ps2_syscalls::FlushCache\");\n"
                         "        ps2_syscalls::FlushCache(rdram, ctx, runtime);\n"
                         "        if (ctx->pc == __entryPc) { ctx->pc = getRegU32(ctx, 31); }\n"
                         "    }\n"
                         "    return;\n"));
    // A relocation name that neither table knows is ignored, and the jump is emitted as an
    // ordinary one through the runtime's lookup.
    EXPECT_TRUE(contains(branchText(generator, f, 4), "runtime->lookupFunction(0x300000u);"));
}

TEST_F(RecompilerGenerator, UnclassifiedInstructionWithADelaySlotIsTranslatedThenRunsItsSlot) {
    CodeGenerator generator(symbols, sections);
    generator.setEmitInstructionComments(false);
    Function f = makeFunction("f", kBase, {addiu(v0, zero, 1), addiu(v1, zero, 2)});
    // The flag is forced on a plain ADDIU, so the instruction belongs to none of the branch or
    // jump kinds. It is translated first and the next word then runs as its slot, with the usual
    // setting and clearing of the delay-slot flag.
    f.instructions[0].hasDelaySlot = true;
    EXPECT_EQ(branchText(generator, f, 0),
              "    ctx->pc = 0x100000u;\n"
              "    runtime->gate3CheckpointV1(ctx);\n"
              "    runtime->gate3BeginInstructionV1(ctx);\n"
              "    SET_GPR_S32(ctx, 2, (int32_t)ADD32(GPR_U32(ctx, 0), 1));\n"
              "    ctx->pc = 0x100004u;\n"
              "    ctx->in_delay_slot = true; ctx->branch_pc = 0x100000u;\n"
              "        runtime->gate3BeginInstructionV1(ctx);\n"
              "        SET_GPR_S32(ctx, 3, (int32_t)ADD32(GPR_U32(ctx, 0), 2));\n"
              "        ctx->in_delay_slot = false;\n"
              "    ctx->pc = 0x100008u;\n");
}

// ---- Whole functions ---------------------------------------------------------------------------------------------

constexpr const char* kIncludeBlock =
    "#include \"ps2_runtime_macros.h\"\n#include \"ps2_runtime.h\"\n#include \"ps2_recompiled_functions.h\"\n"
    "#include \"ps2_recompiled_stubs.h\"\n\n#include \"ps2_syscalls.h\"\n#include \"ps2_stubs.h\"\n\n"
    "#ifdef PS2_FUNCTION_LOG_TRACKER\n#include \"ps2_log.h\"\n#endif\n\n";

TEST_F(RecompilerGenerator, EmptyFunctionHasHeaderSignatureAndStartOnly) {
    const CodeGenerator generator(symbols, sections);
    Function f;
    f.name = "nameless";
    f.start = 0x100AB0;
    f.end = 0x100AB0;
    // No symbol covers this address, so the name in the code is Errorfunc_ plus the address; the
    // function's own name appears just in the comment. Even with no instructions, an entry at any
    // address but the start is refused with an exception.
    EXPECT_EQ(generator.generateFunction(f, {}, true),
              std::string(kIncludeBlock) +
                  "// Function: nameless\n"
                  "// Address: 0x100ab0 - 0x100ab0\n"
                  "void Errorfunc_100ab0(uint8_t* rdram, R5900Context* ctx, PS2Runtime *runtime) {\n"
                  "#ifdef PS2_FUNCTION_LOG_TRACKER\n"
                  "    PS_LOG_ENTRY(\"Errorfunc_100ab0\");\n"
                  "#endif\n"
                  "\n"
                  "    if (ctx->pc != 0x100ab0u) { runtime->SignalException(ctx, 4); return; }\n"
                  "\n"
                  "    ctx->pc = 0x100ab0u;\n"
                  "\n"
                  "}\n");
}

TEST_F(RecompilerGenerator, FunctionListsEntriesLabelsCommentsAndItsEnd) {
    symbols = {functionSymbol("loop", 0x100AB0)};
    CodeGenerator generator(symbols, sections);
    // Asks for a resume entry at 0x100AB8, which is the delay slot of the BNE at 0x100AB4. Loop
    // head and slot together are the two cases expected in the dispatch.
    generator.setResumeEntryTargets({{0x100AB0, {0x100AB8}}});
    Function f = makeFunction("loop", 0x100AB0, {addiu(v0, v0, 1), bne(v0, a0, -2), nop(), addiu(v1, zero, 7)});
    f.instructions[0].disassembly = "addiu       $v0, $v0, 0x1";
    // Marking the ADDIU as an MMIO access adds a note with the address to its line and leaves the
    // statement itself as it would be without the mark.
    f.instructions[3].isMmio = true;
    f.instructions[3].mmioAddress = 0x1000F000;
    const std::string text = generator.generateFunction(f, f.instructions, false);
    // Searching backward from position 0 can match only at the very beginning, so this tests that
    // the text starts with the header and has no include block in front.
    EXPECT_EQ(text.rfind("// Function: loop\n// Address: 0x100ab0 - 0x100ac0\nvoid loop(", 0), 0u) << text;
    EXPECT_TRUE(contains(text,
                         "    switch (ctx->pc) {\n"
                         "        case 0x100ab0u: goto label_100ab0;\n"
                         "        case 0x100ab8u: goto label_100ab8;\n"
                         "        default: break;\n"
                         "    }\n"
                         "    if (ctx->pc != 0x100ab0u) { runtime->SignalException(ctx, 4); return; }\n"
                         "\n"
                         "    ctx->pc = 0x100ab0u;\n"
                         "\n"
                         "label_100ab0:\n"
                         "    // 0x100ab0: 0x24420001  addiu       $v0, $v0, 0x1\n"
                         "    ctx->pc = 0x100ab0u;\n"
                         "    runtime->gate3CheckpointV1(ctx);\n"
                         "    runtime->gate3BeginInstructionV1(ctx);\n"
                         "    SET_GPR_S32(ctx, 2, (int32_t)ADD32(GPR_U32(ctx, 2), 1));\n"))
        << text;
    // The label of the slot stands before the branch it belongs to, and the test behind it
    // separates an entry at the slot from the normal way in. The address is in upper-case hex here
    // and in lower case in the dispatch.
    EXPECT_TRUE(contains(text, "label_100ab8:\n    if (ctx->pc == 0x100AB8u) {\n")) << text;
    // After the last instruction ctx->pc is set to the exclusive end, 0x100ac0, so the runtime
    // knows where to continue when control runs past the function.
    EXPECT_TRUE(contains(text, "    SET_GPR_S32(ctx, 3, (int32_t)ADD32(GPR_U32(ctx, 0), 7)); // MMIO: 0x1000f000\n"
                               "    ctx->pc = 0x100ac0u;\n}\n"))
        << text;

    generator.setEmitInstructionComments(false);
    EXPECT_FALSE(contains(generator.generateFunction(f, f.instructions, false), "    // 0x"));
}

TEST_F(RecompilerGenerator, FunctionWithoutLabelsHasNoDispatchAndEndsAfterItsReturn) {
    symbols = {functionSymbol("leaf", kBase)};
    CodeGenerator generator(symbols, sections);
    generator.setEmitInstructionComments(false);
    const Function f = makeFunction("leaf", kBase, {jr(ra), nop()});
    const std::string text = generator.generateFunction(f, f.instructions, false);
    EXPECT_FALSE(contains(text, "switch (ctx->pc)"));
    // The assignment after the block is emitted even though the return makes it unreachable.
    EXPECT_TRUE(contains(text, "        return;\n    }\n    ctx->pc = 0x100008u;\n}\n")) << text;
}

TEST_F(RecompilerGenerator, MissingDelaySlotIsReportedAndRaised) {
    const CodeGenerator generator(symbols, sections);
    // The JR is the last word, so there is no instruction left to run as its delay slot.
    const Function f = makeFunction("broken", kBase, {addiu(v0, zero, 1), jr(ra)});
    std::ostringstream captured;
    // std::cerr is redirected into a local stream to read the report. The old buffer has to be put
    // back before that stream is destroyed, or std::cerr would keep a dangling pointer. The
    // exception is caught in between, so the line that restores it is reached.
    std::streambuf* previous = std::cerr.rdbuf(captured.rdbuf());
    std::string message;
    try {
        generator.generateFunction(f, f.instructions, false);
    } catch (const std::runtime_error& error) {
        message = error.what();
    }
    std::cerr.rdbuf(previous);
    EXPECT_EQ(message, "Gate-3 accounting requires a decoded delay slot");
    // The report names the JR at word 1, the instruction whose slot is missing, with its raw word
    // printed unpadded. The same message is written to the stream and carried by the exception.
    EXPECT_EQ(captured.str(),
              "Error in CodeGenerator::generateFunction while translating instruction\n"
              "  Function: broken\n"
              "  Start: 0x100000\n"
              "  Instruction address: 0x100004\n"
              "  Raw: 0x3e00008\n"
              "  What: Gate-3 accounting requires a decoded delay slot\n");
}

}  // namespace

// ---- Functions in pieces -----------------------------------------------------------------------------------------

// Cut into pieces of two instructions, a loop's backward branch hands control to the piece of its target; no piece
// starts at a delay slot; the function is the loop over its pieces; the fast mode's handover target is a case of
// its piece's dispatch only when handed over, and an entry alike for a runtime that preempts.
TEST_F(RecompilerGenerator, FunctionsCutIntoPiecesHandControlOnBetweenThem) {
    // The BNE at word 3 with -3 goes back to word 1. The cut into twos gives five pieces: words 0
    // and 1, word 2, words 3 and 4, word 5, and words 6 and 7. The branch opens a new piece so
    // that its slot stays with it.
    const std::vector<uint32_t> words = {addiu(v0, zero, 0), addiu(v0, v0, 1), addiu(v1, v1, 1), bne(a0, v0, -3),
                                         nop(),              addiu(v1, v1, 2), jr(ra),           nop()};
    const Function f = makeFunction("f", kBase, words);
    symbols = {functionSymbol("f", kBase, 0x20)};
    for (const auto mode : {eegen::EmissionMode::Exact, eegen::EmissionMode::Fast}) {
        CodeGenerator generator(symbols, sections);
        generator.setEmissionMode(mode);
        // Without a piece size the function stays whole, however long it is.
        EXPECT_FALSE(contains(generator.generateFunction(f, f.instructions, false), "__piece"));
        generator.setPieceInstructions(2);
        const std::string text = generator.generateFunction(f, f.instructions, false);
        SCOPED_TRACE(text);
        EXPECT_TRUE(contains(text, "[[gnu::noinline]] static void f__piece1(uint8_t* rdram, R5900Context* ctx, "
                                   "PS2Runtime *runtime, bool& onward) {\n"));
        EXPECT_TRUE(contains(text, "void f(uint8_t* rdram, R5900Context* ctx, PS2Runtime *runtime) {\n"));
        // The subtraction is unsigned, so an address below 0x100018 wraps to a large number and
        // fails the same comparison that rejects one past the end.
        EXPECT_TRUE(contains(text, "    bool onward = false;\n    do {\n        if (ctx->pc - 0x100018u < 0x8u) "
                                   "f__piece4(rdram, ctx, runtime, onward);\n        else\n"));
        // The first piece has no range test and receives every address the others did not take.
        // Its own check of ctx->pc then deals with one that lies outside the function.
        EXPECT_TRUE(contains(text, "        f__piece0(rdram, ctx, runtime, onward);\n    } while (onward);\n}\n"));
        // 0x100010 is the BNE's delay slot. A piece starting there would run the slot apart from
        // its branch.
        EXPECT_FALSE(contains(text, "ctx->pc - 0x100010u"));
        // The flag is saved and cleared on entry to each piece. A piece that returns without
        // setting it again ends the loop, so a real return leaves the function instead of being
        // run through another piece.
        EXPECT_TRUE(contains(text, "    const bool handedOver = onward;\n    onward = false;\n"));
        if (mode == eegen::EmissionMode::Exact) {
            // The goto of an uncut function becomes a handover: ctx->pc names the loop head and
            // the flag asks for another round. A preemption returns before the flag is set, so
            // control goes back to the runtime with the same address.
            EXPECT_TRUE(contains(text, "            ctx->pc = 0x100004u;\n            if (runtime->shouldPreempt"
                                       "GuestExecution()) {\n                return;\n            }\n"
                                       "            onward = true; return;\n"));
            // 0x10000c starts the third piece but is no entry of the function. It is accepted when
            // another piece hands over, and an entry there from outside raises the exception as it
            // would in the uncut function.
            EXPECT_TRUE(contains(text, "    if (!handedOver || ctx->pc != 0x10000cu) { runtime->SignalException"));
        } else {
            // For a runtime that never preempts, the loop head is reachable only by the handover.
            // Any other arrival falls through to the default, which reports the missing entry.
            EXPECT_TRUE(contains(text, "#else\n            case 1u: if (handedOver) goto label_100004; "
                                       "[[fallthrough]];\n#endif\n"));
            // The branch begins its piece, which has changed no local.
            EXPECT_TRUE(contains(text, "        ctx->pc = 0x100004u; onward = true; return;\n"));
            // Running on into the next piece stores the locals that may differ from the context.
            EXPECT_TRUE(contains(text, "    ctx->pc = 0x100008u; PS2_GPR_STORE(2) PS2_GPR_STORE(3) onward = true; "
                                       "return;\n}\n"));
            // The fast mode guards the piece's start by the same rule as the exact mode.
            EXPECT_TRUE(contains(text, "    if (!handedOver || ctx->pc != 0x10000cu) {\n"));
        }
    }
}
