// Every selecting value of every translator group gives either a translation or the group's exact comment.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "eegen/code_generator.h"
#include "instruction_words.h"
#include "mips/facts.h"

namespace {

using translators_test::fromWord;

bool needs(const eegen::Instruction& instruction, orvane::mips::Need need) {
    return orvane::mips::factsOf(instruction.raw).hasNeed(need);
}

// Builds instruction words for a table of groups, translates each word and compares the text with
// what the table expects. A group varies one selecting field over its whole range and lists the
// values that must give its comment; the others must give a translation. Two further tests walk
// the same table to compare the generator's answers about standard math and vector units with the
// text it emits, and a last one covers reads of the COP0 registers. The table has to change
// together with the translators.
uint32_t word(uint32_t op, uint32_t rs, uint32_t rt, uint32_t rd, uint32_t sa, uint32_t fn) {
    // The fields are not masked, so a value too wide for its field would spill into the next one.
    // For example, word(28, 5, 6, 4, 0, 8) gives 0x70A62008.
    return (op << 26) | (rs << 21) | (rt << 16) | (rd << 11) | (sa << 6) | fn;
}

// One group: the word for each selecting value, the values outside the table, and the comment they give.
struct Group {
    const char* name;
    // Selecting values run from 0 to count - 1. VU0 special 1 stops at 60 because function fields
    // 60 to 63 (0x3C | (v & 3)) lead to special 2.
    uint32_t count;
    std::function<uint32_t(uint32_t)> wordFor;
    // A value listed here must give the comment and nothing else; one missing from the list must
    // give a translation, so both a new and a lost translation show up.
    std::set<uint32_t> unhandled;
    const char* comment;  // fmt template taking the selecting value
    // The default lets a table row leave this out. Only the first test skips these values; the
    // walks over the whole table below include them.
    std::set<uint32_t> dispatched = {};  // values handed to another group, covered there
};

// Both ends are included: range(5, 7) gives 5, 6 and 7. A `last` of 0xFFFFFFFF would never end the
// loop, as `v` wraps to 0.
std::set<uint32_t> range(uint32_t first, uint32_t last) {
    std::set<uint32_t> values;
    for (uint32_t v = first; v <= last; ++v) {
        values.insert(v);
    }
    return values;
}

// Union of two sets; a value in both counts once. The left set is taken by value, so the caller's
// own set stays unchanged.
std::set<uint32_t> operator+(std::set<uint32_t> a, const std::set<uint32_t>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// The complement within 0 to count - 1, for groups with few translated values: allBut(64, {32})
// leaves 63.
std::set<uint32_t> allBut(uint32_t count, const std::set<uint32_t>& handled) {
    std::set<uint32_t> values;
    for (uint32_t v = 0; v < count; ++v) {
        if (handled.count(v) == 0) {
            values.insert(v);
        }
    }
    return values;
}

// Opcode 28 shows how rows connect: the primary row hands it to MMI, and MMI hands its function 8
// to MMI0, which varies the sa field. VU0 special 2 splits its value over two fields: 43 puts 10
// in sa and 0x3F in the function field.
std::vector<Group> groups() {
    return {
        {"primary opcode", 64, [](uint32_t v) { return word(v, 4, 5, 3, 2, 1); },
         {19, 29, 50, 52, 53, 58, 59, 60, 61}, "// Unhandled opcode: 0x{:X}", {0, 1, 16, 17, 18, 28}},
        {"SPECIAL", 64, [](uint32_t v) { return word(0, 4, 5, 3, 2, v); },
         {1, 5, 14, 21, 28, 29, 30, 31, 53, 55, 57, 61}, "// Unhandled SPECIAL instruction: 0x{:X}"},
        {"REGIMM", 32, [](uint32_t v) { return word(1, 4, v, 0, 0, 8); },
         range(4, 7) + std::set<uint32_t>{13, 15} + range(20, 23) + range(26, 31),
         "// Unhandled REGIMM instruction: 0x{:X}"},
        {"COP0 format", 32, [](uint32_t v) { return word(16, v, 2, 12, 0, 24); }, allBut(32, {0, 4, 8, 16}),
         "// Unhandled COP0 instruction format: 0x{:X}"},
        {"COP0 operation", 64, [](uint32_t v) { return word(16, 16, 0, 0, 0, v); },
         allBut(64, {1, 2, 6, 8, 24, 56, 57}), "// Unhandled COP0 CO-OP: 0x{:X}"},
        {"MTC0", 32, [](uint32_t v) { return word(16, 4, 2, v, 0, 0); },
         std::set<uint32_t>{7, 26, 27, 31} + range(17, 22), "// Unimplemented MTC0 to COP0 {}"},
        {"FPU format S", 64, [](uint32_t v) { return word(17, 16, 2, 3, 4, v); },
         range(8, 11) + range(16, 21) + std::set<uint32_t>{23, 27} + range(32, 35) + range(37, 39) + range(42, 47),
         "// Unhandled FPU.S instruction: function 0x{:X}"},
        {"FPU format W", 64, [](uint32_t v) { return word(17, 20, 2, 3, 4, v); }, allBut(64, {32}),
         "// Unhandled FPU.W instruction: function 0x{:X}"},
        {"MMI", 64, [](uint32_t v) { return word(28, 5, 6, 4, 0, v); },
         range(5, 7) + range(10, 15) + range(20, 23) + range(28, 31) + range(34, 39) + range(42, 47) +
             std::set<uint32_t>{50, 51, 53, 56, 57, 58, 59, 61},
         "// Unhandled MMI instruction: function 0x{:X}", {8, 9, 40, 41, 48, 49}},
        {"MMI0", 32, [](uint32_t v) { return word(28, 5, 6, 4, v, 8); }, range(11, 15) + range(28, 29),
         "// Unhandled MMI0 instruction: function 0x{:X}"},
        {"MMI1", 32, [](uint32_t v) { return word(28, 5, 6, 4, v, 40); },
         std::set<uint32_t>{0, 8, 9, 19, 23} + range(11, 15) + range(28, 31),
         "// Unhandled MMI1 instruction: function 0x{:X}"},
        // 16 and 17 carry PMADDH and PHMADH, 20 and 21 PMSUBH and PHMSBH; 24 and 25 are reserved encodings.
        {"MMI2", 32, [](uint32_t v) { return word(28, 5, 6, 4, v, 9); },
         std::set<uint32_t>{1, 11, 15, 22, 23, 24, 25} + range(5, 7), "// Unhandled MMI2 instruction: function 0x{:X}"},
        {"MMI3", 32, [](uint32_t v) { return word(28, 5, 6, 4, v, 41); },
         std::set<uint32_t>{1, 2, 11, 28, 29, 31} + range(4, 7) + range(15, 17) + range(20, 25),
         "// Unhandled MMI3 instruction: function 0x{:X}"},
        {"PMFHL", 32, [](uint32_t v) { return word(28, 0, 0, 4, v, 48); }, range(5, 31),
         "// Unhandled PMFHL instruction: function 0x{:X}"},
        {"PMTHL", 32, [](uint32_t v) { return word(28, 5, 0, 0, v, 49); }, range(1, 31),
         "// Unhandled PMTHL instruction: function 0x{:X}"},
        {"COP2 format", 16, [](uint32_t v) { return word(18, v, 4, 2, 0, 0); },
         std::set<uint32_t>{0, 3, 4, 7} + range(9, 15), "// Unhandled COP2 format: 0x{:X}"},
        {"VU0 special 1", 60, [](uint32_t v) { return word(18, 0x1F, 2, 1, 3, v); }, {51, 54, 55, 58, 59},
         "// Unhandled VU0 Special1 function: 0x{:X}"},
        {"VU0 special 2", 128, [](uint32_t v) { return word(18, 0x1F, 2, 1, v >> 2, 0x3C | (v & 3)); },
         std::set<uint32_t>{43, 50, 51} + range(68, 127), "// Unhandled VU0 Special2 function: 0x{:X}"},
    };
}

TEST(TranslatorsCoverage, EverySelectingValueIsTranslatedOrNamedUnhandled) {
    // Both lists are empty, and they are declared first so that they outlive the generator.
    const std::vector<eegen::Symbol> symbols;
    const std::vector<eegen::Section> sections;
    const eegen::CodeGenerator generator(symbols, sections);
    for (const Group& group : groups()) {
        for (uint32_t value = 0; value < group.count; ++value) {
            if (group.dispatched.count(value) != 0) {
                continue;
            }
            const std::string text = generator.translateInstruction(fromWord(group.wordFor(value)));
            SCOPED_TRACE(fmt::format("{} {}: {}", group.name, value, text));
            if (group.unhandled.count(value) != 0) {
                // The template comes from the table at run time, so fmt::runtime is needed to get
                // past the compile-time format check. Primary opcode 29, for example, must give
                // exactly "// Unhandled opcode: 0x1D".
                EXPECT_EQ(text, fmt::format(fmt::runtime(group.comment), value));
            } else {
                EXPECT_FALSE(text.empty());
                // The search covers the whole text, so a translation may not carry such a comment
                // even after other statements.
                EXPECT_EQ(text.find("// Unhandled"), std::string::npos);
                EXPECT_EQ(text.find("// Unimplemented"), std::string::npos);
            }
        }
    }
}

// A source spares the runtime <cmath> unless it holds a statement that names the standard library's math itself; the
// generator's answer must agree with every statement's text.
TEST(TranslatorsCoverage, StandardMathIsNamedExactlyWhereTheGeneratorSaysSo) {
    const std::vector<eegen::Symbol> symbols;
    const std::vector<eegen::Section> sections;
    const eegen::CodeGenerator generator(symbols, sections);
    // A C math function called by its own name, or anything of namespace std but std::memcpy (<cstring>).
    const std::regex kStandardMath(R"((^|[^\w:])(sqrt|fabs|floor|ceil|trunc|round|nearbyint|fmax|fmin)f?\(|std::(?!memcpy))");
    size_t naming = 0;
    for (const Group& group : groups()) {
        for (uint32_t value = 0; value < group.count; ++value) {
            const eegen::Instruction instruction = fromWord(group.wordFor(value));
            const std::string text = generator.translateInstruction(instruction);
            SCOPED_TRACE(fmt::format("{} {}: {}", group.name, value, text));
            const bool names = std::regex_search(text, kStandardMath);
            EXPECT_EQ(needs(instruction, orvane::mips::kStandardMath), names);
            naming += names ? 1 : 0;
        }
    }
    EXPECT_EQ(naming, 3u);  // RSQRT.S, MAX.S and MIN.S
}

// A source spares the runtime the intrinsics unless it holds a statement of 128-bit values or the vector units: every
// statement that names them must come from an instruction the generator says needs them.
TEST(TranslatorsCoverage, VectorUnitsAreNamedOnlyWhereTheGeneratorSaysSo) {
    const std::vector<eegen::Symbol> symbols;
    const std::vector<eegen::Section> sections;
    const eegen::CodeGenerator generator(symbols, sections);
    const std::regex kVectorNames(R"(_mm_|_MM_|__m128|GPR_VEC|READ128|WRITE128|vu0_|\bPS2_|\bps2_|\bPs2|\bps2Vu)");
    for (const Group& group : groups()) {
        for (uint32_t value = 0; value < group.count; ++value) {
            const eegen::Instruction instruction = fromWord(group.wordFor(value));
            const std::string text = generator.translateInstruction(instruction);
            SCOPED_TRACE(fmt::format("{} {}: {}", group.name, value, text));
            if (std::regex_search(text, kVectorNames)) {
                EXPECT_TRUE(needs(instruction, orvane::mips::kVectors));
            }
        }
    }
    for (const uint32_t word : {0x0000000Au, 0x0000000Bu, 0x78000000u, 0x7C000000u}) {  // MOVZ, MOVN, LQ, SQ
        EXPECT_TRUE(needs(fromWord(word), orvane::mips::kVectors)) << std::hex << word;
    }
}

// The fast mode stores the registers before a statement that calls the runtime, and only on the way into the call of
// a conditional trap: the generator's answer must be what every statement does, memory-mapped accesses included.
TEST(TranslatorsCoverage, RuntimeCallsAreWhereTheGeneratorSaysSo) {
    const std::vector<eegen::Symbol> symbols;
    const std::vector<eegen::Section> sections;
    const eegen::CodeGenerator generator(symbols, sections);
    const std::regex kGuardedCall(R"(^if \([^{}]*\) \{ runtime->[^{}]*\); \}$)");
    for (const Group& group : groups()) {
        for (uint32_t value = 0; value < group.count; ++value) {
            for (bool mmio : {false, true}) {
                // Every word must agree; these also clear rs (NEG) and rt (ADDI to $zero, which does nothing).
                const uint32_t base = group.wordFor(value);
                for (uint32_t word : {base, base & ~0x03E00000u, base & ~0x001F0000u, base | 0x001FF800u}) {
                    const eegen::Instruction instruction = fromWord(word, 0x00100000u, mmio);
                    const std::string text = generator.translateInstruction(instruction);
                    SCOPED_TRACE(fmt::format("{} {} mmio {}: {}", group.name, value, mmio, text));
                    const eegen::RuntimeUse use = generator.runtimeUse(instruction);
                    EXPECT_EQ(use != eegen::RuntimeUse::none, text.find("runtime->") != std::string::npos);
                    EXPECT_EQ(use == eegen::RuntimeUse::guarded, std::regex_search(text, kGuardedCall));
                    if (use == eegen::RuntimeUse::guarded) {
                        const eegen::GuardedStatement parts = generator.translateGuardedService(instruction);
                        EXPECT_TRUE(parts.guard.starts_with("if (") && parts.guard.ends_with("{")) << parts.guard;
                        EXPECT_EQ(parts.guard + parts.call, text);
                    }
                }
            }
        }
    }
}

// The exact mode names the registers in the context (GPR_U32(ctx, n)) and the fast mode the function's locals
// (LOCAL_U32(n)): a statement naming the other mode's accessors would read or write the wrong copy of a register.
// Apart from that spelling the two modes' statements are the same.
TEST(TranslatorsCoverage, EachModeSpellsTheRegistersItsOwnWay) {
    const std::vector<eegen::Symbol> symbols;
    const std::vector<eegen::Section> sections;
    const eegen::CodeGenerator exact(symbols, sections);
    eegen::CodeGenerator fast(symbols, sections);
    fast.setEmissionMode(eegen::EmissionMode::Fast);
    const std::regex kContextAccessor(R"(\bGPR_(U32|S32|U64|S64|VEC)\(ctx,)");
    const std::regex kLocalAccessor(R"(\bLOCAL_(U32|S32|U64|S64|VEC)\()");
    // A text with every accessor in one spelling: the fast mode's names made the context's, no space after "ctx,".
    const std::regex kLocalRead(R"(\bLOCAL_(\w+)\((\d+)\))");
    const std::regex kLocalWrite(R"(\bSET_LOCAL_(\w+)\((\d+), )");
    const std::regex kSpacedContext(R"(GPR_(\w+)\(ctx, )");
    const auto oneSpelling = [&](std::string text) {
        text = std::regex_replace(text, kLocalRead, "GPR_$1(ctx,$2)");
        text = std::regex_replace(text, kLocalWrite, "SET_GPR_$1(ctx,$2, ");
        return std::regex_replace(text, kSpacedContext, "GPR_$1(ctx,");
    };
    for (const Group& group : groups()) {
        for (uint32_t value = 0; value < group.count; ++value) {
            for (bool mmio : {false, true}) {
                // The words with rd cleared too: a multiply into $zero drops its register write.
                const uint32_t base = group.wordFor(value);
                for (uint32_t word : {base, base & ~0x0000F800u}) {
                    const eegen::Instruction instruction = fromWord(word, 0x00100000u, mmio);
                    const std::string exactText = exact.translateInstruction(instruction);
                    const std::string fastText = fast.translateInstruction(instruction);
                    SCOPED_TRACE(fmt::format("{} {} mmio {}: {} | {}", group.name, value, mmio, exactText, fastText));
                    EXPECT_FALSE(std::regex_search(exactText, kLocalAccessor));
                    EXPECT_FALSE(std::regex_search(fastText, kContextAccessor));
                    EXPECT_EQ(oneSpelling(fastText), oneSpelling(exactText));
                }
            }
        }
    }
}

// MFC0 of a register that is not kept writes 0 and names the register.
TEST(TranslatorsCoverage, Mfc0OfEveryRegister) {
    const std::vector<eegen::Symbol> symbols;
    const std::vector<eegen::Section> sections;
    const eegen::CodeGenerator generator(symbols, sections);
    // The same registers as in the MTC0 row of the table; the two sets have to stay in step.
    const std::set<uint32_t> unmapped = std::set<uint32_t>{7, 26, 27, 31} + range(17, 22);
    for (uint32_t reg = 0; reg < 32; ++reg) {
        // An rs field of 0 selects the read; rt 2 is the general register written, and rd carries
        // the COP0 register number.
        const std::string text = generator.translateInstruction(fromWord(word(16, 0, 2, reg, 0, 0)));
        if (unmapped.count(reg) != 0) {
            EXPECT_EQ(text, fmt::format("SET_GPR_S32(ctx, 2, 0);  // Unimplemented COP0 register {}", reg));
        } else {
            // rfind with position 0 can match only at the start, which makes this a prefix test;
            // the field name after cop0_ is left open.
            EXPECT_EQ(text.rfind("SET_GPR_S32(ctx, 2, (int32_t)ctx->cop0_", 0), 0u) << text;
        }
    }
}

}  // namespace
