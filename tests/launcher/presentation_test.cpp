// What the window shows for the model's state: the status line, the progress line and the button texts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fake_bundle.h"
#include "launcher/game_launch.h"
#include "launcher/launcher_model.h"

namespace orvane {
namespace {

using Tone = LauncherModel::StatusTone;

// One row of the table: the six values statusLineFor receives, then the text and tone it must give
// back. The five flags are positional and all bool, so two swapped in a row still compile; keep
// the order message, failed, running, installed, importing, cancelled.
struct StatusCase {
  const char* message;
  bool failed, running, installed, importing, cancelled;
  const char* text;
  Tone tone;
};

// Test names and failure messages show the case's message rather than its bytes.
void PrintTo(const StatusCase& status, std::ostream* out) {
  *out << '"' << status.message << "\" failed=" << status.failed << " running=" << status.running
       << " installed=" << status.installed << " importing=" << status.importing
       << " cancelled=" << status.cancelled;
}

class LauncherStatusLine : public ::testing::TestWithParam<StatusCase> {};

// The rows fix which value wins when several hold: a message is shown even while the game runs,
// importing and running each beat installed, and with nothing set the line says that no disc is
// imported. The tone is judged apart from the text: the same "Import cancelled." is Bad with
// failed alone and Quiet once cancelled is set too.
TEST_P(LauncherStatusLine, TakesTheFirstRuleThatHolds) {
  const StatusCase& c = GetParam();
  const StatusLine line =
      statusLineFor({QString::fromUtf8(c.message), c.failed, c.running, c.installed, c.importing, c.cancelled});
  EXPECT_EQ(line.text, QString::fromUtf8(c.text));
  EXPECT_EQ(line.tone, c.tone);
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, LauncherStatusLine,
    ::testing::Values(
        StatusCase{"Imported 3 files (1 MB).", false, false, true, false, false, "Imported 3 files (1 MB).", Tone::Good},
        StatusCase{"Import cancelled.", true, false, false, false, false, "Import cancelled.", Tone::Bad},
        StatusCase{"Import cancelled.", true, false, false, false, true, "Import cancelled.", Tone::Quiet},
        StatusCase{"Could not start the game: x", true, true, true, false, false, "Could not start the game: x",
                   Tone::Bad},
        StatusCase{"", false, false, false, true, false, "Importing\u2026", Tone::Quiet},
        StatusCase{"", false, false, true, true, false, "Importing\u2026", Tone::Quiet},
        StatusCase{"", true, true, true, false, false, "Orvane is running", Tone::Good},
        StatusCase{"", false, true, false, false, false, "Orvane is running", Tone::Quiet},
        StatusCase{"", true, false, true, false, false, "Disc ready", Tone::Good},
        StatusCase{"", false, false, false, false, false, "No disc imported yet", Tone::Quiet}));

// The first value tells whether the second is a signal number or an exit status: {false, 1} reads
// "status 1", {true, 11} reads "signal 11" with its name. Status 0 and kRestartStatus both give an
// empty text, so neither end is reported to the user.
TEST(LauncherGameEndMessage, SaysHowTheGameEndedInOneSentence) {
  EXPECT_EQ(gameEndMessage({false, 0}), "");
  EXPECT_EQ(gameEndMessage({false, kRestartStatus}), "");
  EXPECT_EQ(gameEndMessage({false, 1}), "The game quit unexpectedly (status 1).");
  EXPECT_EQ(gameEndMessage({true, 11}), "The game quit unexpectedly (signal 11, Segmentation fault).");
}

// Cutting rather than rounding keeps 100% for a finished import: 0.4276 gives 42.76 and shows 42%,
// and 0.999 still shows 99%. Fractions above 1 are not clamped, so 2.5 shows 250%.
TEST(LauncherProgressText, ShowsTheWholePercentCutTowardZero) {
  EXPECT_EQ(progressLineFor(0.4276, "SYSTEM.CNF"), "42%  SYSTEM.CNF");
  EXPECT_EQ(progressLineFor(1.0, "LAST.BIN"), "100%  LAST.BIN");
  EXPECT_EQ(progressLineFor(0.999, "A"), "99%  A");
  EXPECT_EQ(progressLineFor(0, "my disc.iso"), "0%  my disc.iso");
  EXPECT_EQ(progressLineFor(2.5, ""), "250%  ");
  // The percentage stops at 10^18, which fits a 64-bit integer. Converting 1e302 to an integer
  // directly would be undefined behaviour in C++.
  EXPECT_EQ(progressLineFor(1e300, "X"), "1000000000000000000%  X");
}

TEST(LauncherChooser, AcceptsTheDiscImageExtensions) {
  EXPECT_EQ(LauncherModel::imageNameFilters(), QStringList({"Disc images (*.iso *.bin *.cue *.chd *.zso)"}));
  EXPECT_EQ(LauncherModel::imageFormats(), ".iso, .bin/.cue, .chd or .zso");
}

#ifndef Q_OS_MACOS
// The chooser opens where the last image was chosen while that folder exists, else in the home folder. The settings
// live in $XDG_CONFIG_HOME, which Qt reads once per process: this is the only test here that uses them.
TEST(LauncherChooser, OpensInTheFolderOfTheLastImage) {
  // Declared before the two ScopedEnv objects, so the folder is destroyed after them.
  QTemporaryDir root;
  testing::ScopedEnv config("XDG_CONFIG_HOME", root.filePath("config"));
  testing::ScopedEnv home("HOME", root.filePath("home"));
  EXPECT_EQ(LauncherModel::chooserFolder(), QUrl::fromLocalFile(root.filePath("home")));

  const QString discs = root.filePath("my discs");
  ASSERT_TRUE(QDir().mkpath(discs));
  // Only the folder of the chosen file matters: game.chd is never created, while its folder has to
  // exist for the next check to hold.
  LauncherModel::rememberChosenFile(QUrl::fromLocalFile(discs + "/game.chd"));
  EXPECT_EQ(LauncherModel::chooserFolder(), QUrl::fromLocalFile(discs));
  EXPECT_TRUE(QFile::exists(root.filePath("config/orvane/orvane.conf")));

  LauncherModel::rememberChosenFile(QUrl(QStringLiteral("https://example.org/game.iso")));  // not a local file
  EXPECT_EQ(LauncherModel::chooserFolder(), QUrl::fromLocalFile(discs));
  // An assertion that stops the test, because the fallback to the home folder below can only be
  // checked once the remembered folder is really gone.
  ASSERT_TRUE(QDir(discs).removeRecursively());
  EXPECT_EQ(LauncherModel::chooserFolder(), QUrl::fromLocalFile(root.filePath("home")));
}
#endif

}  // namespace
}  // namespace orvane
