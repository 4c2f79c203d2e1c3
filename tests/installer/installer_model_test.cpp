// The installer model: its tools check and installation, the build script's output protocol line by line, and
// whole builds run by small fake scripts (success, failures, cancellation, launch failure, split output).
#include "installer/installer_model.h"

#include "fake_platform.h"
#include "orvane/progress_text.h"
#include "orvane/user_folders.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <signal.h>

namespace orvane::installer {
namespace {

using testing::FakePlatform;
using testing::PlatformCalls;
using testing::run;
using testing::toolsMissing;
using testing::toolsThere;
using Phase = InstallerModel::Phase;

// Upper bound, in milliseconds, on a single wait. A wait returns as soon as its condition holds,
// so a passing test does not spend it. It is shorter than the 30 and 60 second sleeps in the fake
// scripts: a cancel that did not work runs into the timeout instead of passing because the script
// ended by itself.
constexpr int kTimeoutMs = 20000;

// Parameterised cases are named by their `name` field.
struct CaseName {
  // A template, so that one functor can name the cases of all the parameter structs below; the one
  // thing it asks of them is a `name` member. GoogleTest wants these names unique within a suite
  // and made of letters and digits, which is why the cases carry names such as "StepWithName".
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& test) const {
    return test.param.name;
  }
};
constexpr CaseName caseName;

// Gives each test a temporary folder of its own, laid out as the model expects its resources:
// Resources/kit, and beside the kit the build script that writeScript() puts there. Models are
// made on a FakePlatform, so the outcome of the tools check is chosen by the test and opened apps
// are recorded instead of launched.
class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // mkpath creates Resources on the way to kit; writeScript() needs that folder to exist because
    // opening a file does not create its parents.
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("Resources/kit")));
    // Opening for writing creates the image as an empty file. That is enough here: the fake
    // scripts do not read it, they are just handed its path.
    QFile image(imagePath());
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
  }

  QString resources() const { return dir_.filePath(QStringLiteral("Resources")); }
  // The blank in the file name is deliberate test data: StartSetsTheFieldsAndPassesTheArguments
  // compares the argument list and would see a path that was split in two.
  QString imagePath() const { return dir_.filePath(QStringLiteral("my disc.iso")); }
  QUrl image() const { return QUrl::fromLocalFile(imagePath()); }

  // The build script the next build runs: Python, with sys, os and time imported.
  void writeScript(const char* body) const {
    // The script replaces the one written before, so a test can change what the next build does
    // while keeping its model, as SecondBuildWithoutDoneFailsAfterAFinishedOne does. Truncation
    // matters there: without it a shorter body would leave the tail of the longer one behind.
    QFile script(QDir(resources()).filePath(QStringLiteral("orvane_install.py")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write("import os, sys, time\n");
    script.write(body);
  }

  // The defaults describe a machine with its tools and the fixture's own resources. A null
  // `resourcesDir` stands for that default, whereas an empty but non-null string is handed on
  // unchanged; InstallWithoutResourcesDoesNothing relies on the difference to test an empty
  // folder.
  std::unique_ptr<InstallerModel> makeModel(QList<ToolRequirement> tools = toolsThere(),
                                            ToolsInstallation installation = {},
                                            QString resourcesDir = QString(),
                                            QString interpreter = QString::fromLatin1(InstallerModel::kInterpreter)) {
    return std::make_unique<InstallerModel>(
        std::make_unique<FakePlatform>(std::move(tools), std::move(installation), calls_),
        resourcesDir.isNull() ? resources() : resourcesDir, std::move(interpreter));
  }

  // The tools check runs asynchronously and a new model starts in Checking, where install() is
  // refused. Tests that build therefore have to get past the check first.
  std::unique_ptr<InstallerModel> readyModel() {
    auto model = makeModel();
    waitForPhase(*model, Phase::Ready);
    return model;
  }

  static void waitForPhase(const InstallerModel& model, Phase phase) {
    // qWaitFor runs the event loop while it polls, and the model needs that to hear about its
    // child processes; a plain sleep would never see the phase change. A timeout is recorded with
    // both phase numbers but does not stop the test, so later expectations still run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.phase() == phase; }, kTimeoutMs))
        << "phase is " << static_cast<int>(model.phase()) << ", expected " << static_cast<int>(phase);
  }

  // Starts a build of the script written before and waits until it has ended.
  void build(InstallerModel& model) const {
    model.install(image());
    // install() enters Working before it returns. This check also guards the wait below, whose
    // condition "no longer Working" would be true at once if the build had never started. Which
    // end was reached, Finished or Failed, is left to the caller.
    ASSERT_EQ(model.phase(), Phase::Working);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.phase() != Phase::Working; }, kTimeoutMs));
  }

  QTemporaryDir dir_;
  // Shared with the FakePlatform that the model owns, so the test can read what was opened or
  // revealed without reaching into the model.
  std::shared_ptr<PlatformCalls> calls_ = std::make_shared<PlatformCalls>();
};

// ---- The output protocol, one line at a time --------------------------------------------------------------------

struct Fields {
  int step;
  QString stepName;
  double progress;
  QString detail;
  QString message;
};

// One output line and the complete state expected after it. Comparing all five fields, not just
// those the line is about, also catches a line that changes something it should leave alone.
struct LineCase {
  const char* name;
  const char* line;
  Fields expected;
};

// Every case starts from this state.
const Fields kBefore{1, QStringLiteral("Translate the game code"), 0.25, QStringLiteral("before"),
                     QStringLiteral("earlier")};

class InstallerProtocol : public InstallerTest, public ::testing::WithParamInterface<LineCase> {};

// Brings a ready model into the state kBefore by way of the protocol itself, applies one line and
// compares. "progress 1 4 before" gives 1/4 = 0.25 and the detail "before"; "earlier" matches no
// keyword and so becomes the message, without a line feed because the message was empty.
TEST_P(InstallerProtocol, AppliesLine) {
  auto model = readyModel();
  model->handle(u"step 1 Translate the game code");
  model->handle(u"progress 1 4 before");
  model->handle(u"earlier");
  // If the starting state is not reached, the comparison below would say nothing about the line
  // under test, so the case ends here.
  ASSERT_EQ(model->step(), kBefore.step);
  ASSERT_EQ(model->progress(), kBefore.progress);

  model->handle(QString::fromUtf8(GetParam().line));
  const Fields& expected = GetParam().expected;
  EXPECT_EQ(model->step(), expected.step);
  EXPECT_EQ(model->stepName(), expected.stepName);
  EXPECT_DOUBLE_EQ(model->progress(), expected.progress);
  EXPECT_EQ(model->detail(), expected.detail);
  EXPECT_EQ(model->message(), expected.message);
}

// Builds an expected state from kBefore with just the named fields replaced, so a table row lists
// nothing but the effects of its line. For example {"progress", 0.5} alone also states that step,
// step name, detail and message stay as they were. A line that must be ignored is paired with
// kBefore itself.
Fields with(std::initializer_list<std::pair<const char*, QVariant>> changes) {
  Fields fields = kBefore;
  for (const auto& [field, value] : changes) {
    // Wrapped in a QByteArray so that == compares the characters; between two const char pointers
    // it would compare addresses.
    const QByteArray name(field);
    if (name == "step") fields.step = value.toInt();
    if (name == "stepName") fields.stepName = value.toString();
    if (name == "progress") fields.progress = value.toDouble();
    if (name == "detail") fields.detail = value.toString();
    if (name == "message") fields.message = value.toString();
  }
  return fields;
}

// An accepted step line sets number and name, returns progress to 0 and empties the detail, but
// leaves the message. A progress line whose amount done is readable and followed by a total field
// updates the detail even when the quotient is unusable: 30/0 keeps 0.25, and so does 1e308/1e-10,
// which exceeds the range of double. Blanks before the total are skipped, but one blank alone
// separates it from the detail, so "60  two  blanks" yields " two  blanks". A line that merely
// resembles a keyword, such as "stepping 3 Link", is free text and is appended to the message.
INSTANTIATE_TEST_SUITE_P(
    Installer, InstallerProtocol,
    ::testing::Values(
        LineCase{"StepWithName", "step 2 Compile", with({{"step", 2}, {"stepName", "Compile"}, {"progress", 0.0},
                                                          {"detail", ""}})},
        LineCase{"StepNameWithBlanks", "step 4 Put Orvane.app  together",
                 with({{"step", 4}, {"stepName", "Put Orvane.app  together"}, {"progress", 0.0}, {"detail", ""}})},
        LineCase{"StepWithoutName", "step 3", with({{"step", 3}, {"stepName", ""}, {"progress", 0.0},
                                                    {"detail", ""}})},
        LineCase{"StepWithSigns", "step +3 Link", with({{"step", 3}, {"stepName", "Link"}, {"progress", 0.0},
                                                        {"detail", ""}})},
        LineCase{"StepNegative", "step -1 Before", with({{"step", -1}, {"stepName", "Before"}, {"progress", 0.0},
                                                         {"detail", ""}})},
        LineCase{"StepBeyondTheLast", "step 9 Extra", with({{"step", 9}, {"stepName", "Extra"}, {"progress", 0.0},
                                                            {"detail", ""}})},
        LineCase{"StepWithoutNumber", "step", kBefore},
        LineCase{"StepWithBlankOnly", "step ", kBefore},
        LineCase{"StepNotInteger", "step two Compile", kBefore},
        LineCase{"StepFraction", "step 2.5 Compile", kBefore},
        LineCase{"StepDoubleBlank", "step  2 Compile", kBefore},
        LineCase{"StepSignOnly", "step + Compile", kBefore},
        LineCase{"StepTooLarge", "step 99999999999999999999 Compile", kBefore},
        LineCase{"ProgressWithDetail", "progress 30 60 SYSTEM.CNF", with({{"progress", 0.5},
                                                                           {"detail", "SYSTEM.CNF"}})},
        LineCase{"ProgressZeroTotal", "progress 30 0 SYSTEM.CNF", with({{"detail", "SYSTEM.CNF"}})},
        LineCase{"ProgressNegativeTotal", "progress 30 -5 file", with({{"detail", "file"}})},
        LineCase{"ProgressTotalNotNumber", "progress 30 many file", with({{"detail", "file"}})},
        LineCase{"ProgressOverflowingQuotient", "progress 1e308 1e-10 file", with({{"detail", "file"}})},
        LineCase{"ProgressWithoutDetail", "progress 30 60", with({{"progress", 0.5}, {"detail", ""}})},
        LineCase{"ProgressTrailingBlank", "progress 30 60 ", with({{"progress", 0.5}, {"detail", ""}})},
        LineCase{"ProgressDetailWithBlanks", "progress 15 60 DATA/MY FILE.BIN",
                 with({{"progress", 0.25}, {"detail", "DATA/MY FILE.BIN"}})},
        LineCase{"ProgressBlanksBeforeTotal", "progress 30   60  two  blanks",
                 with({{"progress", 0.5}, {"detail", " two  blanks"}})},
        LineCase{"ProgressFractions", "progress 1.5e1 6e1", with({{"progress", 0.25}, {"detail", ""}})},
        LineCase{"ProgressDoneNotNumber", "progress thirty 60 file", kBefore},
        LineCase{"ProgressDoneNotFinite", "progress nan 60 file", kBefore},
        LineCase{"ProgressWithoutTotal", "progress 30", kBefore},
        LineCase{"ProgressOnlyBlanksAfterDone", "progress 30    ", kBefore},
        LineCase{"ProgressEmptyDone", "progress  30 60", kBefore},
        LineCase{"LogKeepsBlanks", "log Copying  two   spaces ", with({{"detail", "Copying  two   spaces "}})},
        LineCase{"LogWithoutText", "log", with({{"detail", ""}})},
        LineCase{"ErrorReplacesMessage", "error The disc is not supported.",
                 with({{"message", "The disc is not supported."}})},
        LineCase{"FreeLineAppends", "Traceback (most recent call last):",
                 with({{"message", "earlier\nTraceback (most recent call last):"}})},
        LineCase{"EmptyLineAddsLineFeed", "", with({{"message", "earlier\n"}})},
        LineCase{"KeywordPrefixIsFreeText", "stepping 3 Link", with({{"message", "earlier\nstepping 3 Link"}})},
        LineCase{"KeywordCaseMatters", "Step 3 Link", with({{"message", "earlier\nStep 3 Link"}})},
        LineCase{"KeywordNeedsItsBlank", "progress\t1 2", with({{"message", "earlier\nprogress\t1 2"}})}),
    caseName);

// Line feeds are placed between lines, not after them: an empty line on an empty message leaves it
// empty, and three lines give "one\ntwo\nthree" with nothing at the end. An error line then
// replaces all that was gathered.
TEST_F(InstallerTest, EmptyLineKeepsAnEmptyMessageEmpty) {
  auto model = readyModel();
  model->handle(u"");
  EXPECT_EQ(model->message(), QString());
  for (const char16_t* line : {u"one", u"two", u"three"}) model->handle(line);
  EXPECT_EQ(model->message(), QStringLiteral("one\ntwo\nthree"));
  model->handle(u"error Only this.");
  EXPECT_EQ(model->message(), QStringLiteral("Only this."));
}

// Output without end keeps its last lines, whole, and no more than a few pages of them.
TEST_F(InstallerTest, EndlessFreeOutputKeepsItsLastLines) {
  auto model = readyModel();
  // At about 20 characters a line this comes to roughly four million characters, far beyond the
  // limit checked below, so the message has to be trimmed many times over.
  constexpr int kLines = 200000;
  for (int line = 0; line < kLines; ++line) model->handle(QStringLiteral("compiler note %1").arg(line));
  const QString message = model->message();
  EXPECT_TRUE(message.endsWith(QStringLiteral("\ncompiler note %1").arg(kLines - 1)));
  // Trimming must cut at a line boundary; a cut in the middle of a line would leave a fragment in
  // front.
  EXPECT_TRUE(message.startsWith(QStringLiteral("compiler note ")));
  EXPECT_LE(message.size(), 32768);
  // The lower bound keeps trimming from discarding too much: at 21 characters with the line feed,
  // 16384 characters are still about 780 lines of context.
  EXPECT_GE(message.size(), 16384);
  const QStringList lines = message.split(u'\n');
  // Shows that the kept lines are an unbroken run up to the last. If 1000 lines were kept, the
  // first has to be number 200000 - 1000 = 199000; a line lost in between would make the count too
  // small and the expected number too high.
  EXPECT_EQ(lines.front(), QStringLiteral("compiler note %1").arg(kLines - lines.size()));
}

TEST_F(InstallerTest, DoneLineNamesTheWholePath) {
  auto model = readyModel();
  // Everything after the keyword and its blank is the path, so the blank in "My Apps" does not end
  // it.
  model->handle(u"done /home/someone/My Apps/Orvane.app");
  EXPECT_EQ(model->appUrl(), QUrl::fromLocalFile(QStringLiteral("/home/someone/My Apps/Orvane.app")));
  model->handle(u"done ");
  EXPECT_EQ(model->appUrl(), QUrl::fromLocalFile(QStringLiteral("/home/someone/My Apps/Orvane.app")))
      << "a done line without a path names no app";
}

TEST_F(InstallerTest, StepRowsFollowTheStep) {
  using State = BuildStepList::State;
  auto model = readyModel();
  BuildStepList& rows = *model->steps();
  // Rows are numbered like the steps, 0 to 4, so the row index can be compared with the step
  // number directly.
  ASSERT_EQ(rows.rowCount(), 5);
#ifdef Q_OS_MACOS
  EXPECT_EQ(rows.data(rows.index(4), BuildStepList::NameRole).toString(), QStringLiteral("Put Orvane.app together"));
#else
  EXPECT_EQ(rows.data(rows.index(4), BuildStepList::NameRole).toString(), QStringLiteral("Put the game together"));
#endif

  // Counts the notifications: moving from step 0 to step 2 alters several rows but must reach the
  // views as one dataChanged, not one for each row.
  QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
  model->handle(u"step 2 Compile");
  EXPECT_EQ(changed.count(), 1);
  // Rows below the current step are done and rows above it wait. With step 2 that is Done for 0
  // and 1, Current for 2, Waiting for 3 and 4.
  const QList<State> atTwo{State::Done, State::Done, State::Current, State::Waiting, State::Waiting};
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(rows.data(rows.index(row), BuildStepList::StateRole).value<State>(), atTwo[row]) << row;
  }
  // Step numbers outside the rows are accepted. 7 lies above all rows, so all are done and none is
  // current; -1 lies below them, so all wait.
  model->handle(u"step 7 Beyond");
  for (int row = 0; row < 5; ++row) EXPECT_EQ(rows.stateOf(row), State::Done) << row;
  model->handle(u"step -1 Before");
  for (int row = 0; row < 5; ++row) EXPECT_EQ(rows.stateOf(row), State::Waiting) << row;
  // Row 5 is one past the end: index() gives an invalid index for it, and data() must answer that
  // with an invalid QVariant.
  EXPECT_FALSE(rows.data(rows.index(5), BuildStepList::NameRole).isValid());
}

// Covers the two kinds of progress display. Step 0 reports byte counts and gets a percentage with
// amounts; later steps may report a total of 0, which means "running, length unknown" and is shown
// by progressMeasured() being false.
TEST_F(InstallerTest, ImportShowsPercentAndAmountsStepsOfOneProgramAMovingBar) {
  auto model = readyModel();
  model->handle(u"step 0 Import the disc");
  EXPECT_FALSE(model->progressMeasured()) << "nothing reported yet";
  // 1 GiB of 3 GiB, a third, shown as 33%. The total, 3221225472, is above 2147483647, the largest
  // signed 32-bit value, so an implementation that narrowed it would fail here.
  model->handle(u"progress 1073741824 3221225472 DATA/MOVIES/OPENING.PSS");
  EXPECT_TRUE(model->progressMeasured());
  // The byte counts of a DVD image, over 2 GiB, in the desktop's units.
  EXPECT_EQ(model->progressText(), QLocale().toString(33) + QStringLiteral("% \u00b7 ") +
                                       dataSizeText(1073741824) + QStringLiteral(" of ") + dataSizeText(3221225472));
  EXPECT_EQ(model->detail(), QStringLiteral("DATA/MOVIES/OPENING.PSS"));

  // A step that runs one program: a total of 0 until it has ended, then done.
  model->handle(u"step 2 Compile");
  EXPECT_FALSE(model->progressMeasured());
  EXPECT_EQ(model->progressText(), QString()) << "the import's figures are gone with its step";
  // The total of 0 gives no fraction, but the detail is still taken, so the user sees which file
  // is being worked on.
  model->handle(u"progress 0 0 duskvane_effects.cpp");
  EXPECT_FALSE(model->progressMeasured());
  EXPECT_EQ(model->detail(), QStringLiteral("duskvane_effects.cpp"));
  // 1 of 1 makes the step measured and complete, a progress of 1.0.
  model->handle(u"progress 1 1 duskvane_effects.o");
  EXPECT_TRUE(model->progressMeasured());
  EXPECT_DOUBLE_EQ(model->progress(), 1.0);
  EXPECT_EQ(model->progressText(), QString()) << "only the import counts bytes";
}

// ---- Whole builds ------------------------------------------------------------------------------------------------

TEST_F(InstallerTest, StartSetsTheFieldsAndPassesTheArguments) {
  // The script records its arguments next to itself and then sleeps, which keeps the build in
  // Working while the test looks at the fields and tries a second install.
  writeScript(
      "open(os.path.join(os.path.dirname(sys.argv[0]), 'argv.txt'), 'w').write('\\n'.join(sys.argv))\n"
      "time.sleep(30)\n");
  auto model = readyModel();
  // Fills each field with leftovers of an earlier build, among them an app path and a message, so
  // that the checks after install() prove a reset and not just initial values.
  model->handle(u"step 3 Link");
  model->handle(u"progress 1 2 half");
  model->handle(u"done /old/Orvane.app");
  model->handle(u"left over");

  model->install(image());
  EXPECT_EQ(model->phase(), Phase::Working);
  EXPECT_EQ(model->step(), 0);
  // The first step's number and name are set by the model itself before the script has printed
  // anything; this script in fact never prints a step line.
  EXPECT_EQ(model->stepName(), QStringLiteral("Import the disc"));
  EXPECT_EQ(model->progress(), 0.0);
  // Until the first progress line arrives, the detail shows the image's file name without its
  // folder.
  EXPECT_EQ(model->detail(), QStringLiteral("my disc.iso"));
  EXPECT_EQ(model->message(), QString());
  EXPECT_FALSE(model->appUrl().isValid());

  const QString argvFile = QDir(resources()).filePath(QStringLiteral("argv.txt"));
  // Waits for content and not for mere existence: the script creates the file empty and fills it a
  // moment later. A new QFileInfo is made on each poll so that no cached size is read.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(argvFile).size() > 0; }, kTimeoutMs));
  QFile written(argvFile);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QDir folder(resources());
  // The first entry is sys.argv[0], the script's own path. The order matters to other fake scripts
  // too: kScriptWithAChild takes the kit folder from sys.argv[2].
  EXPECT_EQ(QString::fromUtf8(written.readAll()).split(u'\n'),
            (QStringList{folder.filePath(QStringLiteral("orvane_install.py")), QStringLiteral("--kit"),
                         folder.filePath(QStringLiteral("kit")), QStringLiteral("--image"), imagePath()}));

  // One build at a time: a second image while this one runs changes nothing.
  model->install(QUrl::fromLocalFile(QStringLiteral("/elsewhere/other.iso")));
  EXPECT_EQ(model->detail(), QStringLiteral("my disc.iso"));
  // Ends the script now rather than after its 30 seconds. A cancelled build ends in Failed; there
  // is no separate phase for it.
  model->cancel();
  waitForPhase(*model, Phase::Failed);
}

TEST_F(InstallerTest, SucceedsWithDoneLineAndStatusZero) {
  writeScript(
      "for line in ['step 0 Import the disc', 'progress 10 20 SLUS_298.76', 'step 4 Put Orvane.app together',\n"
      "             'log Copying the launcher']:\n"
      "    print(line, flush=True)\n"
      "print('done /tmp/Apps With Blanks/Orvane.app')\n");
  auto model = readyModel();
  QList<Phase> phases;
  // Records the phase at each change, so the check below sees the whole course: Working once,
  // Finished once, and nothing in between or repeated.
  QObject::connect(model.get(), &InstallerModel::phaseChanged, [&] { phases.append(model->phase()); });
  build(*model);
  EXPECT_EQ(phases, (QList<Phase>{Phase::Working, Phase::Finished}));
  EXPECT_EQ(model->step(), 4);
  // The log line came last and replaced the detail; the done line after it leaves the detail
  // alone.
  EXPECT_EQ(model->detail(), QStringLiteral("Copying the launcher"));
  EXPECT_EQ(model->appUrl(), QUrl::fromLocalFile(QStringLiteral("/tmp/Apps With Blanks/Orvane.app")));
  EXPECT_EQ(model->message(), QString());

  // Opening goes through the platform object, here the fake, which notes the address without
  // launching anything.
  model->openApp();
  ASSERT_EQ(calls_->opened.size(), 1);
  EXPECT_EQ(calls_->opened.first(), model->appUrl());
}

// A script body and the message the user must see once the build has failed. The bodies run after
// the imports that writeScript() adds, so they can use os, sys and time directly.
struct EndCase {
  const char* name;
  const char* script;
  const char* message;
};

class InstallerBuildEnd : public InstallerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(InstallerBuildEnd, FailsWithMessage) {
  writeScript(GetParam().script);
  auto model = readyModel();
  build(*model);
  EXPECT_EQ(model->phase(), Phase::Failed);
  EXPECT_EQ(model->message(), QString::fromUtf8(GetParam().message));
}

// Success needs both a done line and exit status 0; the first two cases each lack one of them and,
// having printed no error or free text, get the general message that points to the log. Otherwise
// the script's own words win: an error line, or the free lines joined. Death by a signal without
// any text reads "Cancelled.". The last case ends without a line feed, and its error line must
// still be applied.
INSTANTIATE_TEST_SUITE_P(
    Installer, InstallerBuildEnd,
    ::testing::Values(
        EndCase{"DoneThenStatusOne", "print('done /tmp/Orvane.app', flush=True)\nsys.exit(1)\n",
                "The build stopped. See install.log."},
        EndCase{"StatusZeroWithoutDone", "print('step 4 Put Orvane.app together')\n",
                "The build stopped. See install.log."},
        EndCase{"ErrorLine", "print('step 1 Translate')\nprint('error The game code could not be translated.')\n"
                             "sys.exit(1)\n",
                "The game code could not be translated."},
        EndCase{"FreeOutputGathered", "print('first')\nprint('second')\nprint('third')\nsys.exit(3)\n",
                "first\nsecond\nthird"},
        EndCase{"ErrorAfterFreeOutput", "print('noise')\nprint('error Clean failure.')\nsys.exit(2)\n",
                "Clean failure."},
        EndCase{"KilledBySignal", "import signal\nos.kill(os.getpid(), signal.SIGKILL)\n", "Cancelled."},
        EndCase{"LastLineWithoutLineFeed", "sys.stdout.write('error No line feed at the end.')\nsys.exit(1)\n",
                "No line feed at the end."}),
    caseName);

// Python writes tracebacks to standard error, so this also shows that the model reads that stream
// as well as standard output. Only the beginning and the end are compared because the middle
// contains the temporary path. The end has no line feed: the one that closes the last line adds no
// empty line.
TEST_F(InstallerTest, TracebackKeepsEveryLine) {
  writeScript("raise RuntimeError('boom')\n");
  auto model = readyModel();
  build(*model);
  EXPECT_TRUE(model->message().startsWith(QStringLiteral("Traceback (most recent call last):\n")));
  EXPECT_TRUE(model->message().endsWith(QStringLiteral("RuntimeError: boom")));
}

TEST_F(InstallerTest, LastDoneLineWithoutLineFeedStillCounts) {
  // The done line stays in the model's buffer as an unfinished line until the output ends. It has
  // to be handled then, before success is decided, or this build would count as one without a done
  // line.
  writeScript("sys.stdout.write('step 4 Put Orvane.app together\\ndone /tmp/Orvane.app')\n");
  auto model = readyModel();
  build(*model);
  EXPECT_EQ(model->phase(), Phase::Finished);
  EXPECT_EQ(model->appUrl(), QUrl::fromLocalFile(QStringLiteral("/tmp/Orvane.app")));
}

TEST_F(InstallerTest, LinesSplitAcrossReadsAreAppliedOnceInOrder) {
  // os.write bypasses Python's buffering, and the pauses let the pieces arrive separately. The
  // breaks fall inside "Com|pile" and inside the two bytes C3 A9 of "é", so both lines and
  // characters must be put together across reads. The lone byte FF is not valid UTF-8 and must
  // become U+FFFD without spoiling the rest of the line.
  writeScript(
      "def out(data):\n"
      "    os.write(1, data)\n"
      "    time.sleep(0.15)\n"
      "out(b'step 2 Com')\n"
      "out(b'pile\\nprogress 1 4 a\\nprogress 2 4 b\\nlog caf\\xc3')\n"
      "out(b'\\xa9 \\xff\\n')\n"
      "out(b'done /tmp/Orvane.app\\n')\n");
  auto model = readyModel();
  QList<double> progress;
  QObject::connect(model.get(), &InstallerModel::progressChanged, [&] { progress.append(model->progress()); });
  build(*model);
  EXPECT_EQ(model->phase(), Phase::Finished);
  EXPECT_EQ(model->stepName(), QStringLiteral("Compile"));
  // The exact list shows that neither progress line was lost, doubled or swapped. The step line
  // adds no entry, since progress was already 0 when it arrived.
  EXPECT_EQ(progress, (QList<double>{0.25, 0.5}));
  EXPECT_EQ(model->detail(), QStringLiteral("caf\u00e9 \uFFFD")) << "a character split between reads stays whole";
}

TEST_F(InstallerTest, DoneLineWrittenJustBeforeExitIsHandled) {
  // Many lines and the done line at the very end: the decision waits for every line.
  writeScript(
      "sys.stdout.write(''.join('progress %d 5000 file%d\\n' % (i, i) for i in range(5000)))\n"
      "sys.stdout.write('done /tmp/Orvane.app\\n')\n");
  // The end of the process and its last output are noticed separately, and their order can vary
  // from run to run, so the case is repeated. The output is about 138 KB, more than the 64 KiB a
  // Linux pipe holds by default, so it cannot arrive in a single read.
  for (int round = 0; round < 3; ++round) {
    auto model = readyModel();
    build(*model);
    EXPECT_EQ(model->phase(), Phase::Finished) << round;
    // The last of the 5000 progress lines, with i = 4999, must have been applied and not just the
    // done line after it.
    EXPECT_EQ(model->detail(), QStringLiteral("file4999"));
  }
}

TEST_F(InstallerTest, CancelEndsTheBuild) {
  writeScript("print('step 1 Translate the game code', flush=True)\ntime.sleep(30)\n");
  auto model = readyModel();
  model->install(image());
  // Makes sure the script is really running before the cancel, so the test covers ending a live
  // process and not one still starting.
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->step() == 1; }, kTimeoutMs));
  model->cancel();
  waitForPhase(*model, Phase::Failed);
  // This text stands in because the script printed no free line; CancelKeepsWhatTheScriptSaid
  // covers the other case.
  EXPECT_EQ(model->message(), QStringLiteral("Cancelled."));
  model->cancel();  // nothing left to cancel
  EXPECT_EQ(model->phase(), Phase::Failed);
}

// A script that starts a long-running program of its own, as the real one starts compilers, and notes its id.
constexpr char kScriptWithAChild[] =
    "import subprocess\n"
    "child = subprocess.Popen(['sleep', '60'])\n"
    "open(sys.argv[2] + '.child', 'w').write(str(child.pid))\n"
    "print('step 2 Compile', flush=True)\n"
    "child.wait()\n";

// For tests that must see the end of a process started by the script, which is a grandchild of the
// test program. Ending the interpreter alone would leave such a process running.
class InstallerStopsTheWholeBuild : public InstallerTest {
 protected:
  // Starts the build of kScriptWithAChild and answers its child's process id once the child runs.
  pid_t startBuildWithAChild(InstallerModel& model) {
    writeScript(kScriptWithAChild);
    model.install(image());
    // The script writes the process id before it prints step 2, so once the model shows that step
    // the file can be read.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.step() == 2; }, kTimeoutMs));
    // The script appends ".child" to sys.argv[2], the kit folder, which places the file beside the
    // kit as Resources/kit.child.
    QFile pid(resources() + QStringLiteral("/kit.child"));
    EXPECT_TRUE(pid.open(QIODevice::ReadOnly));
    // An unreadable or empty file gives 0. The callers assert a value above 0 before going on,
    // because kill() with process id 0 would signal the test's own process group.
    return static_cast<pid_t>(pid.readAll().toLongLong());
  }

  // Signal 0 delivers nothing and merely asks whether the process can be signalled; the call fails
  // once the process is gone. A process that has exited but has not been reaped still counts as
  // present, hence the polling. The child sleeps for 60 seconds, so within the 20 second limit it
  // cannot pass by ending normally.
  static bool ends(pid_t pid) {
    return QTest::qWaitFor([pid] { return ::kill(pid, 0) != 0; }, kTimeoutMs);
  }
};

TEST_F(InstallerStopsTheWholeBuild, CancelEndsTheScriptsOwnProgramsToo) {
  auto model = readyModel();
  const pid_t child = startBuildWithAChild(*model);
  ASSERT_GT(child, 0);
  model->cancel();
  waitForPhase(*model, Phase::Failed);
  const bool childEnded = ends(child);
  // Cleans up when the expectation is about to fail, so the sleeping child does not outlive the
  // test. The result is saved first, because after this signal the check would no longer mean
  // anything.
  if (!childEnded) ::kill(child, SIGKILL);
  EXPECT_TRUE(childEnded) << "no compiler is left running";
  EXPECT_TRUE(model->cancelled()) << "the user's own cancel is shown as such, not as an error";
}

TEST_F(InstallerStopsTheWholeBuild, QuittingDuringABuildEndsItAll) {
  auto model = readyModel();
  const pid_t child = startBuildWithAChild(*model);
  ASSERT_GT(child, 0);
  // Destroys the model in the middle of Working, without cancel(): its destructor has to end the
  // script and the script's child.
  model.reset();
  const bool childEnded = ends(child);
  if (!childEnded) ::kill(child, SIGKILL);
  EXPECT_TRUE(childEnded);
}

TEST_F(InstallerTest, FailureIsNotACancel) {
  writeScript("print('error Clean failure.')\nsys.exit(2)\n");
  auto model = readyModel();
  build(*model);
  // Failed is the phase for both a failure and a cancel, so cancelled() is what tells them apart.
  EXPECT_FALSE(model->cancelled());
  EXPECT_EQ(model->logPath(), InstallerModel::installLogPath());
}

// Sets ORVANE_HOME, the data folder of a game without its own runtime, for the object's lifetime.
class ScopedDataFolder {
 public:
  // The old value is read in the member initialiser, which runs before the body overwrites the
  // variable.
  explicit ScopedDataFolder(const QString& folder) : old_(qgetenv("ORVANE_HOME")) {
    qputenv("ORVANE_HOME", folder.toUtf8());
  }
  ~ScopedDataFolder() { qputenv("ORVANE_HOME", old_); }
  ScopedDataFolder(const ScopedDataFolder&) = delete;
  ScopedDataFolder& operator=(const ScopedDataFolder&) = delete;

 private:
  QByteArray old_;
};

// Makes an empty file with execute permission, creating its folders. No content is needed because
// the model looks for a runtime but the tests do not start one.
void makeProgram(const QString& path) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  QFile program(path);
  ASSERT_TRUE(program.open(QIODevice::WriteOnly));
  program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(InstallerTest, FinishedScreenSaysWhenTheGameHasNoRuntime) {
  const ScopedDataFolder data(dir_.filePath(QStringLiteral("data")));
#ifdef Q_OS_MACOS
  const QString game = dir_.filePath(QStringLiteral("Applications/Orvane.app"));
  const QString ownRuntime = game + QStringLiteral("/Contents/MacOS/Tessrin");
#else
  const QString game = dir_.filePath(QStringLiteral("data/game"));
  const QString ownRuntime = game + QStringLiteral("/lib/runtime/Tessrin");
#endif
  // Just the empty game folder exists at first, without a runtime inside it or in the data folder,
  // which is the situation the first text describes.
  ASSERT_TRUE(QDir().mkpath(game));
  writeScript(qPrintable(QStringLiteral("print('done %1')\n").arg(game)));
  auto model = readyModel();
  build(*model);
  ASSERT_EQ(model->phase(), Phase::Finished);
  // The folder named to the user follows ORVANE_HOME, which the object above set to the test's
  // data folder.
  EXPECT_EQ(model->resultText(),
            QStringLiteral("The game is ready; playing needs the game runtime, which is not installed: put it in "
                           "%1.")
                .arg(dir_.filePath(QStringLiteral("data/runtime"))));

  // A runtime in the game's own folder, or one the user keeps in the data folder, is one to play with.
  for (const QString& runtime : {ownRuntime, dir_.filePath(QStringLiteral("data/runtime/Tessrin"))}) {
    makeProgram(runtime);
    // Builds again with the same model, from Finished, so the result text must reflect the
    // runtimes present now and not those found for the build before.
    build(*model);
    EXPECT_EQ(model->resultText(), platformWording().appReady) << runtime.toStdString();
    // Removed so that the next round is decided by its own runtime alone; otherwise the first one
    // would satisfy both.
    QFile::remove(runtime);
  }
}

// Before the build: what the user will have at the end, by where a runtime is (the kit's, the user's, none).
struct RuntimeTextCase {
  const char* name;
  const char* runtime;  // a path under the test folder, or "" for none
  const char* text;     // %1: the test folder
};

class InstallerRuntimeText : public InstallerTest, public ::testing::WithParamInterface<RuntimeTextCase> {};

TEST_P(InstallerRuntimeText, SaysWhatTheBuildWillGive) {
  // Points the data folder into the test folder before the model is made, so a runtime the
  // developer happens to have installed cannot change the text.
  const ScopedDataFolder data(dir_.filePath(QStringLiteral("data")));
  const QString runtime = QString::fromUtf8(GetParam().runtime);
  if (runtime.endsWith(QStringLiteral("Tessrin"))) makeProgram(dir_.filePath(runtime));
  // Script cases get a file without execute permission. "Tessrin.sh" does not end in "Tessrin", so
  // exactly one of the two branches applies to a case, and the empty path of the case "None"
  // matches neither.
  if (runtime.endsWith(QStringLiteral(".sh"))) {
    makeProgram(dir_.filePath(runtime));
    QFile::setPermissions(dir_.filePath(runtime), QFile::ReadOwner | QFile::WriteOwner);
  }
  auto model = readyModel();
  // Texts without a %1 pass through arg() unchanged, so all cases can share this line.
  EXPECT_EQ(model->runtimeText(), QString::fromUtf8(GetParam().text).arg(dir_.path()));
}

// A runtime in the kit is built into the game, while one in the user's folder stays there and is
// named with its path. The two script cases differ in more than the folder: orvane_run.sh counts
// although it is not executable, whereas Tessrin.sh in the kit is not the program that is looked
// for and gives the same text as no runtime at all.
INSTANTIATE_TEST_SUITE_P(
    Installer, InstallerRuntimeText,
    ::testing::Values(
        RuntimeTextCase{"None", "",
                        "Orvane will import your disc and prepare the game; playing needs the game runtime, which is "
                        "not installed."},
        RuntimeTextCase{"InTheKit", "Resources/kit/runtime/Tessrin",
                        "Orvane will import your disc and build the game with the game runtime it came with."},
        RuntimeTextCase{"KitRuntimeThatIsNoProgram", "Resources/kit/runtime/Tessrin.sh",
                        "Orvane will import your disc and prepare the game; playing needs the game runtime, which is "
                        "not installed."},
        RuntimeTextCase{"UsersProgram", "data/runtime/Tessrin",
                        "Orvane will import your disc and prepare the game, which plays with the game runtime in your "
                        "Orvane folder (%1/data/runtime)."},
        RuntimeTextCase{"UsersRunScript", "data/runtime/scripts/orvane_run.sh",
                        "Orvane will import your disc and prepare the game, which plays with the game runtime in your "
                        "Orvane folder (%1/data/runtime)."}),
    caseName);

TEST_F(InstallerTest, CancelKeepsWhatTheScriptSaid) {
  writeScript("print('warning: slow disc', flush=True)\ntime.sleep(30)\n");
  auto model = readyModel();
  model->install(image());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model->message().isEmpty(); }, kTimeoutMs));
  model->cancel();
  waitForPhase(*model, Phase::Failed);
  // "Cancelled." fills an empty message but does not replace what the script has already said.
  EXPECT_EQ(model->message(), QStringLiteral("warning: slow disc"));
}

TEST_F(InstallerTest, InterpreterThatCannotStart) {
  auto model = makeModel(toolsThere(), {}, QString(), dir_.filePath(QStringLiteral("no-such-python3")));
  // The tools check does not involve the interpreter, so the model gets to Ready and the bad path
  // first shows when a build is started.
  waitForPhase(*model, Phase::Ready);
  model->install(image());
  waitForPhase(*model, Phase::Failed);
  EXPECT_TRUE(model->message().startsWith(QStringLiteral("Could not start the build: "))) << model->message().toStdString();
  // Something must follow the prefix: the reason why the program could not be started. Its wording
  // comes from elsewhere, so just its presence is checked.
  EXPECT_GT(model->message().size(), QStringLiteral("Could not start the build: ").size());
}

TEST_F(InstallerTest, SecondBuildWithoutDoneFailsAfterAFinishedOne) {
  writeScript("print('done /tmp/Orvane.app')\n");
  auto model = readyModel();
  build(*model);
  ASSERT_EQ(model->phase(), Phase::Finished);
  writeScript("print('step 4 Put Orvane.app together')\n");
  build(*model);
  EXPECT_EQ(model->phase(), Phase::Failed);
  // The address from the first, finished build is cleared when the second starts; otherwise the
  // button could open an app that the failed build was meant to replace.
  EXPECT_FALSE(model->appUrl().isValid());
  // Without a valid address openApp() must not reach the platform at all.
  model->openApp();
  EXPECT_TRUE(calls_->opened.isEmpty());

  // From failed a new build starts directly, without a tools check.
  writeScript("print('done /tmp/Orvane.app')\n");
  build(*model);
  EXPECT_EQ(model->phase(), Phase::Finished);
}

TEST_F(InstallerTest, InstallIsRefusedWhileCheckingOrWithoutTools) {
  writeScript("print('done /tmp/Orvane.app')\n");
  // A tools check that takes one second holds the model in Checking long enough for install() to
  // be tried during it.
  auto checking = makeModel({{run("/bin/sleep", {QStringLiteral("1")})}});
  ASSERT_EQ(checking->phase(), Phase::Checking);
  checking->install(image());
  EXPECT_EQ(checking->phase(), Phase::Checking);
  // An accepted install() would have put the image's file name here, so an empty detail shows that
  // the refused call left no trace.
  EXPECT_EQ(checking->detail(), QString());
  waitForPhase(*checking, Phase::Ready);

  auto missing = makeModel(toolsMissing());
  waitForPhase(*missing, Phase::NeedsTools);
  missing->install(image());
  EXPECT_EQ(missing->phase(), Phase::NeedsTools);
  EXPECT_EQ(missing->detail(), QString());
}

// An image from the command line waits for the tools check, through a missing-tools answer, and is built once.
TEST_F(InstallerTest, InstallWhenReadyWaitsForTheTools) {
  writeScript("print('done /tmp/Orvane.app')\n");
  const QString marker = dir_.filePath(QStringLiteral("tools-installed"));
  // The check is "test -e marker": it fails until the marker file exists, which lets the test
  // switch the tools from missing to present.
  auto model = makeModel({{run("/bin/test", {QStringLiteral("-e"), marker})}});
  model->installWhenReady(image());
  EXPECT_EQ(model->phase(), Phase::Checking);
  waitForPhase(*model, Phase::NeedsTools);

  // Opening for writing creates the marker, and the temporary QFile closes it at the end of the
  // statement.
  QFile(marker).open(QIODevice::WriteOnly);
  // The second check succeeds, and the image that has been waiting since installWhenReady() is
  // built without another call from the user.
  model->checkTools();
  waitForPhase(*model, Phase::Finished);
  EXPECT_EQ(model->appUrl(), QUrl::fromLocalFile(QStringLiteral("/tmp/Orvane.app")));

  model->checkTools();
  waitForPhase(*model, Phase::Ready);
  // Gives a second, unwanted build time to start. Without this pause the check below could pass
  // simply because the event loop had not run again.
  QTest::qWait(200);
  EXPECT_EQ(model->phase(), Phase::Ready) << "the image is built once";

  auto ready = readyModel();
  ready->installWhenReady(image());
  // With the tools already checked there is nothing to wait for, so the build starts inside the
  // call.
  EXPECT_EQ(ready->phase(), Phase::Working);
  waitForPhase(*ready, Phase::Finished);
}

TEST_F(InstallerTest, InstallWithoutResourcesDoesNothing) {
  // The first folder is empty but not null, which keeps makeModel() from replacing it with the
  // fixture's resources; the second is a path that does not exist.
  for (const QString& folder : {QString(QStringLiteral("")), dir_.filePath(QStringLiteral("absent"))}) {
    auto model = makeModel(toolsThere(), {}, folder);
    waitForPhase(*model, Phase::Ready);
    model->install(image());
    EXPECT_EQ(model->phase(), Phase::Ready);
    EXPECT_EQ(model->detail(), QString());
  }
}

TEST_F(InstallerTest, RevealLogShowsTheInstallLog) {
  auto model = readyModel();
  model->revealLog();
  ASSERT_EQ(calls_->revealed.size(), 1);
  EXPECT_EQ(calls_->revealed.first().toLocalFile(), userFolders().installLog);
#ifndef Q_OS_MACOS
  const QByteArray state = qgetenv("XDG_STATE_HOME");
  qputenv("XDG_STATE_HOME", "/state");
  // The model was made before the variable changed, so this shows that the log's location is
  // worked out at each call and not kept from construction.
  model->revealLog();
  qputenv("XDG_STATE_HOME", state);
  ASSERT_EQ(calls_->revealed.size(), 2);
  EXPECT_EQ(calls_->revealed.last().toLocalFile(), QStringLiteral("/state/orvane/install.log"));
#endif
}

#if defined(ORVANE_INSTALLER_RESOURCES) && defined(ORVANE_SAMPLE_DISC)
// What a user does: the sample disc goes to the model, which runs the bundled script with the bundled kit.
TEST_F(InstallerTest, BuildsTheSampleDiscWithTheBundledScriptAndKit) {
  const QString home = dir_.filePath(QStringLiteral("home"));
  ASSERT_TRUE(QDir().mkpath(home));
  const QByteArray userHome = qgetenv("HOME");
  const QByteArray userData = qgetenv("ORVANE_HOME");
  const QByteArray sanitizerOptions = qgetenv("ASAN_OPTIONS");
  // The real script installs below the home folder, so HOME is moved into the test folder and the
  // variables that could lead elsewhere are unset before the model starts it.
  qputenv("HOME", home.toUtf8());
  qunsetenv("ORVANE_HOME");
  for (const char* variable : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) qunsetenv(variable);
  // The kit's programs are checked for leaks by their own tests; here they only have to work.
  qputenv("ASAN_OPTIONS", "detect_leaks=0");

  // The resources are the bundled ones, but the platform is still the fake, so the tools are taken
  // as present without a check of the machine.
  auto model = makeModel(toolsThere(), {}, QStringLiteral(ORVANE_INSTALLER_RESOURCES));
  waitForPhase(*model, Phase::Ready);
  QList<int> steps;
  QObject::connect(model.get(), &InstallerModel::stepChanged, [&] { steps.append(model->step()); });
  model->install(QUrl::fromLocalFile(QStringLiteral(ORVANE_SAMPLE_DISC)));
  // Translating, compiling and linking the sample takes real time, hence four minutes here in
  // place of kTimeoutMs.
  EXPECT_TRUE(QTest::qWaitFor([&] { return model->phase() != Phase::Working; }, 240000));

  qputenv("HOME", userHome);
  if (!userData.isEmpty()) qputenv("ORVANE_HOME", userData);
  qputenv("ASAN_OPTIONS", sanitizerOptions);
  EXPECT_EQ(model->phase(), Phase::Finished) << model->message().toStdString();
  // Step 0 is missing because the model already stands at 0 when the build starts, and setting the
  // same number again signals no change.
  EXPECT_EQ(steps, (QList<int>{1, 2, 3, 4}));
#ifdef Q_OS_MACOS
  const QString app = QDir(home).filePath(QStringLiteral("Applications/Orvane.app"));
  const QString log = home + QStringLiteral("/Library/Application Support/Orvane/install.log");
#else
  const QString app = QDir(home).filePath(QStringLiteral(".local/share/orvane/game"));
  const QString log = home + QStringLiteral("/.local/state/orvane/install.log");
#endif
  EXPECT_EQ(model->appUrl(), QUrl::fromLocalFile(app));
#ifdef Q_OS_MACOS
  EXPECT_TRUE(QFileInfo(app + QStringLiteral("/Contents/MacOS/Orvane")).isExecutable());
#else
  EXPECT_TRUE(QFileInfo(app + QStringLiteral("/bin/orvane")).isExecutable());
  EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/.local/share/applications/app.orvane.Orvane.desktop")));
#endif
  EXPECT_TRUE(QFileInfo::exists(log));
}
#endif

// ---- Developer tools ---------------------------------------------------------------------------------------------

struct ToolsCase {
  const char* name;
  QList<ToolRequirement> requirements;
  Phase expected;
};

class InstallerTools : public InstallerTest, public ::testing::WithParamInterface<ToolsCase> {};

TEST_P(InstallerTools, CheckAnswers) {
  auto model = makeModel(GetParam().requirements);
  // Holds for the case without requirements too: even when there is nothing to run, the answer
  // arrives later through the event loop and not inside the constructor.
  EXPECT_EQ(model->phase(), Phase::Checking);
  waitForPhase(*model, GetParam().expected);
}

// A check counts as failed when its program exits with an error, cannot be started or is killed by
// a signal ("$$" is the shell's own process id). The two empty cases differ: "NotFoundAnywhere" is
// one requirement without alternatives, which nothing can satisfy, while "NoRequirements" asks for
// nothing and is Ready.
INSTANTIATE_TEST_SUITE_P(
    Installer, InstallerTools,
    ::testing::Values(
        ToolsCase{"Present", {{run("/bin/true")}, {run("/bin/true")}}, Phase::Ready},
        ToolsCase{"FirstMissing", {{run("/bin/false")}, {run("/bin/true")}}, Phase::NeedsTools},
        ToolsCase{"SecondMissing", {{run("/bin/true")}, {run("/bin/false")}}, Phase::NeedsTools},
        ToolsCase{"CannotStart", {{run("/nonexistent/xcode-select", {QStringLiteral("-p")})}}, Phase::NeedsTools},
        ToolsCase{"NotFoundAnywhere", {{}}, Phase::NeedsTools},
        ToolsCase{"AnyAlternative", {{run("/bin/false"), run("/bin/true")}}, Phase::Ready},
        ToolsCase{"KilledCheck", {{run("/bin/sh", {QStringLiteral("-c"), QStringLiteral("kill -9 $$")})}},
                  Phase::NeedsTools},
        ToolsCase{"NoRequirements", {}, Phase::Ready}),
    caseName);

TEST_F(InstallerTest, LaterToolCheckRunsOnlyAfterEarlierSucceeded) {
  const QString marker = dir_.filePath(QStringLiteral("second-ran"));
  // With "sh -c", the first argument after the command text becomes $0, so the marker's path
  // reaches touch without being pasted into the command.
  const ProgramCall touch = run("/bin/sh", {QStringLiteral("-c"), QStringLiteral("touch \"$0\""), marker});
  auto model = makeModel({{run("/bin/false")}, {touch}});
  waitForPhase(*model, Phase::NeedsTools);
  EXPECT_FALSE(QFileInfo::exists(marker));
  // Runs the same call after a check that succeeds. The marker now appears, which shows that its
  // absence above was due to the skipped check and not to a command that does not work.
  EXPECT_TRUE(toolsPresent({{run("/bin/true")}, {touch}}));
  EXPECT_TRUE(QFileInfo::exists(marker));
}

TEST_F(InstallerTest, CheckAgainReturnsToChecking) {
  auto model = makeModel(toolsMissing());
  waitForPhase(*model, Phase::NeedsTools);
  model->checkTools();
  EXPECT_EQ(model->phase(), Phase::Checking);
  waitForPhase(*model, Phase::NeedsTools);
}

TEST_F(InstallerTest, SucceedsSendsOutputToTheNullDevice) {
  // Far more output than a pipe holds: a check whose output were not discarded would never end.
  EXPECT_TRUE(succeeds(run("/bin/sh", {QStringLiteral("-c"), QStringLiteral("head -c 4000000 /dev/zero; "
                                                                              "head -c 4000000 /dev/zero >&2")})));
  // A program that ran but ended with a status other than 0, and below it one that could not be
  // started: both count as not succeeded.
  EXPECT_FALSE(succeeds(run("/bin/sh", {QStringLiteral("-c"), QStringLiteral("exit 3")})));
  EXPECT_FALSE(succeeds(run("/nonexistent/program")));
}

struct InstallCase {
  const char* name;
  std::optional<ProgramCall> installer;
  const char* expected;
};

class InstallerToolsInstallation : public InstallerTest, public ::testing::WithParamInterface<InstallCase> {};

// Starting the installer never completes the tools step: whatever the outcome, the phase stays
// NeedsTools, and the user is told what to do before checking again.
TEST_P(InstallerToolsInstallation, SetsTheMessageOnly) {
  // The three parts are the program to run, if there is one, the text shown when it succeeds and
  // the manual instructions shown in the other cases.
  const ToolsInstallation installation{GetParam().installer, QStringLiteral("Follow up."),
                                       QStringLiteral("Run the command.")};
  auto model = makeModel(toolsMissing(), installation);
  waitForPhase(*model, Phase::NeedsTools);
  model->installTools();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !model->message().isEmpty(); }, kTimeoutMs));
  EXPECT_EQ(model->message(), QString::fromUtf8(GetParam().expected));
  EXPECT_EQ(model->phase(), Phase::NeedsTools);
}

INSTANTIATE_TEST_SUITE_P(
    Installer, InstallerToolsInstallation,
    ::testing::Values(InstallCase{"Started", run("/bin/true"), "Follow up."},
                      InstallCase{"Failed", run("/bin/false"), "Run the command."},
                      InstallCase{"CannotStart", run("/nonexistent/pkexec"), "Run the command."},
                      InstallCase{"NoInstaller", std::nullopt, "Run the command."}),
    caseName);

TEST(InstallerNativePlatform, ChecksForACompilerAndABuildTool) {
  // The real platform object, unlike the fake used by the tests above.
  const auto platform = nativePlatform();
  const QList<ToolRequirement> requirements = platform->toolRequirements();
  ASSERT_EQ(requirements.size(), 2);
  // Absolute paths mean the check does not depend on the search path, and "--version" makes a tool
  // answer and exit without doing any work.
  for (const ToolRequirement& requirement : requirements) {
    for (const ProgramCall& call : requirement) {
      EXPECT_TRUE(QDir::isAbsolutePath(call.program)) << call.program.toStdString();
      EXPECT_EQ(call.arguments, QStringList{QStringLiteral("--version")});
    }
  }
  // This machine builds the project, so it has what the build script needs.
  EXPECT_TRUE(toolsPresent(requirements));
  const ToolsInstallation installation = platform->toolsInstallation();
  EXPECT_FALSE(installation.manual.isEmpty());
  // The installer is optional, so its details are checked just where this machine offers one. The
  // manual text above must be there either way, since it is what the user gets when no installer
  // can be run.
  if (installation.installer) {
    EXPECT_TRUE(installation.installer->program.endsWith(QStringLiteral("/pkexec")));
    // mid(1) leaves the first argument out of the comparison; the remaining ones must be exactly
    // this command.
    EXPECT_EQ(installation.installer->arguments.mid(1),
              (QStringList{QStringLiteral("install"), QStringLiteral("-y"), QStringLiteral("build-essential"),
                           QStringLiteral("cmake")}));
    EXPECT_EQ(installation.followUp, QStringLiteral("Once build-essential and cmake are installed, click Check Again."));
  }
}

TEST(InstallerNativePlatform, WordingNamesThisPlatform) {
  const QVariantMap wording = InstallerModel::wording();
  ASSERT_EQ(wording.size(), 4);
  QStringList texts;
  for (const QVariant& text : wording) texts.append(text.toString());
  const ToolsInstallation installation = nativePlatform()->toolsInstallation();
  texts.append(installation.manual);
  // The follow-up text is shown after an installer has run, so without an installer it need not
  // exist.
  if (installation.installer) texts.append(installation.followUp);
  for (const QString& text : texts) {
    EXPECT_FALSE(text.isEmpty());
#ifndef Q_OS_MACOS
    // Terms that would make no sense to users of other systems; the block is not compiled on
    // macOS, where they are expected.
    for (const char* macOnly : {"Mac", "Apple", "Command Line Tools", "Applications folder", "Finder"}) {
      EXPECT_FALSE(text.contains(QLatin1String(macOnly))) << text.toStdString();
    }
#endif
  }
#ifndef Q_OS_MACOS
  EXPECT_TRUE(wording.value(QStringLiteral("toolsNeeded")).toString().contains(QStringLiteral("build-essential")));
#endif
}

// A home folder of its own for one test, with the XDG variables and ORVANE_HOME unset; the user's come back after.
class OwnHome {
 public:
  // Saves all the values before changing any. The other variables are unset because they take
  // precedence over the folders derived from HOME and would lead the test to the user's real data.
  explicit OwnHome(const QString& home) {
    for (const char* variable : kVariables) saved_.append(qgetenv(variable));
    qputenv("HOME", home.toUtf8());
    for (const char* variable : kVariables) {
      if (std::strcmp(variable, "HOME") != 0) qunsetenv(variable);
    }
  }
  // qgetenv() gives an empty array for an unset variable, so an empty saved value is restored by
  // unsetting. Writing it back as an empty string would leave the variable defined.
  ~OwnHome() {
    for (qsizetype i = 0; i < saved_.size(); ++i) {
      if (saved_[i].isEmpty()) {
        qunsetenv(kVariables[i]);
      } else {
        qputenv(kVariables[i], saved_[i]);
      }
    }
  }
  OwnHome(const OwnHome&) = delete;
  OwnHome& operator=(const OwnHome&) = delete;

 private:
  // The order links the two lists: saved_[i] belongs to kVariables[i].
  static constexpr const char* kVariables[] = {"HOME", "ORVANE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                               "XDG_CACHE_HOME"};
  QList<QByteArray> saved_;
};

// What the fake build script's --remove does: it removes the built game, or refuses.
constexpr char kRemovingScript[] =
    "import shutil\n"
    "assert sys.argv[1:] == ['--remove'], sys.argv\n"
    "if os.environ.get('FAKE_REMOVE_FAILS'):\n"
    "    print('error Could not remove the game: check its permissions, then try again.')\n"
    "    sys.exit(1)\n"
    "game = os.path.join(os.environ['HOME'], '.local/share/orvane/game')\n"
    "entry = os.path.join(os.environ['HOME'], '.local/share/applications/app.orvane.Orvane.desktop')\n"
    "shutil.rmtree(game, ignore_errors=True)\n"
    "os.remove(entry)\n"
    "print('log Removed ' + game + '.')\n";

// Adds a home folder filled with what an import and a build leave behind, and a script that
// understands --remove. The environment is changed for the whole process, so it lasts exactly from
// SetUp() to TearDown().
class RemoveGameDataTest : public InstallerTest {
 protected:
  void SetUp() override {
    // Comes first because it creates the Resources folder that writeScript() below writes into.
    InstallerTest::SetUp();
    home_ = std::make_unique<OwnHome>(dir_.filePath(QStringLiteral("home")));
    // A finished import, an interrupted one, a saved game, the built game and its menu entry.
    // "../applications" leads out of the data folder to its neighbour, which on Linux is
    // .local/share/applications, where the script looks for the entry.
    for (const char* file : {"disc/SLUS_298.76", "disc/DATA/MOVIES/OPENING.PSS", "disc.importing/SYSTEM.CNF",
                             "memcard/slot1.bin", "game/bin/orvane", "../applications/app.orvane.Orvane.desktop"}) {
      const QString path = data(QString::fromLatin1(file));
      ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
      QFile(path).open(QIODevice::WriteOnly);
    }
    writeScript(kRemovingScript);
  }
  void TearDown() override { home_.reset(); }

  QString data(const QString& inside) const {
#ifdef Q_OS_MACOS
    return dir_.filePath(QStringLiteral("home/Library/Application Support/Orvane/") + inside);
#else
    return dir_.filePath(QStringLiteral("home/.local/share/orvane/") + inside);
#endif
  }

  // Waits for the end of a removal, successful or not. removeGameData() sets removing() before it
  // returns, so the wait cannot be over before the removal has begun.
  static void waitForRemoval(const InstallerModel& model) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.removing(); }, kTimeoutMs));
  }

  std::unique_ptr<OwnHome> home_;
};

#ifndef Q_OS_MACOS
TEST_F(RemoveGameDataTest, RemovesTheDiscAndTheGameAndKeepsTheSavedGames) {
  auto model = readyModel();
  // A build that failed first: what it said is about data that the removal takes away.
  model->install(image());
  // The build fails because the script asserts that its arguments are exactly "--remove"; the
  // traceback of that assertion becomes the message checked next.
  waitForPhase(*model, Phase::Failed);
  EXPECT_FALSE(model->message().isEmpty());
  EXPECT_TRUE(model->hasGameData());
  model->removeGameData();
  EXPECT_TRUE(model->removing());
  waitForRemoval(*model);
  EXPECT_FALSE(model->noticeFailed()) << model->notice().toStdString();
  EXPECT_EQ(model->notice(),
            QStringLiteral("The imported disc, the game and its menu entry are removed. Your saved games are kept."));
  // The script deletes just the game and the menu entry. That the two disc folders are gone as
  // well shows that the model removes them itself.
  for (const char* gone : {"disc", "disc.importing", "game", "../applications/app.orvane.Orvane.desktop"}) {
    EXPECT_FALSE(QFileInfo::exists(data(QString::fromLatin1(gone)))) << gone;
  }
  EXPECT_TRUE(QFileInfo::exists(data(QStringLiteral("memcard/slot1.bin"))));
  EXPECT_FALSE(model->hasGameData());
  // The removal also clears the failed build: the phase goes back to Ready and the traceback is
  // dropped.
  EXPECT_EQ(model->phase(), Phase::Ready);
  EXPECT_EQ(model->message(), QString());
}

TEST_F(RemoveGameDataTest, AFailedGameRemovalSaysWhyAndKeepsTheDisc) {
  // The script inherits the environment of the test program, so this variable reaches it without
  // any change to its arguments. It is unset again right after the removal, before the
  // expectations, so that later tests are not affected.
  qputenv("FAKE_REMOVE_FAILS", "1");
  auto model = readyModel();
  model->removeGameData();
  waitForRemoval(*model);
  qunsetenv("FAKE_REMOVE_FAILS");
  EXPECT_TRUE(model->noticeFailed());
  // The text of the script's error line is passed on as the notice, without the keyword.
  EXPECT_EQ(model->notice(), QStringLiteral("Could not remove the game: check its permissions, then try again."));
  // The disc is deleted only after the script has removed the game, so a refusal leaves the user
  // with both and not with a game whose disc data is gone.
  EXPECT_TRUE(QFileInfo::exists(data(QStringLiteral("disc/SLUS_298.76"))));
  EXPECT_TRUE(model->hasGameData());
}
#endif

TEST_F(RemoveGameDataTest, NothingIsRemovedWhileABuildRuns) {
  auto model = readyModel();
  // Replaces the removing script with one that keeps the build in Working for the rest of the
  // test.
  writeScript("print('step 0 Import the disc', flush=True)\ntime.sleep(30)\n");
  model->install(image());
  ASSERT_EQ(model->phase(), Phase::Working);
  model->removeGameData();
  // Refused at once, not put off until the build ends: the disc file is still there after the
  // cancel below.
  EXPECT_FALSE(model->removing());
  model->cancel();
  waitForPhase(*model, Phase::Failed);
  EXPECT_TRUE(QFileInfo::exists(data(QStringLiteral("disc/SLUS_298.76"))));
}

// Two forms of the same list: one filter with a pattern for each extension, as a file dialog takes
// it, and a phrase for the user in which .bin and .cue appear as a pair. A new format has to be
// added to both.
TEST(InstallerImages, OffersTheDiscImageFormats) {
  EXPECT_EQ(InstallerModel::imageNameFilters(), QStringList({"Disc images (*.iso *.bin *.cue *.chd *.zso)"}));
  EXPECT_EQ(InstallerModel::imageFormats(), ".iso, .bin/.cue, .chd or .zso");
}

}  // namespace
}  // namespace orvane::installer
