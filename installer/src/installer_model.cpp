// The installer's model: the tools check, the build script's run and its output protocol.
#include "installer/installer_model.h"

#include "orvane/assign.h"
#include "orvane/chooser_folder.h"
#include "orvane/disc_images.h"
#include "orvane/game_runtime.h"
#include "orvane/user_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <optional>
#include <variant>

#include <signal.h>
#include <unistd.h>

namespace orvane::installer {
namespace {

// Lets std::visit take one lambda per alternative.
template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

}  // namespace

// Runs the installer as one state machine: phase_ decides what may start, and the build, the
// removal and the tools check each report back through Qt signals. A check ends in Ready or
// NeedsTools. install starts the script, whose output goes through output_, parseBuildLine and
// handle into the step, progress, detail, message and appUrl_ properties, and buildFinished then
// picks Finished or Failed. process_, remover_ and toolsInstaller_ are non-null only while their
// program is in use, so they also guard against a second start. The watchers are connected before
// checkTools sets the first future.
InstallerModel::InstallerModel(std::unique_ptr<InstallerPlatform> platform, QString resourcesDir,
                               QString interpreter, QObject* parent)
    : QObject(parent),
      platform_(std::move(platform)),
      resourcesDir_(std::move(resourcesDir)),
      interpreter_(std::move(interpreter)) {
  connect(&toolsCheck_, &QFutureWatcher<bool>::finished, this,
          [this] { setPhase(toolsCheck_.result() ? Phase::Ready : Phase::NeedsTools); });
  connect(&discRemoval_, &QFutureWatcher<bool>::finished, this, [this] {
    if (discRemoval_.result()) {
      finishRemoval(QStringLiteral("The imported disc, the game and its menu entry are removed. Your saved games "
                                   "are kept."),
                    false);
    } else {
      finishRemoval(QStringLiteral("The imported disc could not be removed completely: check the permissions of %1, "
                                   "then try again.")
                        .arg(discFolders().join(QStringLiteral(" and "))),
                    true);
    }
  });
  checkTools();
}

// The script is disconnected first because waitForFinished can emit finished, and buildFinished
// would then clear process_ and change properties during destruction. SIGTERM comes first, and
// after five seconds without an exit SIGKILL goes to the whole group.
InstallerModel::~InstallerModel() {
  if (process_ == nullptr) return;
  // The window is gone and the event loop with it: give the script a moment to stop its own child and clean up,
  // then end whatever of the build is left.
  process_->disconnect(this);
  stopBuild();
  if (!process_->waitForFinished(5000)) ::kill(-static_cast<pid_t>(process_->processId()), SIGKILL);
}

QString InstallerModel::installLogPath() { return userFolders().installLog; }

QVariantMap InstallerModel::wording() {
  const PlatformWording texts = platformWording();
  return {{QStringLiteral("toolsNeeded"), texts.toolsNeeded},
          {QStringLiteral("installTools"), texts.installTools},
          {QStringLiteral("appReady"), texts.appReady},
          {QStringLiteral("about"), texts.about}};
}

QStringList InstallerModel::imageNameFilters() { return discImageNameFilters(); }

QString InstallerModel::imageFormats() { return discImageFormats(); }

QUrl InstallerModel::chooserFolder() { return orvane::chooserFolder(); }

void InstallerModel::rememberChosenFile(const QUrl& file) { orvane::rememberChosenFile(file); }

// The requirements are gathered on the calling thread; only toolsPresent runs on the pool, and its
// answer returns through the watcher as Ready or NeedsTools.
void InstallerModel::checkTools() {
  setPhase(Phase::Checking);
  // Setting a new future detaches the watcher from an older check, so only the latest check answers.
  toolsCheck_.setFuture(QtConcurrent::run(toolsPresent, platform_->toolRequirements()));
}

// Without an installer to run, the manual instructions become the message and nothing is started.
// Otherwise the phase stays as it is: the tools count as present only after another checkTools.
void InstallerModel::installTools() {
  if (toolsInstaller_ != nullptr) return;
  const ToolsInstallation installation = platform_->toolsInstallation();
  if (!installation.installer) {
    setMessage(installation.manual);
    return;
  }
  toolsInstaller_ = new QProcess(this);
  toolsInstaller_->setStandardOutputFile(QProcess::nullDevice());
  toolsInstaller_->setStandardErrorFile(QProcess::nullDevice());
  connect(toolsInstaller_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
    toolsInstallerEnded(status == QProcess::NormalExit && exitCode == 0);
  });
  // A program that never starts emits no finished signal, so this path ends the attempt instead.
  // Other errors are ignored here, which keeps toolsInstallerEnded from running twice for one
  // process.
  connect(toolsInstaller_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) toolsInstallerEnded(false);
  });
  toolsInstaller_->start(installation.installer->program, installation.installer->arguments);
}

void InstallerModel::toolsInstallerEnded(bool succeeded) {
  // This runs inside a signal of the process itself, so the object is deleted later, from the
  // event loop. Clearing the pointer lets installTools run again.
  toolsInstaller_->deleteLater();
  toolsInstaller_ = nullptr;
  const ToolsInstallation installation = platform_->toolsInstallation();
  setMessage(succeeded ? installation.followUp : installation.manual);
}

// Returns without a word unless the phase is idle, no build is running, the image is a local file
// and the resources folder exists. What the last build left is reset before the script starts,
// since buildFinished judges the new build by the same fields.
void InstallerModel::install(const QUrl& image) {
  const bool idle = phase_ == Phase::Ready || phase_ == Phase::Failed || phase_ == Phase::Finished;
  if (!idle || process_ != nullptr || !image.isLocalFile()) return;
  if (resourcesDir_.isEmpty() || !QFileInfo(resourcesDir_).isDir()) return;
  const QDir resources(resourcesDir_);
  const QString kit = resources.filePath(QStringLiteral("kit"));
  const QString script = resources.filePath(QStringLiteral("orvane_install.py"));
  const QString imagePath = image.toLocalFile();

  setPhase(Phase::Working);
  setStep(0);
  setStepName(BuildStepList::names().first());
  setProgress(0);
  setProgressFacts(false, QString());
  importEstimate_ = {};
  stepClock_.start();
  setDetail(QFileInfo(imagePath).fileName());
  setMessage(QString());
  // buildFinished takes a valid URL as the sign that this build reported its result, so one left
  // from an earlier build must not survive.
  setAppUrl(QUrl());
  setCancelled(false);

  // A new reader drops any unfinished line of the previous run, which would otherwise be joined to
  // the first line of this one.
  output_ = {};
  process_ = new QProcess(this);
  // Error output arrives through the same pipe, so reading standard output alone sees both
  // streams, and compiler messages reach handle like the script's own lines.
  process_->setProcessChannelMode(QProcess::MergedChannels);
  // The script and the compilers it runs form one process group, so cancelling reaches all of them.
  process_->setChildProcessModifier([] { ::setpgid(0, 0); });
  connect(process_, &QProcess::readyReadStandardOutput, this, &InstallerModel::readBuildOutput);
  connect(process_, &QProcess::finished, this, &InstallerModel::buildFinished);
  connect(process_, &QProcess::errorOccurred, this, &InstallerModel::buildFailedToStart);
  process_->start(interpreter_,
                  {script, QStringLiteral("--kit"), kit, QStringLiteral("--image"), imagePath});
}

// The disc folder can be in the data folder or in the development home. When both are the same
// folder it is listed once, so removal and the failure notice do not repeat it.
QStringList InstallerModel::discFolders() {
  QStringList folders{QDir(userFolders().data).filePath(QStringLiteral("disc"))};
  const QString development = QDir(developmentHome()).filePath(QStringLiteral("disc"));
  if (!folders.contains(development)) folders.append(development);
  return folders;
}

QStringList InstallerModel::builtGamePaths() {
#ifdef Q_OS_MACOS
  return {QDir::home().filePath(QStringLiteral("Applications/Orvane.app")), QStringLiteral("/Applications/Orvane.app")};
#else
  // The game's program folder in the data folder, and its menu entry in the applications folder beside that.
  const QDir data(userFolders().data);
  // With a data folder of /x/share/orvane, cleanPath turns the second entry into
  // /x/share/applications/app.orvane.Orvane.desktop.
  return {data.filePath(QStringLiteral("game")),
          QDir::cleanPath(data.filePath(QStringLiteral("../applications/app.orvane.Orvane.desktop")))};
#endif
}

// One existing path is enough. The disk is asked on each call and nothing is cached, so
// gameDataChanged has to be emitted whenever the answer may have changed.
bool InstallerModel::hasGameData() const {
  const QStringList paths = discFolders() + builtGamePaths();
  return std::any_of(paths.begin(), paths.end(), [](const QString& path) { return QFileInfo::exists(path); });
}

// Removal has two stages: the script removes the built game, then gameRemoved deletes the disc
// folders in the background. Both stages end in finishRemoval, which sets the notice.
void InstallerModel::removeGameData() {
  const bool idle = phase_ == Phase::Ready || phase_ == Phase::Failed || phase_ == Phase::Finished;
  if (!idle || process_ != nullptr || removing() || resourcesDir_.isEmpty()) return;
  notice_.clear();
  noticeFailed_ = false;
  remover_ = new QProcess(this);
  remover_->setProcessChannelMode(QProcess::MergedChannels);
  connect(remover_, &QProcess::finished, this, &InstallerModel::gameRemoved);
  connect(remover_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    // A crash is also reported here, but finished follows it and gameRemoved deals with that; only
    // a failed start has no other ending.
    if (error != QProcess::FailedToStart || remover_ == nullptr) return;
    const QString reason = remover_->errorString();
    remover_->deleteLater();
    remover_ = nullptr;
    finishRemoval(QStringLiteral("Could not start the removal: ") + reason, true);
  });
  remover_->start(interpreter_, {QDir(resourcesDir_).filePath(QStringLiteral("orvane_install.py")),
                                 QStringLiteral("--remove")});
  emit gameDataChanged();
}

// The output is read in one go after the script's end, and the last error line wins. If the script
// failed, its text or the general notice is shown and the disc folders are left untouched.
void InstallerModel::gameRemoved(int exitCode, QProcess::ExitStatus status) {
  QString error;
  for (const QByteArray& line : remover_->readAll().split('\n')) {
    const BuildLine parsed = parseBuildLine(QString::fromUtf8(line));
    if (const auto* failure = std::get_if<ErrorLine>(&parsed)) error = failure->text;
  }
  remover_->deleteLater();
  remover_ = nullptr;
  if (status != QProcess::NormalExit || exitCode != 0) {
    finishRemoval(error.isEmpty() ? QStringLiteral("The game could not be removed. See install.log.") : error, true);
    return;
  }
  // The disc is the large part: it goes on a background thread, so the window stays responsive.
  const QStringList folders = discFolders();
  // The folder list is captured by value, so the background thread touches nothing of the model.
  discRemoval_.setFuture(QtConcurrent::run([folders] {
    bool removed = true;
    for (const QString& folder : folders) {
      // For a folder named disc this covers disc, disc.importing and disc.old.
      for (const QString& path : {folder, folder + QStringLiteral(".importing"), folder + QStringLiteral(".old")}) {
        // isDir follows symbolic links, so a link to a folder is excluded here and removed below
        // as a link; the folder it points to keeps its contents.
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
          QDir(path).removeRecursively();
        } else if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
          QFile::remove(path);
        }
        // Success is judged by what is left, not by the return values. exists is false for a link
        // whose target is gone, hence the separate link test. One leftover makes the result false,
        // yet the remaining paths are still tried.
        removed = removed && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
      }
    }
    return removed;
  }));
  emit gameDataChanged();
}

// A failed removal keeps the phase, message and result of the last build. The signal at the end is
// needed even on success, because setPhase emits nothing when the phase was Ready already.
void InstallerModel::finishRemoval(const QString& notice, bool failed) {
  notice_ = notice;
  noticeFailed_ = failed;
  if (!failed) {
    // What the last build ended with is about data that is gone now.
    setAppUrl(QUrl());
    setMessage(QString());
    setPhase(Phase::Ready);
  }
  emit gameDataChanged();
}

// Outside Ready the image waits for the next change to that phase; NeedsTools does not end the
// wait, so a later successful check still starts the build.
void InstallerModel::installWhenReady(const QUrl& image) {
  if (phase_ == Phase::Ready) {
    install(image);
    return;
  }
  auto* waiting = new QObject(this);
  connect(this, &InstallerModel::phaseChanged, waiting, [this, image, waiting] {
    if (phase_ != Phase::Ready) return;
    // Deleting the connection's context ends it, so the image is built once; the captures are copied out first.
    InstallerModel* model = this;
    const QUrl chosen = image;
    delete waiting;
    model->install(chosen);
  });
}

// Only asks the script to stop. The phase and process_ stay as they are until the process has
// ended and buildFinished runs.
void InstallerModel::cancel() {
  if (process_ == nullptr) return;
  setCancelled(true);
  stopBuild();
}

void InstallerModel::stopBuild() {
  // The child made itself a group leader, so its process id is also the group's id, and the
  // negative value addresses the whole group. The id is 0 when nothing runs, and kill with 0 would
  // signal the installer's own group, hence the test.
  const auto group = static_cast<pid_t>(process_->processId());
  if (group > 0) ::kill(-group, SIGTERM);
}

namespace {

// The places the launcher of a game built at `game` looks for the game runtime, its own folder first.
QList<RuntimePlace> builtGameRuntimePlaces(const QString& game) {
  const RuntimePlace own{QDir(game).filePath(QString::fromLatin1(kGameRuntimeFolder)), QStringLiteral("the game's folder")};
  return QList<RuntimePlace>{own} + sharedRuntimePlaces(developmentHome(), systemRuntimeFolder());
}

}  // namespace

QString InstallerModel::runtimeText() const {
  const QString kitRuntime = QDir(resourcesDir_).filePath(QStringLiteral("kit/runtime"));
  // The kit's place carries no words because a runtime found there gets its own sentence below;
  // only the shared places are named in the text.
  const QList<RuntimePlace> places = QList<RuntimePlace>{{kitRuntime, QString()}} +
                                     sharedRuntimePlaces(developmentHome(), systemRuntimeFolder());
  const std::optional<GameRuntime> runtime = findGameRuntime(places);
  if (!runtime) {
    return QStringLiteral("Orvane will import your disc and prepare the game; playing needs the game runtime, which "
                          "is not installed.");
  }
  if (runtime->place.folder == kitRuntime) {
    return QStringLiteral("Orvane will import your disc and build the game with the game runtime it came with.");
  }
  // Both values go into one arg call, so a percent sign followed by a digit in the first is not
  // taken for a placeholder.
  return QStringLiteral("Orvane will import your disc and prepare the game, which plays with the game runtime in "
                        "%1 (%2).")
      .arg(runtime->place.words, pathInWords(runtime->place.folder));
}

// Without a valid URL the search is skipped and the ordinary ready text is returned.
QString InstallerModel::resultText() const {
  if (!appUrl_.isValid() || findGameRuntime(builtGameRuntimePlaces(appUrl_.toLocalFile()))) {
    return platformWording().appReady;
  }
  return QStringLiteral("The game is ready; playing needs the game runtime, which is not installed: put it in %1.")
      .arg(pathInWords(QDir(developmentHome()).filePath(QStringLiteral("runtime"))));
}

void InstallerModel::openApp() const {
  if (appUrl_.isValid()) platform_->openApplication(appUrl_);
}

void InstallerModel::revealLog() const {
  platform_->revealFile(QUrl::fromLocalFile(installLogPath()));
}

void InstallerModel::readBuildOutput() {
  for (const QString& line : output_.feed(process_->readAllStandardOutput())) handle(line);
}

// The process must still be set while the rest is read, since readBuildOutput reads from process_;
// only then is it released.
void InstallerModel::buildFinished(int exitCode, QProcess::ExitStatus status) {
  // Every byte the script wrote is handled before the decision: what is still buffered, then a last line that
  // ended without a line feed.
  readBuildOutput();
  if (const std::optional<QString> last = output_.finish()) handle(*last);
  process_->deleteLater();
  process_ = nullptr;

  // Exit status 0 alone is not enough: a script that ends normally without a done line has given
  // no URL and counts as failed.
  if (appUrl_.isValid() && status == QProcess::NormalExit && exitCode == 0) {
    setPhase(Phase::Finished);
    return;
  }
  setPhase(Phase::Failed);
  // Text the script printed is kept as the reason; the general wording only fills an empty
  // message. A process ended by a signal reports CrashExit.
  if (message_.isEmpty()) {
    setMessage(status == QProcess::CrashExit ? QStringLiteral("Cancelled.")
                                             : QStringLiteral("The build stopped. See install.log."));
  }
}

// Takes the place of buildFinished when the program never ran. Other errors are left to the
// finished signal, which would find process_ already cleared if they were handled here.
void InstallerModel::buildFailedToStart(QProcess::ProcessError error) {
  if (error != QProcess::FailedToStart || process_ == nullptr) return;
  const QString reason = process_->errorString();
  process_->deleteLater();
  process_ = nullptr;
  setPhase(Phase::Failed);
  setMessage(QStringLiteral("Could not start the build: ") + reason);
}

// The visit needs a handler for each kind of line, so a new alternative without one does not
// compile. An error line replaces the message, while other lines are appended to it.
void InstallerModel::handle(QStringView line) {
  std::visit(Overloaded{
                 [](std::monostate) {},
                 [this](const StepLine& step) {
                   setStep(step.step);
                   setStepName(step.name);
                   setProgress(0);
                   setProgressFacts(false, QString());
                   importEstimate_ = {};
                   stepClock_.start();
                   setDetail(QString());
                 },
                 [this](const ProgressLine& progress) { applyProgress(progress); },
                 [this](const LogLine& log) { setDetail(log.text); },
                 [this](const DoneLine& done) {
                   // A relative path is resolved against the installer's current folder, which the
                   // script shares because no working folder is set for it; an absolute path stays
                   // as it is.
                   setAppUrl(QUrl::fromLocalFile(QDir::current().absoluteFilePath(done.path)));
                 },
                 [this](const ErrorLine& error) { setMessage(error.text); },
                 [this](const OtherLine& other) { appendToMessage(other.text); },
             },
             parseBuildLine(line));
}

void InstallerModel::applyProgress(const ProgressLine& progress) {
  // Progress without a fraction leaves the bar and its figures alone and changes only the detail.
  if (progress.fraction) {
    setProgress(*progress.fraction);
    // The import's figures are bytes; the other steps count their own pieces, which the bar alone shows.
    const QString text = step_ == kImportStep && stepClock_.isValid()
                             ? importEstimate_.update(progress.done, progress.total, stepClock_.elapsed())
                             : QString();
    setProgressFacts(true, text);
  }
  setDetail(progress.detail);
}

// The message keeps the output's last lines only: a build that prints without end neither fills the memory nor
// spends ever longer copying what it holds, since each line is appended in place and the front is cut away
// only once in a while.
void InstallerModel::appendToMessage(QStringView line) {
  constexpr qsizetype kKeptChars = 16384;
  const bool first = message_.isEmpty();
  if (!first) message_.append(u'\n');
  message_.append(line);
  if (message_.size() > 2 * kKeptChars) {
    // At 32769 characters the cut is 16385. If the next line feed is at 16400, 16401 characters go
    // and 16368 stay, starting with a whole line; without a line feed exactly the last 16384 stay.
    const qsizetype cut = message_.size() - kKeptChars;
    const qsizetype lineStart = message_.indexOf(u'\n', cut);
    message_.remove(0, lineStart >= 0 ? lineStart + 1 : cut);
  }
  // An empty line added to an empty message changes nothing, so no signal is sent.
  if (!first || !message_.isEmpty()) emit messageChanged();
}

void InstallerModel::setPhase(Phase phase) {
  if (!assign(phase_, phase)) return;
  emit phaseChanged();
  // A build that ended may have made game data.
  emit gameDataChanged();
}

// The list of steps moves before the signal, so whoever reacts to stepChanged finds the rows'
// states already matching step_.
void InstallerModel::setStep(int step) {
  if (!assign(step_, step)) return;
  steps_.setCurrent(step);
  emit stepChanged();
}

void InstallerModel::setStepName(const QString& name) {
  if (assign(stepName_, name)) emit stepNameChanged();
}

void InstallerModel::setProgress(double progress) {
  if (assign(progress_, progress)) emit progressChanged();
}

void InstallerModel::setProgressFacts(bool measured, const QString& text) {
  // Both values are assigned before the test, since joining the calls with || would skip the
  // second one whenever the first had changed.
  const bool measuredChanged = assign(progressMeasured_, measured);
  const bool textChanged = assign(progressText_, text);
  if (measuredChanged || textChanged) emit progressFactsChanged();
}

void InstallerModel::setDetail(const QString& detail) {
  if (assign(detail_, detail)) emit detailChanged();
}

void InstallerModel::setMessage(const QString& message) {
  if (assign(message_, message)) emit messageChanged();
}

void InstallerModel::setAppUrl(const QUrl& url) {
  if (assign(appUrl_, url)) emit appUrlChanged();
}

void InstallerModel::setCancelled(bool cancelled) {
  if (assign(cancelled_, cancelled)) emit cancelledChanged();
}

}  // namespace orvane::installer
