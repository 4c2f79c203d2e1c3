// The launcher model against fake importers and games: the installed check, imports and their outcomes,
// cancellation, game starts in both layouts and the restart on exit status 75.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <memory>

#include <signal.h>

#include "fake_bundle.h"
#include "launcher/launcher_model.h"

namespace orvane {
namespace {

using testing::FakeBundle;
using testing::ScopedEnv;

constexpr int kTimeoutMs = 10000;

// Every test gets its own bundle, home and work folder. "fake" has to be the first member: the
// ScopedEnv initialisers ask it for paths, and it is destroyed after they have restored the
// environment. Google Test is written ::testing because plain testing means orvane::testing here.
class LauncherModelTest : public ::testing::Test {
 protected:
  LauncherModelTest() { fake.installImporter(); }

  // A model whose first installed check has answered.
  std::unique_ptr<LauncherModel> makeModel() {
    // The constructor starts the first check as a child process, so installed() cannot hold its
    // answer yet; settle() waits for it.
    auto model = std::make_unique<LauncherModel>(fake.paths());
    settle(*model);
    return model;
  }

  // Waits until every child process the model started has ended and been handled.
  static void settle(const LauncherModel& model) {
    // The model's processes are QProcess objects below it, and none left means that each was
    // handled and deleted. qWaitFor runs the event loop meanwhile, without which no finish would
    // be noticed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.findChildren<QProcess*>().isEmpty(); }, kTimeoutMs));
  }

  // Imports with the given importer output chunks and waits for the import's end.
  void importWith(LauncherModel& model, const QStringList& chunks, const QString& image = "/discs/my disc.iso") {
    // The chunks must be in place before importImage() starts the fake. An ASSERT that fails below
    // leaves only this helper, not the test that called it.
    fake.setImportChunks(chunks);
    model.importImage(QUrl::fromLocalFile(image));
    ASSERT_TRUE(model.importing());
    // The import's end is not the end of all work: the model then checks the disc folder again, so
    // a test that needs the new installed() has to wait for it separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.importing(); }, kTimeoutMs));
  }

  FakeBundle fake;
  ScopedEnv userHome{"HOME", fake.userHome()};
  ScopedEnv dataHome{"ORVANE_HOME", fake.file("work")};
  ScopedEnv chunkFile{"FAKE_IMPORT_CHUNKS", fake.file("chunks")};
  // The fake importer writes the arguments of an import here, one per line.
  ScopedEnv importArgs{"FAKE_IMPORT_ARGS", fake.file("import-args")};
};

// Built without makeModel() so that the getters are read before the event loop runs and the first
// check's answer can arrive. refresh() may then overlap that check; the wait accepts the yes
// whenever it comes.
TEST_F(LauncherModelTest, StartsWithTheInitialStateAndChecksTheDiscFolder) {
  LauncherModel model(fake.paths());
  EXPECT_FALSE(model.installed());
  EXPECT_FALSE(model.importing());
  EXPECT_EQ(model.progress(), 0);
  EXPECT_EQ(model.currentFile(), "");
  EXPECT_EQ(model.message(), "");
  EXPECT_FALSE(model.failed());
  EXPECT_FALSE(model.running());

  QDir().mkpath(model.paths().disc());
  testing::writeText(model.paths().disc() + "/imported", "");
  model.refresh();
  EXPECT_TRUE(QTest::qWaitFor([&] { return model.installed(); }, kTimeoutMs));
}

// Other output before the answer does no harm, and no output means no. The last case has no line
// feed and still counts, unlike an import's output, where an unfinished last line is dropped.
TEST_F(LauncherModelTest, CheckAnswersYesOnlyForInstalledOneAnywhereInItsOutput) {
  const struct {
    const char* output;
    bool installed;
  } cases[] = {{"chd: bad hunk\\ninstalled 1\\n", true},
               {"installed 0\\n", false},
               {"", false},
               {"installed 1", true}};
  for (const auto& c : cases) {
    // Set before makeModel(), since the model's constructor already starts the check that reads
    // it.
    ScopedEnv output("FAKE_CHECK_OUTPUT", c.output);
    auto model = makeModel();
    EXPECT_EQ(model->installed(), c.installed) << c.output;
  }
}

TEST_F(LauncherModelTest, CheckWithoutAnImporterAnswersNoAndSaysNothing) {
  QFile::remove(fake.paths().importTool());
  auto model = makeModel();
  EXPECT_FALSE(model->installed());
  EXPECT_EQ(model->message(), "");
  EXPECT_FALSE(model->failed());
}

// Follows one import through split and odd lines. "progr" and "ess 2 8 ..." join into 2/8 = 0.25.
// "progress 4 8 " has no name, so the fraction moves to 0.5 and the file stays. A total of 0 and a
// doubled space make the next two lines invalid. 8/8 gives 1.0.
TEST_F(LauncherModelTest, ImportPassesImageAndDiscFolderAndFollowsProgress) {
  auto model = makeModel();
  QStringList files;
  QList<double> fractions;
  QObject::connect(model.get(), &LauncherModel::currentFileChanged, [&] { files.append(model->currentFile()); });
  QObject::connect(model.get(), &LauncherModel::progressChanged, [&] { fractions.append(model->progress()); });

  importWith(*model,
             {"progress 0 8 SYSTEM.CNF\\n", "progr", "ess 2 8 DATA/MY FILE.BIN\\nprogress 4 8 \\n",
              "progress 6 0 IGNORED\\nprogress  7 8 IGNORED\\n", "progress 8 8 LAST.BIN\\n", "result 0 Imported 3 files (0 MB).\\n"});

  EXPECT_EQ(testing::readText(fake.file("import-args")),
            "/discs/my disc.iso\n" + model->paths().disc() + "\n");
  // The first name comes from importImage() itself, which shows the image until the importer names
  // a file.
  EXPECT_EQ(files, QStringList({"my disc.iso", "SYSTEM.CNF", "DATA/MY FILE.BIN", "LAST.BIN"}));
  // 0/8 is missing because progress was 0 already and no change was signalled. Eighths are exact
  // in binary, so the doubles can be compared for equality.
  EXPECT_EQ(fractions, QList<double>({0.25, 0.5, 1.0}));
  EXPECT_FALSE(model->failed());
  EXPECT_EQ(model->message(), "Imported 3 files (0 MB).");
}

struct OutcomeCase {
  const char* name;
  // Chunks for the fake, with a line feed written as a backslash and an n. A chunk need not end a
  // line. "2>" sends one to standard error, and words with "@" are orders, such as ending by a
  // signal.
  QStringList chunks;
  bool failed;
  const char* message;
};

void PrintTo(const OutcomeCase& outcome, std::ostream* out) { *out << outcome.name; }

class LauncherImportOutcome : public LauncherModelTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(LauncherImportOutcome, FollowsTheResultLine) {
  auto model = makeModel();
  importWith(*model, GetParam().chunks);
  EXPECT_EQ(model->failed(), GetParam().failed);
  EXPECT_EQ(model->message(), GetParam().message);
  EXPECT_FALSE(model->importing());
}

// The last complete result line decides: code 0 is success, another number or no number is
// failure. A missing text is replaced by a fixed sentence without changing the outcome, so "result
// 0" succeeds with that sentence. Without a result line the import has failed. "result 3 cut off"
// lacks its line feed and leaves the earlier "ok" standing. The case names become test names, so
// they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Launcher, LauncherImportOutcome,
    ::testing::Values(
        OutcomeCase{"Success", {"result 0 Imported 1 files (0 MB).\\n"}, false, "Imported 1 files (0 MB)."},
        OutcomeCase{"Failure", {"result 3 This is not Sarvakai: Duskvane (USA, SLUS-29876).\\n"}, true,
                    "This is not Sarvakai: Duskvane (USA, SLUS-29876)."},
        OutcomeCase{"NoResultLine", {"progress 1 2 A\\n"}, true, "The importer stopped unexpectedly."},
        OutcomeCase{"CodeWithoutTextSucceeded", {"result 0\\n"}, false, "The importer stopped unexpectedly."},
        OutcomeCase{"CodeWithoutTextFailed", {"result 4\\n"}, true, "The importer stopped unexpectedly."},
        OutcomeCase{"CodeNotANumber", {"result x Broken.\\n"}, true, "Broken."},
        OutcomeCase{"LastResultCounts", {"result 3 First.\\n", "result 0 Second.\\n"}, false, "Second."},
        OutcomeCase{"ResultOnStandardError", {"2>result 6 Could not write SYSTEM.CNF.\\n"}, true,
                    "Could not write SYSTEM.CNF."},
        OutcomeCase{"UnterminatedLastLineIsNotALine", {"result 0 ok\\n", "result 3 cut off"}, false, "ok"},
        OutcomeCase{"OtherLinesIgnored", {"chd: hunk 3 failed\\nresult 0 ok\\ninstalled 1\\n"}, false, "ok"},
        OutcomeCase{"KilledBySignal", {"progress 1 2 A\\n", "@kill"}, true, "Import cancelled."}),
    [](const ::testing::TestParamInfo<OutcomeCase>& param) { return std::string(param.param.name); });

// A failed or cancelled import leaves the disc folder as it was: with a disc ready before, the message says so and
// the disc stays ready to play.
TEST_F(LauncherModelTest, FailedImportOverAReadyDiscSaysTheDiscIsUnchanged) {
  auto model = makeModel();
  QDir().mkpath(model->paths().disc());
  testing::writeText(model->paths().disc() + "/imported", "");
  model->refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->installed(); }, kTimeoutMs));

  importWith(*model, {"result 3 This is not Sarvakai: Duskvane (USA, SLUS-29876).\\n"});
  EXPECT_EQ(model->message(), "This is not Sarvakai: Duskvane (USA, SLUS-29876). Your current disc is unchanged.");
  EXPECT_TRUE(model->failed());
  // installed() should stay as it is, so there is no change to wait for; the pause gives a wrong
  // answer time to arrive.
  QTest::qWait(200);  // the refresh after the import
  EXPECT_TRUE(model->installed());

  importWith(*model, {"progress 1 2 A\\n", "@kill"});
  EXPECT_EQ(model->message(), "Import cancelled. Your current disc is unchanged.");

  importWith(*model, {"result 0 Imported 1 files (0 MB).\\n"});
  EXPECT_EQ(model->message(), "Imported 1 files (0 MB).");
}

TEST_F(LauncherModelTest, CancelEndsTheImportWhateverItHadReported) {
  auto model = makeModel();
  fake.setImportChunks({"result 0 Premature.\\n", "progress 1 4 WAITING.BIN\\n", "@hang"});
  model->importImage(QUrl::fromLocalFile("/discs/image.chd"));
  // WAITING.BIN comes after the result line, so once it shows, the model has already read the
  // reported success. The cancel below must still outrank it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->currentFile() == "WAITING.BIN"; }, kTimeoutMs));
  model->cancelImport();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model->importing(); }, kTimeoutMs));
  EXPECT_EQ(model->message(), "Import cancelled.");
  EXPECT_EQ(model->statusTone(), LauncherModel::Quiet) << "the user's own cancel is no error";
  model->cancelImport();  // nothing left to cancel
}

TEST_F(LauncherModelTest, CancelledImportThatReportsItsStopIsShownAsCancelled) {
  auto model = makeModel();
  fake.setImportChunks({"@stoppable"});
  model->importImage(QUrl::fromLocalFile("/discs/image.chd"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->currentFile() == "STOPPABLE"; }, kTimeoutMs));
  model->cancelImport();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model->importing(); }, kTimeoutMs));
  EXPECT_EQ(model->message(), "Import cancelled.");
  EXPECT_EQ(model->statusTone(), LauncherModel::Quiet);
  // Left by the fake's clean-up, beside the disc folder rather than in it. It shows that the
  // importer was asked to stop and not simply killed.
  EXPECT_TRUE(QFile::exists(model->paths().disc() + ".cleaned"));
}

TEST_F(LauncherModelTest, StatusSaysImportingWhileTheImportRuns) {
  auto model = makeModel();
  fake.setImportChunks({"@hang"});
  model->importImage(QUrl::fromLocalFile("/discs/image.iso"));
  EXPECT_EQ(model->statusText(), QStringLiteral("Importing\u2026"));
  model->cancelImport();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model->importing(); }, kTimeoutMs));
}

TEST_F(LauncherModelTest, QuittingDuringAnImportStopsTheImporterAndLetsItCleanUp) {
  auto model = makeModel();
  fake.setImportChunks({"@stoppable"});
  model->importImage(QUrl::fromLocalFile("/discs/image.chd"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->currentFile() == "STOPPABLE"; }, kTimeoutMs));
  const QString cleaned = model->paths().disc() + ".cleaned";
  // The file is looked for right after this, without a wait, so the destructor has to block until
  // the importer has cleaned up.
  model.reset();
  EXPECT_TRUE(QFile::exists(cleaned)) << "the importer got the terminate signal and had time to clean up";
}

// canPlay() needs both a runtime, here the run script, and an installed disc. The test never calls
// refresh(): the model has to start the check by itself when the import ends.
TEST_F(LauncherModelTest, SuccessfulImportIsFollowedByACheckThatEnablesPlay) {
  FakeBundle::installFake("game.sh", fake.paths().runScript());
  auto model = makeModel();
  ASSERT_FALSE(model->installed());
  importWith(*model, {"@mark", "result 0 Imported 1 files (0 MB).\\n"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return model->installed(); }, kTimeoutMs));
  EXPECT_TRUE(model->canPlay());
}

TEST_F(LauncherModelTest, MissingImporterIsReportedWithThePlatformsReason) {
  auto model = makeModel();
  QFile::remove(fake.paths().importTool());
  model->importImage(QUrl::fromLocalFile("/discs/image.iso"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model->importing(); }, kTimeoutMs));
  EXPECT_TRUE(model->failed());
  EXPECT_TRUE(model->message().startsWith("Could not start the importer: ")) << model->message().toStdString();
  EXPECT_GT(model->message().size(), QStringLiteral("Could not start the importer: ").size());
}

TEST_F(LauncherModelTest, NewImportClearsTheLastOutcome) {
  auto model = makeModel();
  importWith(*model, {"result 3 Wrong disc.\\n"});
  ASSERT_TRUE(model->failed());
  fake.setImportChunks({"@hang"});
  model->importImage(QUrl::fromLocalFile("/discs/next.zso"));
  // Nothing has run the event loop since importImage(), so the old outcome must be cleared by the
  // call itself and not by the new importer's first output.
  EXPECT_FALSE(model->failed());
  EXPECT_EQ(model->message(), "");
  EXPECT_EQ(model->progress(), 0);
  EXPECT_EQ(model->currentFile(), "next.zso");
  model->cancelImport();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model->importing(); }, kTimeoutMs));
}

// The fake game leaves its traces under the FAKE_GAME_RECORD prefix: "game.1" for its first start
// and so on, "game.count" for the number of starts and "game.pid" for its process.
class LauncherGameTest : public LauncherModelTest {
 protected:
  // The record the fake game wrote at its n-th start.
  QString record(int start) const { return testing::readText(fake.file("game.%1").arg(start)); }
  int starts() const { return testing::readText(fake.file("game.count")).trimmed().toInt(); }

  // Waits for the count as well as for running(): between a status 75 and the restart running() is
  // false for a moment, which alone would end the wait too early. The count is a lower bound, so
  // callers check starts() again to catch a start too many.
  void playUntilStopped(LauncherModel& model, int expectedStarts) {
    model.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return starts() >= expectedStarts && !model.running(); }, kTimeoutMs));
    settle(model);
  }

  qint64 gamePid() const { return testing::readText(fake.file("game.pid")).trimmed().toLongLong(); }

  ScopedEnv record_{"FAKE_GAME_RECORD", fake.file("game")};
};

TEST_F(LauncherGameTest, ReleaseLayoutRestartsOnStatus75WithAFreshLog) {
  fake.installGame();
  ScopedEnv exits("FAKE_GAME_EXITS", "75 0");
  auto model = makeModel();
  QList<bool> running;
  QObject::connect(model.get(), &LauncherModel::runningChanged, [&] { running.append(model->running()); });
  playUntilStopped(*model, 2);

  EXPECT_EQ(starts(), 2);
  EXPECT_EQ(running, QList<bool>({true, false, true, false}));
  const QString home = model->paths().home();
  EXPECT_TRUE(record(2).contains("cwd=" + home + "\n"));
  EXPECT_TRUE(record(2).contains("\narg=" + home + "/disc/SLUS_298.76\n"));
  EXPECT_TRUE(record(2).contains("\nZEL_GS_CONTROL=producer\n"));

  const QString logFolder = model->paths().logs();
  const QStringList logs = QDir(logFolder).entryList({"run-*.log"}, QDir::Files, QDir::Name);
  ASSERT_FALSE(logs.isEmpty());
  EXPECT_TRUE(logs.back().contains(QRegularExpression("^run-\\d{8}-\\d{6}\\.log$")));
  const QString lastLog = testing::readText(logFolder + "/" + logs.back());
  EXPECT_TRUE(lastLog.contains("run 2\n"));
  EXPECT_TRUE(lastLog.contains("run 2 error\n"));
  // Log names go down to the second, so both starts can share one file. "run 1" must be missing
  // even then, which means that a start empties the log it is given.
  EXPECT_FALSE(lastLog.contains("run 1"));
  EXPECT_FALSE(model->failed());
}

TEST_F(LauncherGameTest, ReleaseLayoutDoesNotRestartOnOtherStatuses) {
  fake.installGame();
  for (const char* status : {"0", "1"}) {
    // The fake picks its exit status by the number of starts so far; without this the second pass
    // would count on from the first.
    QFile::remove(fake.file("game.count"));
    ScopedEnv exits("FAKE_GAME_EXITS", status);
    auto model = makeModel();
    playUntilStopped(*model, 1);
    EXPECT_EQ(starts(), 1) << status;
  }
}

TEST_F(LauncherGameTest, GameOutlivesTheLauncherAndKeepsWritingItsLog) {
  fake.installGame();
  ScopedEnv exits("FAKE_GAME_EXITS", "linger");
  auto model = makeModel();
  model->play();
  ASSERT_TRUE(model->running());
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(fake.file("game.pid")); }, kTimeoutMs));
  const QString log = model->runLog();
  const qint64 pid = gamePid();
  model.reset();

  // Gives the game time to die if quitting the launcher took it along, before the first size is
  // taken.
  QTest::qWait(300);
  const qint64 before = QFileInfo(log).size();
  QTest::qWait(300);
  // Signal 0 delivers nothing; kill() only tells whether the process exists.
  const bool alive = ::kill(static_cast<pid_t>(pid), 0) == 0;
  const qint64 after = QFileInfo(log).size();
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  EXPECT_TRUE(alive) << "quitting the launcher must not end the game";
  EXPECT_GT(after, before) << "the game still writes its run log";
}

struct GameEndCase {
  const char* name;
  const char* exits;
  bool release;
  const char* message;  // empty: a normal end
};

void PrintTo(const GameEndCase& end, std::ostream* out) { *out << end.name; }

class LauncherGameEnd : public LauncherGameTest, public ::testing::WithParamInterface<GameEndCase> {};

TEST_P(LauncherGameEnd, ErrorsAreToldInOneSentenceWithTheLog) {
  const GameEndCase& c = GetParam();
  if (c.release) {
    fake.installGame();
  } else {
    FakeBundle::installFake("game.sh", fake.paths().runScript());
    QDir().mkpath(fake.paths().home() + "/runtime");
  }
  ScopedEnv exits("FAKE_GAME_EXITS", c.exits);
  auto model = makeModel();
  playUntilStopped(*model, 1);
  const bool error = *c.message != '\0';
  EXPECT_EQ(model->message(), QString::fromUtf8(c.message));
  EXPECT_EQ(model->failed(), error);
  EXPECT_EQ(model->logOffered(), error);
  EXPECT_TRUE(testing::readText(model->runLog()).contains("run 1 error\n"));
}

// Status 75 from a run script is no error, but it brings no restart either. A game ended by a
// signal is described by the signal's number and name instead of a status.
INSTANTIATE_TEST_SUITE_P(
    Launcher, LauncherGameEnd,
    ::testing::Values(GameEndCase{"NormalEnd", "0", true, ""},
                      GameEndCase{"ErrorStatus", "3", true, "The game quit unexpectedly (status 3)."},
                      GameEndCase{"KilledBySignal", "kill", true, "The game quit unexpectedly (signal 9, Killed)."},
                      GameEndCase{"DevelopmentErrorStatus", "1", false, "The game quit unexpectedly (status 1)."},
                      GameEndCase{"DevelopmentRestartRequestIsNoError", "75", false, ""}),
    [](const ::testing::TestParamInfo<GameEndCase>& param) { return std::string(param.param.name); });

TEST_F(LauncherGameTest, WithoutAGameRuntimePlayIsOffAndSaysWhereOneGoes) {
  auto model = makeModel();
  QDir().mkpath(model->paths().disc());
  testing::writeText(model->paths().disc() + "/imported", "");
  model->refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->installed(); }, kTimeoutMs));
  EXPECT_EQ(model->runtimeNote(), noRuntimeNote(model->paths()));
#ifdef Q_OS_MACOS
  EXPECT_TRUE(model->runtimeNote().contains(model->paths().runScript()));
#else
  EXPECT_TRUE(model->runtimeNote().contains(pathInWords(model->paths().home() + "/runtime")));
#endif
  EXPECT_FALSE(model->canPlay());

  model->play();
  EXPECT_TRUE(model->failed());
  EXPECT_EQ(model->message(), noRuntimeNote(model->paths()));
  EXPECT_FALSE(model->message().contains("chdir"));

  FakeBundle::installFake("game.sh", model->paths().runScript());
  model->refresh();
  // The runtime is looked up during refresh() itself, so this needs no wait, unlike the disc
  // check.
  EXPECT_EQ(model->runtimeNote(), "");
  EXPECT_TRUE(model->canPlay());
}

TEST_F(LauncherGameTest, DevelopmentLayoutRunsTheScriptAndNeverRestarts) {
  const Paths paths = fake.paths();
  FakeBundle::installFake("game.sh", paths.runScript());
  // Started by its interpreter, a run script needs no permission to be run itself.
  QFile::setPermissions(paths.runScript(), QFile::ReadOwner | QFile::WriteOwner);
  QDir().mkpath(paths.home() + "/runtime");
  ScopedEnv exits("FAKE_GAME_EXITS", "75");
  auto model = makeModel();
  playUntilStopped(*model, 1);

  EXPECT_EQ(starts(), 1);
  EXPECT_TRUE(record(1).contains("cwd=" + paths.home() + "/runtime\n"));
  EXPECT_TRUE(record(1).contains("\narg=" + paths.disc() + "\n"));
  // A run script gets the launcher's environment as it is, without the settings a runtime program
  // is given.
  EXPECT_FALSE(record(1).contains("ZEL_GS_CONTROL="));
  const QString log = testing::readText(model->runLog());
  EXPECT_TRUE(model->runLog().startsWith(paths.logs() + "/run-"));
  EXPECT_TRUE(log.contains("run 1\n"));
  EXPECT_TRUE(log.contains("run 1 error\n"));
}

#ifndef Q_OS_MACOS
// The built game on Linux plays with the first runtime it finds: a fake one is put in each place in turn, the
// later places first, and each Play starts the one in the earliest place that has one.
TEST_F(LauncherGameTest, BuiltGamePlaysWithTheRuntimeOfTheFirstPlace) {
  const QString game = fake.file("data/orvane/game");
  FakeBundle::installFake("importer.sh", game + "/bin/orvane-disc-import");
  const Paths paths = Paths::programFolder(game).withSystemRuntime(fake.file("usr/lib/orvane/runtime"));
  // The list is built while the game's folder has no runtime, so paths.home() is still the
  // ORVANE_HOME folder here. It changes with the layout later, which is why the folder expected
  // below asks for it again.
  const struct {
    QString piece;
    bool script;  // a run script runs in its runtime folder and cannot ask for a new start with status 75
  } places[] = {
      {fake.file("usr/lib/orvane/runtime/scripts/orvane_run.sh"), true},
      {paths.home() + "/runtime/Tessrin", false},
      {game + "/lib/runtime/Tessrin", false},
  };
  LauncherModel model(paths);
  settle(model);
  int total = 0;
  for (const auto& place : places) {
    FakeBundle::installFake("game.sh", place.piece);
    // The fake's "#!/bin/sh" line starts a run script, which need not be executable.
    if (place.piece.endsWith(".sh")) QFile::setPermissions(place.piece, QFile::ReadOwner | QFile::WriteOwner);
    // The statuses are counted over all starts, so those already made are filled with 0. The
    // script gets "75 0" and starts once. The data folder's program gets "0 75 0", where starts 2
    // and 3 take 75 and 0. The game's own gets "0 0 0 75 0" and ends at a total of 5.
    ScopedEnv exits("FAKE_GAME_EXITS", QString("0 ").repeated(total) + "75 0");
    model.refresh();
    EXPECT_EQ(model.runtimeNote(), "") << place.piece.toStdString();
    total += place.script ? 1 : 2;
    playUntilStopped(model, total);
    EXPECT_EQ(starts(), total) << place.piece.toStdString();
    // A runtime program runs in the data folder: the user's, once the game carries its own runtime.
    const QString folder = place.script ? fake.file("usr/lib/orvane/runtime") : paths.home();
    EXPECT_TRUE(record(total).contains("cwd=" + folder + "\n")) << record(total).toStdString();
    EXPECT_FALSE(model.failed()) << model.message().toStdString();
  }
}
#endif

TEST_F(LauncherGameTest, LaunchFailureIsReportedAndALaterStartClearsOnlyTheMessage) {
  // The file is executable, so it passes as the release layout's game, but its interpreter does
  // not exist and the start itself fails.
  testing::writeText(fake.paths().bundledGame(), "#!/nonexistent/interpreter\n");
  QFile::setPermissions(fake.paths().bundledGame(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  auto model = makeModel();
  model->play();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model->message().isEmpty(); }, kTimeoutMs));
  EXPECT_TRUE(model->message().startsWith("Could not start the game: ")) << model->message().toStdString();
  EXPECT_TRUE(model->failed());
  EXPECT_FALSE(model->running());

  fake.installGame();
  playUntilStopped(*model, 1);
  EXPECT_EQ(model->message(), "");
  // failed() is left over from the first start: a game start clears the message alone, while a new
  // import clears both.
  EXPECT_TRUE(model->failed());
}

}  // namespace
}  // namespace orvane
