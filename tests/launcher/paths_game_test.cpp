// The launcher's file layout in both layouts, and the game's command line, environment and run log.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include "fake_bundle.h"
#include "launcher/game_launch.h"
#include "launcher/paths.h"

namespace orvane {
namespace {

using testing::FakeBundle;
using testing::ScopedEnv;

// The platform's folders under the fake home folder.
#ifdef Q_OS_MACOS
constexpr char kReleaseData[] = "/Library/Application Support/Orvane";
constexpr char kDevelopmentData[] = "/orvane";
constexpr char kLogs[] = "/Library/Application Support/Orvane/logs";
constexpr int kSettingCount = 23;
#else
constexpr char kReleaseData[] = "/.local/share/orvane";
constexpr char kDevelopmentData[] = "/.local/share/orvane";
constexpr char kLogs[] = "/.local/state/orvane";
constexpr int kSettingCount = 21;  // without DYLD_LIBRARY_PATH and ORVANE_MAC_QOS
#endif

class LauncherPaths : public ::testing::Test {
 protected:
  FakeBundle fake;
  ScopedEnv home{"HOME", fake.userHome()};
  ScopedEnv data{"XDG_DATA_HOME", QString()};
  ScopedEnv state{"XDG_STATE_HOME", QString()};
};

TEST_F(LauncherPaths, BundlePiecesSitInContentsMacOS) {
  const Paths paths = fake.paths();
  EXPECT_EQ(paths.bundledGame(), fake.macOS() + "/Tessrin");
  EXPECT_EQ(paths.importTool(), fake.macOS() + "/orvane-disc-import");
}

TEST_F(LauncherPaths, DevelopmentLayoutUsesOrvaneHomeOrTheHomeFolder) {
  const Paths paths = fake.paths();
  {
    ScopedEnv chosen("ORVANE_HOME", fake.file("work"));
    EXPECT_FALSE(paths.bundled());
    EXPECT_EQ(paths.home(), fake.file("work"));
    EXPECT_EQ(paths.disc(), fake.file("work/disc"));
    EXPECT_EQ(paths.runScript(), fake.file("work/runtime/scripts/orvane_run.sh"));
  }
  ScopedEnv empty("ORVANE_HOME", "");
  EXPECT_EQ(paths.home(), fake.userHome() + kDevelopmentData);
  qunsetenv("ORVANE_HOME");
  EXPECT_EQ(paths.home(), fake.userHome() + kDevelopmentData);
}

TEST_F(LauncherPaths, InstalledLauncherFindsTheImporterBesideItself) {
  const Paths paths(fake.bundle(), fake.file("usr/bin"));
  EXPECT_EQ(paths.importTool(), fake.file("usr/bin/orvane-disc-import"));
  EXPECT_EQ(paths.bundledGame(), fake.file("usr/bin/Tessrin"));
  EXPECT_FALSE(paths.bundled());
}

#ifndef Q_OS_MACOS
TEST_F(LauncherPaths, XdgVariablesChooseTheDataAndLogFolders) {
  fake.installGame();
  const Paths paths = fake.paths();
  ScopedEnv chosenData("XDG_DATA_HOME", fake.file("data"));
  ScopedEnv chosenState("XDG_STATE_HOME", fake.file("state"));
  EXPECT_EQ(paths.home(), fake.file("data/orvane"));
  EXPECT_EQ(paths.disc(), fake.file("data/orvane/disc"));
  EXPECT_EQ(paths.logs(), fake.file("state/orvane"));
  // Relative values are invalid and ignored.
  ScopedEnv relativeData("XDG_DATA_HOME", "data");
  ScopedEnv relativeState("XDG_STATE_HOME", "state");
  EXPECT_EQ(paths.home(), fake.userHome() + kReleaseData);
  EXPECT_EQ(paths.logs(), fake.userHome() + kLogs);
}
#endif

TEST_F(LauncherPaths, ReleaseLayoutNeedsAnExecutableRuntimeAndIgnoresOrvaneHome) {
  const Paths paths = fake.paths();
  ScopedEnv chosen("ORVANE_HOME", fake.file("work"));
  testing::writeText(paths.bundledGame(), "not executable");
  EXPECT_FALSE(paths.bundled());
  fake.installGame();
  EXPECT_TRUE(paths.bundled());
  EXPECT_EQ(paths.home(), fake.userHome() + kReleaseData);
  EXPECT_EQ(paths.disc(), fake.userHome() + kReleaseData + "/disc");
}

class LauncherGameSetup : public LauncherPaths {
 protected:
  void SetUp() override { fake.installGame(); }
  QString home() const { return fake.paths().home(); }
  const QDateTime start{QDate(2025, 3, 2), QTime(14, 5, 9)};
};

TEST_F(LauncherGameSetup, RunLogIsNamedAfterTheLocalStartTime) {
  EXPECT_EQ(runLogPath(fake.paths(), start), fake.userHome() + kLogs + "/run-20250302-140509.log");
}

TEST_F(LauncherGameSetup, SettingsTableHasTheRuntimeEntriesInOrder) {
  const auto settings = gameSettings(fake.paths());
  ASSERT_EQ(settings.size(), kSettingCount);
  EXPECT_EQ(settings.front(), qMakePair(QStringLiteral("ZEL_GATE3_BOUND_WORKLOAD"),
                                        fake.bundle() + "/Contents/Resources/workload/bound-workload.txt"));
  const int macOnlyBefore = kSettingCount == 23 ? 1 : 0;  // ORVANE_MAC_QOS comes before these on macOS
  EXPECT_EQ(settings[1], qMakePair(QStringLiteral("ZEL_GATE3_MC_ROOT"), home() + "/memcard"));
  EXPECT_EQ(settings[9 + macOnlyBefore], qMakePair(QStringLiteral("ORVANE_DISC"), home() + "/disc"));
  EXPECT_EQ(settings[12 + macOnlyBefore], qMakePair(QStringLiteral("ZEL_GS_EXECUTION"), QStringLiteral("worker-sync")));
  EXPECT_EQ(settings[14 + macOnlyBefore], qMakePair(QStringLiteral("ZEL_TESSRIN_INI"), home() + "/orvane.ini"));
#ifdef Q_OS_MACOS
  EXPECT_EQ(settings.back(), qMakePair(QStringLiteral("DYLD_LIBRARY_PATH"), fake.bundle() + "/Contents/Frameworks"));
#else
  for (const auto& [variable, value] : settings) {
    EXPECT_FALSE(variable.startsWith("DYLD_") || variable.startsWith("ORVANE_MAC_")) << variable.toStdString();
  }
  EXPECT_EQ(settings.back(), qMakePair(QStringLiteral("ZEL_TESSRIN_CHILD"), QStringLiteral("1")));
#endif
}

TEST_F(LauncherGameSetup, BundledGameGetsItsCommandLineFoldersAndAFreshLog) {
  QDir().mkpath(fake.paths().logs());
  testing::writeText(runLogPath(fake.paths(), start), "output of an earlier start");

  QProcess process;
  configureBundledGame(process, fake.paths(), start);
  EXPECT_EQ(process.program(), fake.macOS() + "/Tessrin");
  EXPECT_EQ(process.arguments(), QStringList({home() + "/disc/SLUS_298.76"}));
  EXPECT_EQ(process.workingDirectory(), home());
  EXPECT_TRUE(QFileInfo(home() + "/memcard").isDir());
  EXPECT_TRUE(QFile::exists(runLogPath(fake.paths(), start)));
  EXPECT_EQ(QFileInfo(runLogPath(fake.paths(), start)).size(), 0);
}

TEST_F(LauncherGameSetup, EnvironmentAddsEveryUnsetEntryAndKeepsTheUsersValues) {
  const auto settings = gameSettings(fake.paths());
  for (const auto& [variable, value] : settings) qunsetenv(variable.toUtf8().constData());
  ScopedEnv own("ZEL_GS_EXECUTION", "user-choice");
  ScopedEnv unrelated("ORVANE_TEST_UNRELATED", "kept");

  QProcess process;
  configureBundledGame(process, fake.paths(), start);
  const QProcessEnvironment environment = process.processEnvironment();
  for (const auto& [variable, value] : settings) {
    const QString expected = variable == "ZEL_GS_EXECUTION" ? QStringLiteral("user-choice") : value;
    EXPECT_EQ(environment.value(variable), expected) << variable.toStdString();
  }
  EXPECT_EQ(environment.value("ORVANE_TEST_UNRELATED"), "kept");
  EXPECT_EQ(environment.value("HOME"), fake.userHome());
#ifndef Q_OS_MACOS
  qunsetenv("DYLD_LIBRARY_PATH");
  qunsetenv("ORVANE_MAC_QOS");
  QProcess again;
  configureBundledGame(again, fake.paths(), start);
  EXPECT_FALSE(again.processEnvironment().contains("DYLD_LIBRARY_PATH"));
  EXPECT_FALSE(again.processEnvironment().contains("ORVANE_MAC_QOS"));
#endif
}

TEST_F(LauncherGameSetup, WithoutARunLogTheOutputGoesWhereTheLaunchersGoes) {
  const QString logs = fake.paths().logs();
  QDir().mkpath(QFileInfo(logs).path());
  testing::writeText(logs, "");  // a file where the log folder should be: no folder, no log
  QProcess process;
  configureBundledGame(process, fake.paths(), start);
  EXPECT_EQ(process.processChannelMode(), QProcess::ForwardedChannels);
  QFile::remove(logs);
}

TEST_F(LauncherPaths, DevelopmentGameRunsTheRunScriptWithTheZShell) {
  ScopedEnv chosen("ORVANE_HOME", fake.file("work"));
  QProcess process;
  configureDevelopmentGame(process, fake.paths());
  EXPECT_EQ(process.program(), "/bin/zsh");
  EXPECT_EQ(process.arguments(),
            QStringList({"-f", fake.file("work/runtime/scripts/orvane_run.sh"), fake.file("work/disc")}));
  EXPECT_EQ(process.workingDirectory(), fake.file("work/runtime"));
  EXPECT_TRUE(process.processEnvironment().isEmpty());  // the launcher's own environment, unchanged
}

}  // namespace
}  // namespace orvane
