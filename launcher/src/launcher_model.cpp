// The launcher model: the installed check and the disc import through the importer, the game start, and the
// texts the window shows for the model's state.
#include "launcher/launcher_model.h"

#include <QDateTime>
#include <QDesktopServices>
#include <algorithm>
#include <cstring>
#include <memory>

#include "launcher/game_launch.h"
#include "launcher/importer_protocol.h"
#include "launcher/security_scope.h"
#include "orvane/assign.h"
#include "orvane/chooser_folder.h"
#include "orvane/disc_images.h"
#include "orvane/line_buffer.h"

namespace orvane {

// One import: the importer process and what its two handlers share, the output not yet split into lines and the
// last result line. It lives until the importer's end has been handled.
class LauncherModel::ImportRun : public QObject {
 public:
  ImportRun(const QUrl& image, QObject* parent)
      : QObject(parent), process(new QProcess(this)), access(std::make_unique<SecurityScopedAccess>(image)) {}

  // Feeds whatever the importer has written so far through the line reader.
  void readOutput(LauncherModel& model) {
    for (const QString& line : lines.feed(process->readAllStandardOutput())) {
      if (const auto progress = parseProgressLine(line)) {
        model.setProgress(progress->fraction);
        if (!progress->name.isEmpty()) model.setCurrentFile(progress->name);
      } else if (isResultLine(line)) {
        resultLine = line;
      }
    }
  }

  QProcess* const process;
  std::unique_ptr<SecurityScopedAccess> access;  // given back when the importer's end is handled
  LineBuffer lines;
  QString resultLine;  // the last "result " line received
  bool cancelRequested = false;
  bool discWasReady = false;  // a verified disc was in place when the import started
};

LauncherModel::LauncherModel(Paths paths, QObject* parent) : LauncherModel(std::move(paths), InitialCheck::Run, parent) {}

LauncherModel::LauncherModel(Paths paths, InitialCheck check, QObject* parent)
    : QObject(parent), paths_(std::move(paths)) {
  if (check == InitialCheck::Run) refresh();
}

LauncherModel::~LauncherModel() {
  if (!importProcess_) return;
  // The event loop is gone: the importer gets the terminate signal and a moment to remove its staging folder.
  importProcess_->disconnect(this);
  importProcess_->terminate();
  importProcess_->waitForFinished(5000);
}

void LauncherModel::refresh() {
  setRuntimeNote(paths_.hasGameRuntime() ? QString() : noRuntimeNote(paths_));
  const quint64 generation = ++refreshGeneration_;
  auto* check = new QProcess(this);
  check->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  check->setProgram(paths_.importTool());
  check->setArguments({QStringLiteral("--check"), paths_.disc()});
  const auto answer = [this, check, generation](bool installed) {
    check->deleteLater();
    if (generation == refreshGeneration_) setInstalled(installed);
  };
  connect(check, &QProcess::finished, this, [check, answer] { answer(reportsInstalled(check->readAllStandardOutput())); });
  connect(check, &QProcess::errorOccurred, this, [answer](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) answer(false);
  });
  check->start();
}

void LauncherModel::importImage(const QUrl& image) {
  setImporting(true);
  setFailed(false);
  setCancelled(false);
  setLogOffered(false);
  setMessage(QString());
  setProgress(0);
  setCurrentFile(image.fileName());

  auto* run = new ImportRun(image, this);
  run->discWasReady = installed_;
  QProcess* process = run->process;
  // One pipe carries both streams, as the importer's reader expects.
  process->setProcessChannelMode(QProcess::MergedChannels);
  process->setProgram(paths_.importTool());
  process->setArguments({image.toLocalFile(), paths_.disc()});
  connect(process, &QProcess::readyReadStandardOutput, run, [this, run] { run->readOutput(*this); });
  connect(process, &QProcess::finished, run,
          [this, run](int, QProcess::ExitStatus status) { finishImport(run, status); });
  connect(process, &QProcess::errorOccurred, run, [this, run](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) failImportStart(run);
  });
  importProcess_ = process;
  process->start();
}

void LauncherModel::finishImport(ImportRun* run, QProcess::ExitStatus status) {
  // Qt has read the pipe to its end before reporting the exit; reading once more here makes sure that every
  // line the importer wrote is applied before the outcome is decided.
  run->readOutput(*this);
  run->access.reset();
  ImportResult result = parseResultLine(run->resultLine);
  // An importer that stops on the terminate signal reports it in its result line; one that was killed cannot.
  const bool cancelled = status == QProcess::CrashExit || (run->cancelRequested && result.code != 0);
  if (cancelled) result.text = QStringLiteral("Import cancelled.");
  // Only a finished import replaces the disc folder; the disc the user had is still there to play.
  if (result.code != 0 && run->discWasReady) result.text += QStringLiteral(" Your current disc is unchanged.");

  setImporting(false);
  if (importProcess_ == run->process) importProcess_ = nullptr;
  setFailed(result.code != 0);
  setCancelled(cancelled && run->cancelRequested);
  setMessage(result.text);
  run->deleteLater();
  refresh();
}

void LauncherModel::failImportStart(ImportRun* run) {
  run->access.reset();
  if (importProcess_ == run->process) importProcess_ = nullptr;
  setImporting(false);
  setFailed(true);
  setMessage(QStringLiteral("Could not start the importer: ") + run->process->errorString());
  run->deleteLater();
}

void LauncherModel::cancelImport() {
  if (!importProcess_) return;
  static_cast<ImportRun*>(importProcess_->parent())->cancelRequested = true;
  importProcess_->terminate();
}

void LauncherModel::play() {
  const std::optional<GameRuntime> runtime = paths_.gameRuntime();
  if (!runtime) {
    setFailed(true);
    setMessage(noRuntimeNote(paths_));
    return;
  }
  const GameCommand command = gameCommand(paths_, *runtime, QDateTime::currentDateTime());
  restartable_ = runtime->kind == GameRuntime::Kind::Program;
  QString error;
  GameProcess* game = GameProcess::start(command, error, this);
  if (game == nullptr) {
    setFailed(true);
    setMessage(QStringLiteral("Could not start the game: ") + error);
    return;
  }
  connect(game, &GameProcess::finished, this, [this, game](GameEnd end) { finishGame(game, end); });
  gameProcess_ = game;
  setRunLog(command.log);
  setLogOffered(false);
  setRunning(true);
  setMessage(QString());
}

void LauncherModel::finishGame(GameProcess* game, GameEnd end) {
  setRunning(false);
  if (gameProcess_ == game) gameProcess_ = nullptr;
  game->deleteLater();
  if (restartable_ && !end.signalled && end.status == kRestartStatus) {
    play();
    return;
  }
  const QString problem = gameEndMessage(end);
  if (problem.isEmpty()) return;
  setFailed(true);
  setCancelled(false);
  setLogOffered(!runLog_.isEmpty());
  setMessage(problem);
}

bool LauncherModel::showLog() {
  return !runLog_.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(runLog_));
}

QString noRuntimeNote(const Paths& paths) {
#ifdef Q_OS_MACOS
  return QStringLiteral("This Orvane has no game runtime: it goes in %1, or a run script at %2.")
      .arg(paths.bundledGame(), paths.runScript());
#else
  // The user's own runtime folder is the place to name: the game's folder is replaced by every build.
  return QStringLiteral("Playing needs the game runtime, which is not installed: put it in %1.")
      .arg(pathInWords(paths.runtimePlaces().at(1).folder));
#endif
}

QString gameEndMessage(GameEnd end) {
  if (end.signalled) {
    return QStringLiteral("The game quit unexpectedly (signal %1, %2).")
        .arg(end.status)
        .arg(QString::fromLocal8Bit(strsignal(end.status)));
  }
  if (end.status == 0 || end.status == kRestartStatus) return {};
  return QStringLiteral("The game quit unexpectedly (status %1).").arg(end.status);
}

StatusLine statusLineFor(const StatusFacts& facts) {
  using Tone = LauncherModel::StatusTone;
  if (facts.importing) return {QStringLiteral("Importing\u2026"), Tone::Quiet};
  if (!facts.message.isEmpty()) {
    if (facts.cancelled) return {facts.message, Tone::Quiet};
    return {facts.message, facts.failed ? Tone::Bad : Tone::Good};
  }
  if (facts.running) return {QStringLiteral("Orvane is running"), facts.installed ? Tone::Good : Tone::Quiet};
  if (facts.installed) return {QStringLiteral("Disc ready"), Tone::Good};
  return {QStringLiteral("No disc imported yet"), Tone::Quiet};
}

QString progressLineFor(double progress, const QString& currentFile) {
  // Cut toward zero; the clamp keeps the conversion defined for any fraction a misbehaving importer could cause.
  const auto percent = static_cast<long long>(std::clamp(progress * 100.0, -1e18, 1e18));
  return QString::asprintf("%lld", percent) + QStringLiteral("%  ") + currentFile;
}

QString LauncherModel::statusText() const {
  return statusLineFor({message_, failed_, running_, installed_, importing_, cancelled_}).text;
}

LauncherModel::StatusTone LauncherModel::statusTone() const {
  return statusLineFor({message_, failed_, running_, installed_, importing_, cancelled_}).tone;
}

QString LauncherModel::progressText() const { return progressLineFor(progress_, currentFile_); }

QString LauncherModel::importLabel() const {
  return installed_ ? QStringLiteral("Replace Disc\u2026") : QStringLiteral("Import Disc\u2026");
}

QString LauncherModel::playLabel() const { return running_ ? QStringLiteral("Running\u2026") : QStringLiteral("Play"); }

QStringList LauncherModel::imageNameFilters() { return discImageNameFilters(); }

QString LauncherModel::imageFormats() { return discImageFormats(); }

QUrl LauncherModel::chooserFolder() { return orvane::chooserFolder(); }

void LauncherModel::rememberChosenFile(const QUrl& file) { orvane::rememberChosenFile(file); }

// Stores `value` and announces the change, and with it a change of what the window shows; equal values are quiet.
template <typename T>
void LauncherModel::update(T& field, const T& value, void (LauncherModel::*changed)()) {
  if (!assign(field, value)) return;
  (this->*changed)();
  emit presentationChanged();
}

void LauncherModel::setInstalled(bool value) { update(installed_, value, &LauncherModel::installedChanged); }
void LauncherModel::setImporting(bool value) { update(importing_, value, &LauncherModel::importingChanged); }
void LauncherModel::setProgress(double value) { update(progress_, value, &LauncherModel::progressChanged); }
void LauncherModel::setCurrentFile(const QString& value) {
  update(currentFile_, value, &LauncherModel::currentFileChanged);
}
void LauncherModel::setMessage(const QString& value) { update(message_, value, &LauncherModel::messageChanged); }
void LauncherModel::setFailed(bool value) { update(failed_, value, &LauncherModel::failedChanged); }
void LauncherModel::setRunning(bool value) { update(running_, value, &LauncherModel::runningChanged); }
void LauncherModel::setLogOffered(bool value) { update(logOffered_, value, &LauncherModel::logOfferedChanged); }
void LauncherModel::setRunLog(const QString& value) { update(runLog_, value, &LauncherModel::runLogChanged); }
void LauncherModel::setRuntimeNote(const QString& value) {
  update(runtimeNote_, value, &LauncherModel::runtimeNoteChanged);
}
void LauncherModel::setCancelled(bool value) {
  if (assign(cancelled_, value)) emit presentationChanged();
}

}  // namespace orvane
