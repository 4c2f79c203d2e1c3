// Every golden word translates to exactly its recorded statement text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eegen/code_generator.h"
#include "word_lines.h"

namespace {

// Each parameter names a text file of instruction words paired with expected output; one
// generator, built without symbols or sections, translates them in turn for exact comparison.
class TranslatorsGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(TranslatorsGolden, EveryWordGivesItsRecordedText) {
    const std::vector<eegen::Symbol> symbols;
    const std::vector<eegen::Section> sections;
    const eegen::CodeGenerator generator(symbols, sections);
    const std::string path = std::string(ORVANE_TEST_SOURCE_DIR) + "/translators/golden/" + GetParam() + ".txt";
    const std::vector<translators_test::WordLine> lines = translators_test::readWordLines(path);
    // Without this, an empty list would skip the loop and pass having compared nothing.
    ASSERT_FALSE(lines.empty());
    for (const translators_test::WordLine& line : lines) {
        // A mismatch doesn't stop the loop, so one run reports every differing word.
        EXPECT_EQ(generator.translateInstruction(line.instruction()), line.expected) << line.word;
    }
}

// "vu" reads translators/golden/vu.txt.
INSTANTIATE_TEST_SUITE_P(Translators, TranslatorsGolden, ::testing::Values("integer", "cop0_fpu", "mmi", "vu"));

}  // namespace
