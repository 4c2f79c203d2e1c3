// The launcher's reading of the importer's output: line cutting, progress lines, result lines, the check's answer.
#include <gtest/gtest.h>

#include "launcher/importer_protocol.h"
#include "orvane/line_buffer.h"

namespace orvane {
namespace {

// Checks the path from the importer's raw output to the values the launcher uses. LineBuffer joins
// the pieces of output and hands out whole lines; the progress and result parsers each take one
// such line, while reportsInstalled searches a whole block of text. The buffer carries an
// unfinished line from one feed to the next, so the order of calls matters, and finish hands out
// the remainder once and then nothing. Each test starts from literal text, so a failure points at
// one stage.
TEST(LauncherLineBuffer, HandsOutEachLineOnceItsLineFeedArrives) {
  LineBuffer buffer;
  EXPECT_TRUE(buffer.feed("progress 5 1").isEmpty());
  EXPECT_EQ(buffer.feed("0 A\nprogress 6 10 B\nresu"), QStringList({"progress 5 10 A", "progress 6 10 B"}));
  EXPECT_EQ(buffer.feed("lt 0 ok\n\n"), QStringList({"result 0 ok", ""}));
  EXPECT_TRUE(buffer.feed("no line feed yet").isEmpty());
  EXPECT_EQ(buffer.finish(), QStringLiteral("no line feed yet"));
  EXPECT_EQ(buffer.finish(), std::nullopt);
}

// The bytes must be decoded only once the line is complete. "É" is C3 89 in UTF-8, and here the
// first read ends after C3; decoding each read by itself would turn both halves into replacement
// characters.
TEST(LauncherLineBuffer, KeepsACharacterSplitAcrossReadsWhole) {
  LineBuffer buffer;
  const QByteArray line = QStringLiteral("progress 1 2 D\u00C9MO.BIN\n").toUtf8();
  const qsizetype split = line.indexOf('\xC3') + 1;  // between the two bytes of "É"
  EXPECT_TRUE(buffer.feed(line.left(split)).isEmpty());
  EXPECT_EQ(buffer.feed(line.mid(split)), QStringList({QStringLiteral("progress 1 2 D\u00C9MO.BIN")}));
}

TEST(LauncherLineBuffer, ReplacesInvalidUtf8) {
  LineBuffer buffer;
  // The literal is in two parts because a hex escape takes every hex digit that follows, and "b"
  // is one.
  EXPECT_EQ(buffer.feed("a\xFF" "b\n"), QStringList({QStringLiteral("a\uFFFDb")}));
}

// A line that does not fit is dropped whole, however it arrives; the lines around it come through, and one of
// the largest length still fits.
TEST(LauncherLineBuffer, DropsALineLongerThanAMegabyte) {
  // The limit counts the bytes of the line without its line feed: exactly kMaxLineBytes passes and
  // one byte more is dropped.
  const QByteArray longest(LineBuffer::kMaxLineBytes, 'x');
  const QByteArray tooLong = longest + "y";
  // The last size is kMaxLineBytes + 2: its first read holds "before" with its line feed and all
  // but 6 bytes of the long line, and the second brings those 6 together with the lines after it.
  // The smaller sizes spread the long line over many reads.
  for (const qsizetype piece : {qsizetype{1000}, qsizetype{65536}, tooLong.size() + 1}) {
    SCOPED_TRACE(piece);
    const QByteArray output = "before\n" + tooLong + "\nafter\n" + longest + "\nlast";
    LineBuffer buffer;
    QStringList lines;
    for (qsizetype at = 0; at < output.size(); at += piece) lines += buffer.feed(output.mid(at, piece));
    // An assertion, since the checks below index into the list.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("before"));
    EXPECT_EQ(lines[1], QStringLiteral("after"));
    EXPECT_EQ(lines[2].size(), longest.size());
    // The text after the last line feed comes out of finish alone, and it is intact although a
    // line was dropped earlier.
    EXPECT_EQ(buffer.finish(), QStringLiteral("last"));
  }
}

// When used is false the line must be rejected, and fraction and name are not looked at.
struct ProgressCase {
  const char* line;
  bool used;
  double fraction;
  const char* name;
};

// Test names and failure messages show the line rather than the case's bytes.
void PrintTo(const ProgressCase& progress, std::ostream* out) { *out << '"' << progress.line << '"'; }

class LauncherProgressLine : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(LauncherProgressLine, IsReadAsTheProtocolSays) {
  const ProgressCase& c = GetParam();
  const auto progress = parseProgressLine(QString::fromUtf8(c.line));
  // Stops the test on a mismatch, so the value is read below only when there is one.
  ASSERT_EQ(progress.has_value(), c.used) << c.line;
  if (!c.used) return;
  EXPECT_DOUBLE_EQ(progress->fraction, c.fraction);
  EXPECT_EQ(progress->name, QString::fromUtf8(c.name));
}

// Fields are cut at single blanks, and the name is everything after the third one, kept as it is:
// "a  b " keeps both inner blanks and the last one. The fraction is the first number divided by
// the second, as in 1 / 4 = 0.25. The total must be above zero and both numbers finite, and so
// must the quotient: 1e308 / 1e-10 would be 1e318, beyond the range of a double.
INSTANTIATE_TEST_SUITE_P(
    Launcher, LauncherProgressLine,
    ::testing::Values(ProgressCase{"progress 5 10 SYSTEM.CNF", true, 0.5, "SYSTEM.CNF"},
                      ProgressCase{"progress 5 10 ", true, 0.5, ""},        // empty name keeps the current file
                      ProgressCase{"progress 5 10", true, 0.5, ""},         // three fields are enough
                      ProgressCase{"progress 1 4 DATA/MY FILE.BIN", true, 0.25, "DATA/MY FILE.BIN"},
                      ProgressCase{"progress 1 4 a  b ", true, 0.25, "a  b "},
                      ProgressCase{"progress 10 10 X", true, 1.0, "X"},
                      ProgressCase{"progress 1.5e3 3e3 X", true, 0.5, "X"},
                      ProgressCase{"progress 5 0 X", false, 0, ""},         // zero total
                      ProgressCase{"progress 5 -10 X", false, 0, ""},
                      ProgressCase{"progress 1e308 1e-10 X", false, 0, ""},  // the quotient overflows
                      ProgressCase{"progress  5 10 X", false, 0, ""},       // two blanks: empty second field
                      ProgressCase{"progress 5", false, 0, ""},
                      ProgressCase{"progress five 10 X", false, 0, ""},
                      ProgressCase{"progress 5 10x X", false, 0, ""},
                      ProgressCase{"progress nan 10 X", false, 0, ""},
                      ProgressCase{"progress 5 inf X", false, 0, ""},
                      ProgressCase{"progress", false, 0, ""},
                      ProgressCase{"Progress 5 10 X", false, 0, ""},
                      ProgressCase{"result 0 done", false, 0, ""}));

struct ResultCase {
  const char* line;
  qint64 code;
  const char* text;
};

// GoogleTest finds this function through the type's namespace, so it has to stay beside
// ResultCase.
void PrintTo(const ResultCase& result, std::ostream* out) { *out << '"' << result.line << '"'; }

class LauncherResultLine : public ::testing::TestWithParam<ResultCase> {};

// Parsing has no failure value: even an empty line gives a result, with -1 for a code that cannot
// be read and a stock sentence where the text field is missing.
TEST_P(LauncherResultLine, GivesCodeAndText) {
  const ResultCase& c = GetParam();
  const ImportResult result = parseResultLine(QString::fromUtf8(c.line));
  EXPECT_EQ(result.code, c.code) << c.line;
  EXPECT_EQ(result.text, QString::fromUtf8(c.text)) << c.line;
}

// Code and text are judged separately. "result 0" has no text field and gets the stock sentence
// but keeps code 0, while "result 5 " has an empty one and stays empty. A code must be a whole
// signed 64-bit number: "+7" is 7, but "1x", "+-2" and a number of twenty nines become -1, with
// the text after them kept.
INSTANTIATE_TEST_SUITE_P(
    Launcher, LauncherResultLine,
    ::testing::Values(ResultCase{"result 0 Imported 3 files (1 MB).", 0, "Imported 3 files (1 MB)."},
                      ResultCase{"result 3 This is not Sarvakai: Duskvane (USA, SLUS-29876).", 3,
                                 "This is not Sarvakai: Duskvane (USA, SLUS-29876)."},
                      ResultCase{"result 0", 0, "The importer stopped unexpectedly."},
                      ResultCase{"result 5 ", 5, ""},
                      ResultCase{"result abc Broken disc.", -1, "Broken disc."},
                      ResultCase{"result  text", -1, "text"},
                      ResultCase{"result +7 t", 7, "t"},
                      ResultCase{"result -2 t", -2, "t"},
                      ResultCase{"result +-2 t", -1, "t"},
                      ResultCase{"result 1x t", -1, "t"},
                      ResultCase{"result 99999999999999999999 t", -1, "t"},
                      ResultCase{"result ", -1, "The importer stopped unexpectedly."},
                      ResultCase{"", -1, "The importer stopped unexpectedly."}));

// The blank belongs to the prefix and nothing is trimmed, so a leading blank or a bare "result"
// does not count. parseResultLine does not reject such lines itself, so this check is what tells a
// result line from other output.
TEST(LauncherResultLine, OnlyLinesStartingWithResultAndABlankCount) {
  EXPECT_TRUE(isResultLine("result 0 ok"));
  EXPECT_TRUE(isResultLine("result "));
  EXPECT_FALSE(isResultLine("result"));
  EXPECT_FALSE(isResultLine("results 0 ok"));
  EXPECT_FALSE(isResultLine(" result 0 ok"));
}

// The answer is searched for as plain text, not line by line, so warnings before it or letters
// touching it do no harm. The single blank is part of the match, and two blanks mean no.
TEST(LauncherInstalledCheck, AnswersYesForInstalledOneAnywhere) {
  EXPECT_TRUE(reportsInstalled("installed 1\n"));
  EXPECT_TRUE(reportsInstalled("chd: hunk warning\nxinstalled 1 later"));
  EXPECT_FALSE(reportsInstalled("installed 0\n"));
  EXPECT_FALSE(reportsInstalled(""));
  EXPECT_FALSE(reportsInstalled("installed  1\n"));
}

}  // namespace
}  // namespace orvane
