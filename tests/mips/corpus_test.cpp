// Checks every line of the reference corpus against the instruction table's view of the same word.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "mips/r5900.h"

namespace {

// Rebuilds reference lines from the two hexadecimal words they begin with and compares the result
// with the stored text as a whole. Only a line that differs is split into columns, and it is filed
// under its id plus the names of the differing columns. One cause that touches many lines
// therefore gives one class with a count and a first example, and the test fails once at the end
// with that summary.
constexpr const char* kCorpusPath = ORVANE_TEST_DATA_DIR "/r5900-corpus.tsv";
constexpr std::size_t kReportedClasses = 25;

// Keeps empty fields, so a column's index matches the header: "a\t\tb" gives "a", "" and "b", and
// a trailing tab gives a last empty field.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t const tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

uint32_t parseHex(std::string_view text) {
    uint32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return value;
}

// A class of mismatches: the expected id and the columns that differ.
struct MismatchClass {
    std::size_t count = 0;
    std::size_t firstLine = 0;
    std::string expected;
    std::string actual;
};

TEST(MipsCorpus, EveryLineAgreesWithTheReference) {
    std::ifstream corpus(kCorpusPath);
    ASSERT_TRUE(corpus) << "cannot open " << kCorpusPath;
    std::string line;
    ASSERT_TRUE(std::getline(corpus, line));
    EXPECT_EQ(line, orvane::mips::corpusHeader());
    std::vector<std::string> const header = splitTabs(line);

    std::map<std::string, MismatchClass> mismatches;
    std::size_t lines = 0;
    std::size_t failures = 0;
    for (std::size_t number = 2; std::getline(corpus, line); ++number) {
        if (line.empty()) continue;
        ++lines;
        // The fixed substr calls below rely on this shape: digits at 0 to 7 and 9 to 16, a tab
        // after each group.
        ASSERT_TRUE(line.size() > 18 && line[8] == '\t' && line[17] == '\t') << "malformed corpus line " << number;
        std::string_view const view = line;
        std::string const actualLine = orvane::mips::corpusLine(parseHex(view.substr(0, 8)), parseHex(view.substr(9, 8)));
        if (actualLine == line) continue;
        ++failures;
        std::vector<std::string> const expected = splitTabs(line);
        std::vector<std::string> const actual = splitTabs(actualLine);
        // Columns 0 and 1 are the inputs, so the key starts at the id in column 2. A column absent
        // from the actual line counts as differing.
        std::string key = expected.size() > 2 ? expected[2] : "?";
        for (std::size_t column = 2; column < expected.size(); ++column)
            if (column >= actual.size() || actual[column] != expected[column])
                key += " " + (column < header.size() ? header[column] : std::to_string(column));
        MismatchClass& entry = mismatches[key];
        if (entry.count++ == 0) {
            entry.firstLine = number;
            entry.expected = line;
            entry.actual = actualLine;
        }
    }
    EXPECT_GT(lines, 0u);
    if (failures == 0) return;

    std::ostringstream report;
    report << failures << " of " << lines << " lines differ, in " << mismatches.size() << " classes (id, columns):\n";
    std::size_t shown = 0;
    for (const auto& [key, entry] : mismatches) {
        if (shown++ == kReportedClasses) break;
        report << "  " << key << ": " << entry.count << " lines, first at line " << entry.firstLine << "\n"
               << "    expected: " << entry.expected << "\n"
               << "    actual:   " << entry.actual << "\n";
    }
    ADD_FAILURE() << report.str();
}

}  // namespace
