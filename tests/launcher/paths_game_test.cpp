// The launcher's file layout in both layouts, and the game's command line, environment and run log.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <utility>

#include "fake_bundle.h"
#include "launcher/game_launch.h"
#include "launcher/installed_command.h"
#include "launcher/launcher_model.h"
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
#else
// Here both layouts share one data folder, so home() alone does not tell them apart; on macOS the
// two differ.
constexpr char kReleaseData[] = "/.local/share/orvane";
constexpr char kDevelopmentData[] = "/.local/share/orvane";
constexpr char kLogs[] = "/.local/state/orvane";
#endif

// HOME points into the throw-away folder and the XDG variables are given no value, so that the
// tester's own settings cannot move the folders. ORVANE_HOME is not covered: a test that depends
// on it sets it itself. "fake" must stay first, as the initialisers below use it.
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
  // One Paths object serves the whole test while the variables change: home() and what is derived
  // from it read the environment at each call.
  const Paths paths = fake.paths();
  {
    ScopedEnv chosen("ORVANE_HOME", fake.file("work"));
    EXPECT_FALSE(paths.bundled());
    EXPECT_EQ(paths.home(), fake.file("work"));
    EXPECT_EQ(paths.disc(), fake.file("work/disc"));
    EXPECT_EQ(paths.runScript(), fake.file("work/runtime/scripts/orvane_run.sh"));
  }
  // An empty value counts like an unset one. When the test ends, "empty" also undoes the
  // qunsetenv() below, as it remembers the state from before both.
  ScopedEnv empty("ORVANE_HOME", "");
  EXPECT_EQ(paths.home(), fake.userHome() + kDevelopmentData);
  qunsetenv("ORVANE_HOME");
  EXPECT_EQ(paths.home(), fake.userHome() + kDevelopmentData);
}

TEST_F(LauncherPaths, InstalledLauncherFindsTheImporterBesideItself) {
  // The second argument is the folder the launcher runs from. The programs are expected there
  // instead of in the bundle; with no game in it the layout stays the development one.
  const Paths paths(fake.bundle(), fake.file("usr/bin"));
  EXPECT_EQ(paths.importTool(), fake.file("usr/bin/orvane-disc-import"));
  EXPECT_EQ(paths.bundledGame(), fake.file("usr/bin/Tessrin"));
  EXPECT_FALSE(paths.bundled());
}

#ifndef Q_OS_MACOS
TEST_F(LauncherPaths, XdgVariablesChooseTheDataAndLogFolders) {
  // With a game in the bundle the release layout holds, so ORVANE_HOME cannot interfere with the
  // XDG variables.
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
  // The file's presence is not enough, it must be executable. The same Paths object changes its
  // answer once installGame() has run, and from there on ORVANE_HOME no longer counts.
  testing::writeText(paths.bundledGame(), "not executable");
  EXPECT_FALSE(paths.bundled());
  fake.installGame();
  EXPECT_TRUE(paths.bundled());
  EXPECT_EQ(paths.home(), fake.userHome() + kReleaseData);
  EXPECT_EQ(paths.disc(), fake.userHome() + kReleaseData + "/disc");
}

// Adds a game to the bundle, so these tests see the release layout. programCommand() does more
// than build a value: making the command also creates folders and a fresh log under the fake home.
class LauncherGameSetup : public LauncherPaths {
 protected:
  void SetUp() override { fake.installGame(); }
  QString home() const { return fake.paths().home(); }
  GameCommand programCommand() const { return runtimeProgramCommand(fake.paths(), fake.paths().bundledGame(), start); }
  // A fixed local time, so that log names can be written out: 2 March 2025, 14:05:09 becomes
  // run-20250302-140509.log.
  const QDateTime start{QDate(2025, 3, 2), QTime(14, 5, 9)};
};

TEST_F(LauncherGameSetup, RunLogIsNamedAfterTheLocalStartTime) {
  EXPECT_EQ(runLogPath(fake.paths(), start), fake.userHome() + kLogs + "/run-20250302-140509.log");
}

// The runtime's 23 settings as the runtime's documentation lists them, written out here on their own rather than
// taken from the launcher: "bundle:" and "home:" mark paths inside the app bundle and the data folder, "mac:" the
// two that only macOS gets (its loader's library path and its scheduler setting).
constexpr std::pair<const char*, const char*> kExpectedSettings[] = {
    {"ZEL_GATE3_BOUND_WORKLOAD", "bundle:Contents/Resources/workload/bound-workload.txt"},
    {"ZEL_GATE3_MC_ROOT", "home:memcard"},
    {"ZEL_GATE3_MC_PERSISTENT", "1"},
    {"ZEL_GATE3_LIVE_PAD", "1"},
    {"ZEL_GIF_PATH_LATENCY", "0"},
    {"ZEL_GATE3_REALTIME", "1"},
    {"ORVANE_SILENT_SOUND", "1"},
    {"ORVANE_SOUND", "1"},
    {"ORVANE_SOUND_NATIVE", "1"},
    {"ORVANE_MAC_QOS", "mac:1"},
    {"ORVANE_DISC", "home:disc"},
    {"ZEL_GS_CONTROL", "producer"},
    {"ZEL_PCSX2_GS_VSYNC", "1"},
    {"ZEL_GS_EXECUTION", "worker-sync"},
    {"ZEL_VU1GS_EXECUTION", "owner-async"},
    {"ZEL_TESSRIN_INI", "home:orvane.ini"},
    {"MTL_SHADER_DEPTH_WORKAROUND", "0"},
    {"ORVANE_IPU", "1"},
    {"ORVANE_IPU_WORKER_TIMING", "1"},
    {"ZEL_VU_AOT", "1"},
    {"ORVANE_RESTART_LAUNCHER", "1"},
    {"ZEL_TESSRIN_CHILD", "1"},
    {"DYLD_LIBRARY_PATH", "mac:bundle:Contents/Frameworks"},
};

// Outside macOS the two "mac:" entries are left out, which leaves 21 of the 23. The lists are
// compared as a whole, so order, names and values all count.
TEST_F(LauncherGameSetup, SettingsTableHoldsTheRuntimesEntriesInOrder) {
#ifdef Q_OS_MACOS
  constexpr bool kMac = true;
#else
  constexpr bool kMac = false;
#endif
  QList<QPair<QString, QString>> expected;
  for (const auto& [variable, value] : kExpectedSettings) {
    QString text = QString::fromLatin1(value);
    // "mac:" is taken off first because another mark may follow it:
    // "mac:bundle:Contents/Frameworks" becomes "bundle:Contents/Frameworks" and then the folder
    // inside the bundle. The numbers given to mid() are the lengths of the marks.
    if (text.startsWith("mac:")) {
      if (!kMac) continue;
      text = text.mid(4);
    }
    if (text.startsWith("bundle:")) text = fake.bundle() + "/" + text.mid(7);
    if (text.startsWith("home:")) text = home() + "/" + text.mid(5);
    expected.append({QString::fromLatin1(variable), text});
  }
  EXPECT_EQ(gameSettings(fake.paths()), expected);
}

TEST_F(LauncherGameSetup, BundledGameGetsItsCommandLineFoldersAndAFreshLog) {
  QDir().mkpath(fake.paths().logs());
  // A log of the same second already exists; the command has to empty it, which the size of 0 at
  // the end shows.
  testing::writeText(runLogPath(fake.paths(), start), "output of an earlier start");

  const GameCommand command = runtimeProgramCommand(fake.paths(), fake.paths().bundledGame(), start);
  EXPECT_EQ(command.program, fake.macOS() + "/Tessrin");
  EXPECT_EQ(command.arguments, QStringList({home() + "/disc/SLUS_298.76"}));
  EXPECT_EQ(command.workingFolder, home());
  // The command is never started here, so making it must already have created this folder.
  EXPECT_TRUE(QFileInfo(home() + "/memcard").isDir());
  EXPECT_EQ(command.log, runLogPath(fake.paths(), start));
  EXPECT_EQ(QFileInfo(runLogPath(fake.paths(), start)).size(), 0);
}

TEST_F(LauncherGameSetup, EnvironmentAddsEveryUnsetEntryAndKeepsTheUsersValues) {
  const auto settings = gameSettings(fake.paths());
  // Takes away values the test's own environment may hold, since a value already set wins over the
  // table. The user's choice is set after the loop, which would otherwise remove it.
  for (const auto& [variable, value] : settings) qunsetenv(variable.toUtf8().constData());
  ScopedEnv own("ZEL_GS_EXECUTION", "user-choice");
  ScopedEnv unrelated("ORVANE_TEST_UNRELATED", "kept");

  const QProcessEnvironment environment = programCommand().environment;
  for (const auto& [variable, value] : settings) {
    const QString expected = variable == "ZEL_GS_EXECUTION" ? QStringLiteral("user-choice") : value;
    EXPECT_EQ(environment.value(variable), expected) << variable.toStdString();
  }
  EXPECT_EQ(environment.value("ORVANE_TEST_UNRELATED"), "kept");
  EXPECT_EQ(environment.value("HOME"), fake.userHome());
#ifndef Q_OS_MACOS
  // The loop above covered the settings of this platform only, and these two are not among them.
  // They are unset here so that finding them could only mean that the launcher had added them.
  qunsetenv("DYLD_LIBRARY_PATH");
  qunsetenv("ORVANE_MAC_QOS");
  const QProcessEnvironment again = programCommand().environment;
  EXPECT_FALSE(again.contains("DYLD_LIBRARY_PATH"));
  EXPECT_FALSE(again.contains("ORVANE_MAC_QOS"));
#endif
}

TEST_F(LauncherGameSetup, WithoutARunLogTheOutputGoesWhereTheLaunchersGoes) {
  const QString logs = fake.paths().logs();
  QDir().mkpath(QFileInfo(logs).path());
  testing::writeText(logs, "");  // a file where the log folder should be: no folder, no log
  // An empty name stands for no log file. The command is still made, so a log folder that cannot
  // be created does not keep the game from starting.
  EXPECT_EQ(programCommand().log, "");
  QFile::remove(logs);
}

TEST_F(LauncherPaths, RunScriptRunsInItsRuntimeFolderWithTheLaunchersEnvironmentAndARunLog) {
  ScopedEnv chosen("ORVANE_HOME", fake.file("work"));
  const QDateTime start(QDate(2025, 3, 2), QTime(14, 5, 9));
  const QString script = fake.file("work/runtime/scripts/orvane_run.sh");
  FakeBundle::installFake("game.sh", script);
  const GameCommand command = runScriptCommand(fake.paths(), script, start);
#ifdef Q_OS_MACOS
  // With -f zsh does not read the user's start-up files.
  EXPECT_EQ(command.program, "/bin/zsh");
  EXPECT_EQ(command.arguments, QStringList({"-f", script, fake.file("work/disc")}));
#else
  EXPECT_EQ(command.program, "/bin/sh");  // the fake's own "#!" line
  EXPECT_EQ(command.arguments, QStringList({script, fake.file("work/disc")}));
#endif
  EXPECT_EQ(command.workingFolder, fake.file("work/runtime"));
  EXPECT_EQ(command.environment, QProcessEnvironment::systemEnvironment());  // the launcher's own, unchanged
  EXPECT_EQ(command.log, fake.paths().logs() + "/run-20250302-140509.log");
  EXPECT_TRUE(QFile::exists(command.log));
}

#ifndef Q_OS_MACOS
// A run script is started as the kernel would start it: by its "#!" line, the interpreter and at most one argument;
// a script without one is a shell script.
struct InterpreterCase {
  const char* name;
  QByteArray firstLines;
  QStringList interpreter;
};

void PrintTo(const InterpreterCase& line, std::ostream* out) { *out << line.name; }

class RunScriptInterpreter : public ::testing::TestWithParam<InterpreterCase> {};

TEST_P(RunScriptInterpreter, ComesFromTheScriptsFirstLine) {
  FakeBundle fake;
  const QString script = fake.file("orvane_run.sh");
  QFile file(script);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(GetParam().firstLines);
  file.close();
  EXPECT_EQ(scriptInterpreter(script), GetParam().interpreter);
}

// "#!  /bin/bash -e -u  " shows the rule: blanks at both ends are dropped, the first blank or tab
// after the interpreter ends it, and the rest stays one argument, giving "/bin/bash" and "-e -u".
// A "#!" with nothing behind it and an empty file fall back to /bin/sh, like a script without the
// mark.
INSTANTIATE_TEST_SUITE_P(
    Lines, RunScriptInterpreter,
    ::testing::Values(InterpreterCase{"Shell", "#!/bin/sh\necho\n", {"/bin/sh"}},
                      InterpreterCase{"Bash", "#!/bin/bash\n", {"/bin/bash"}},
                      InterpreterCase{"ThroughEnv", "#!/usr/bin/env python3\nprint()\n", {"/usr/bin/env", "python3"}},
                      InterpreterCase{"BlanksAndOneArgument", "#!  /bin/bash -e -u  \n", {"/bin/bash", "-e -u"}},
                      InterpreterCase{"TabAfterTheInterpreter", "#!/bin/sh\t-e\n", {"/bin/sh", "-e"}},
                      InterpreterCase{"NoLineFeed", "#!/bin/dash", {"/bin/dash"}},
                      InterpreterCase{"NoHashBang", "echo hello\n", {"/bin/sh"}},
                      InterpreterCase{"EmptyHashBang", "#!\n", {"/bin/sh"}},
                      InterpreterCase{"EmptyFile", "", {"/bin/sh"}}),
    [](const ::testing::TestParamInfo<InterpreterCase>& param) { return std::string(param.param.name); });

// A file that cannot be read gets the same fallback, so the caller still has an interpreter to
// name.
TEST(RunScriptInterpreterMissing, AMissingScriptIsAShellScript) {
  EXPECT_EQ(scriptInterpreter("/nonexistent/orvane_run.sh"), QStringList({"/bin/sh"}));
}

// The built game on Linux: a program folder with bin/, lib/ and share/.
TEST_F(LauncherPaths, ProgramFolderKeepsProgramsInBinAndTheRuntimeInLib) {
  const Paths paths = Paths::programFolder(fake.file("game"));
  EXPECT_EQ(paths.importTool(), fake.file("game/bin/orvane-disc-import"));
  EXPECT_EQ(paths.bundledGame(), fake.file("game/lib/runtime/Tessrin"));
  EXPECT_EQ(paths.resources(), fake.file("game/share/orvane"));
  EXPECT_FALSE(paths.bundled());
  FakeBundle::installFake("game.sh", paths.bundledGame());
  EXPECT_TRUE(paths.bundled());
  // The workload file follows resources(), so here it lies in share/orvane and not in
  // Contents/Resources as in an app bundle.
  EXPECT_EQ(gameSettings(paths).first(),
            qMakePair(QStringLiteral("ZEL_GATE3_BOUND_WORKLOAD"),
                      fake.file("game/share/orvane/workload/bound-workload.txt")));
}

// The runtime is looked for in the game's folder, then in the data folder's runtime folder, then in the system's
// folder; in each, the runtime program before a run script. Every case puts a fake runtime in some of the places.
struct RuntimeCase {
  const char* name;
  QStringList present;  // "<place>:program" or "<place>:script", place one of game, user, system
  const char* found;    // the one that is used, or "" for none
  GameRuntime::Kind kind;
  const char* words;
};

void PrintTo(const RuntimeCase& places, std::ostream* out) { *out << places.name; }

// The user's data folder is moved to "data" under the fake home, away from the default, so a
// lookup that ignored XDG_DATA_HOME would miss it. ORVANE_HOME gets no value because in the
// development layout it would choose the data folder instead.
class RuntimeLookup : public ::testing::TestWithParam<RuntimeCase> {
 protected:
  FakeBundle fake;
  ScopedEnv home{"HOME", fake.userHome()};
  ScopedEnv data{"XDG_DATA_HOME", fake.userHome() + "/data"};
  ScopedEnv noOverride{"ORVANE_HOME", QString()};

  // A word other than "game" and "user" means the system's place.
  QString folder(const QString& place) const {
    if (place == "game") return fake.file("game/lib/runtime");
    if (place == "user") return fake.userHome() + "/data/orvane/runtime";
    return fake.file("usr/lib/orvane/runtime");
  }
  QString piece(const QString& entry) const {
    const QStringList parts = entry.split(':');
    return folder(parts[0]) + (parts[1] == "program" ? "/Tessrin" : "/scripts/orvane_run.sh");
  }
};

TEST_P(RuntimeLookup, FindsTheFirstPlaceInOrder) {
  // The system's place is redirected too, so a runtime installed on the test machine cannot be
  // found by accident.
  const Paths paths = Paths::programFolder(fake.file("game")).withSystemRuntime(fake.file("usr/lib/orvane/runtime"));
  for (const QString& entry : GetParam().present) FakeBundle::installFake("game.sh", piece(entry));
  const std::optional<GameRuntime> runtime = paths.gameRuntime();
  if (QString(GetParam().found).isEmpty()) {
    EXPECT_FALSE(runtime.has_value());
    EXPECT_FALSE(paths.hasGameRuntime());
    // The fake home is shown as "~", so the text stays the same wherever the temporary folder
    // lies.
    EXPECT_EQ(noRuntimeNote(paths),
              "Playing needs the game runtime, which is not installed: put it in ~/data/orvane/runtime.");
    return;
  }
  ASSERT_TRUE(runtime.has_value());
  EXPECT_EQ(runtime->path, piece(GetParam().found));
  EXPECT_EQ(runtime->kind, GetParam().kind);
  EXPECT_EQ(runtime->place.words, GetParam().words);
  // The place is the part of "found" before the colon. For a run script the folder is still the
  // runtime folder, not the scripts folder inside it.
  EXPECT_EQ(runtime->place.folder, folder(QString(GetParam().found).split(':')[0]));
}

using Kind = GameRuntime::Kind;
// The place counts before the kind: in UserBeforeSystem the user's run script wins over the
// system's program, and in AllThree the game's script wins over the user's program. Only within
// one place does the program come before the script, as in ProgramBeforeScript.
INSTANTIATE_TEST_SUITE_P(
    Places, RuntimeLookup,
    ::testing::Values(
        RuntimeCase{"None", {}, "", Kind::Program, ""},
        RuntimeCase{"GameFolder", {"game:program"}, "game:program", Kind::Program, "the game's folder"},
        RuntimeCase{"UserFolder", {"user:program"}, "user:program", Kind::Program, "your Orvane folder"},
        RuntimeCase{"UserScript", {"user:script"}, "user:script", Kind::RunScript, "your Orvane folder"},
        RuntimeCase{"SystemFolder", {"system:program"}, "system:program", Kind::Program, "the system's Orvane folder"},
        RuntimeCase{"SystemScript", {"system:script"}, "system:script", Kind::RunScript, "the system's Orvane folder"},
        RuntimeCase{"GameBeforeUser", {"user:program", "game:program"}, "game:program", Kind::Program,
                    "the game's folder"},
        RuntimeCase{"UserBeforeSystem", {"system:program", "user:script"}, "user:script", Kind::RunScript,
                    "your Orvane folder"},
        RuntimeCase{"ProgramBeforeScript", {"user:script", "user:program"}, "user:program", Kind::Program,
                    "your Orvane folder"},
        RuntimeCase{"AllThree", {"system:script", "user:program", "game:script"}, "game:script", Kind::RunScript,
                    "the game's folder"}),
    [](const ::testing::TestParamInfo<RuntimeCase>& param) { return std::string(param.param.name); });

TEST_F(LauncherPaths, TheSystemsRuntimeFolderCanBeChosen) {
  {
    ScopedEnv chosen("ORVANE_SYSTEM_RUNTIME", fake.file("opt/runtime"));
    EXPECT_EQ(systemRuntimeFolder(), fake.file("opt/runtime"));
    // The system's folder is the last place searched, so the chosen one shows up at the end of the
    // list.
    EXPECT_EQ(Paths::programFolder(fake.file("game")).runtimePlaces().last().folder, fake.file("opt/runtime"));
  }
  // A relative path is ignored, like a relative XDG folder, which leaves the default.
  ScopedEnv relative("ORVANE_SYSTEM_RUNTIME", "opt/runtime");
  EXPECT_EQ(systemRuntimeFolder(), "/usr/lib/orvane/runtime");
}

TEST_F(LauncherPaths, ARuntimeThatIsNotExecutableIsNotARuntimeProgram) {
  const Paths paths = Paths::programFolder(fake.file("game")).withSystemRuntime(fake.file("none"));
  QDir().mkpath(fake.file("game/lib/runtime"));
  testing::writeText(fake.file("game/lib/runtime/Tessrin"), "not executable");
  EXPECT_FALSE(paths.hasGameRuntime());
}

// Which launcher is the installed command that hands over to the built game.
TEST_F(LauncherPaths, OnlyTheInstalledCommandHandsOverToTheBuiltGame) {
  EXPECT_FALSE(isInstalledCommand(fake.macOS()));
  EXPECT_TRUE(isInstalledCommand(fake.file("usr/bin")));
  EXPECT_TRUE(isInstalledCommand(fake.file("game/bin")));
  // game/bin counted as the installed command a moment ago. The effects library in the lib folder
  // next to it now marks the launcher as the built game's own, which has nothing to hand over to.
  QDir().mkpath(fake.file("game/lib"));
  testing::writeText(fake.file("game/lib/libDuskvaneEffects.so"), "");
  EXPECT_FALSE(isInstalledCommand(fake.file("game/bin")));
  EXPECT_EQ(builtGameFolder(), fake.userHome() + "/.local/share/orvane/game");
}
#endif

}  // namespace
}  // namespace orvane
