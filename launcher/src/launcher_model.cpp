// The launcher model: the installed check and the disc import through the importer, the game start, and the
// texts the window shows for the model's state.
#include "launcher/launcher_model.h"

#include <QDateTime>
#include <algorithm>
#include <memory>

#include "launcher/game_launch.h"
#include "launcher/importer_protocol.h"
#include "launcher/security_scope.h"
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
};

LauncherModel::LauncherModel(Paths paths, QObject* parent) : LauncherModel(std::move(paths), InitialCheck::Run, parent) {}

LauncherModel::LauncherModel(Paths paths, InitialCheck check, QObject* parent)
    : QObject(parent), paths_(std::move(paths)) {
  if (check == InitialCheck::Run) refresh();
}

void LauncherModel::refresh() {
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
  setMessage(QString());
  setProgress(0);
  setCurrentFile(image.fileName());

  auto* run = new ImportRun(image, this);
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
  if (status == QProcess::CrashExit) result.text = QStringLiteral("Import cancelled.");

  setImporting(false);
  if (importProcess_ == run->process) importProcess_ = nullptr;
  setFailed(result.code != 0);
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
  if (importProcess_) importProcess_->terminate();
}

void LauncherModel::play() {
  auto* process = new QProcess(this);
  if (paths_.bundled()) {
    configureBundledGame(*process, paths_, QDateTime::currentDateTime());
  } else {
    configureDevelopmentGame(*process, paths_);
  }
  connect(process, &QProcess::started, this, [this, process] {
    gameProcess_ = process;
    setRunning(true);
    setMessage(QString());
  });
  connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    setFailed(true);
    setMessage(QStringLiteral("Could not start the game: ") + process->errorString());
    process->deleteLater();
  });
  connect(process, &QProcess::finished, this,
          [this, process](int exitCode, QProcess::ExitStatus status) { finishGame(process, exitCode, status); });
  process->start();
}

void LauncherModel::finishGame(QProcess* process, int exitCode, QProcess::ExitStatus status) {
  setRunning(false);
  if (gameProcess_ == process) gameProcess_ = nullptr;
  process->deleteLater();
  if (paths_.bundled() && status == QProcess::NormalExit && exitCode == kRestartStatus) play();
}

StatusLine statusLineFor(const QString& message, bool failed, bool running, bool installed) {
  using Tone = LauncherModel::StatusTone;
  if (!message.isEmpty()) return {message, failed ? Tone::Bad : Tone::Good};
  if (running) return {QStringLiteral("Orvane is running"), installed ? Tone::Good : Tone::Quiet};
  if (installed) return {QStringLiteral("Disc ready"), Tone::Good};
  return {QStringLiteral("No disc imported yet"), Tone::Quiet};
}

QString progressLineFor(double progress, const QString& currentFile) {
  // Cut toward zero; the clamp keeps the conversion defined for any fraction a misbehaving importer could cause.
  const auto percent = static_cast<long long>(std::clamp(progress * 100.0, -1e18, 1e18));
  return QString::asprintf("%lld", percent) + QStringLiteral("%  ") + currentFile;
}

QString LauncherModel::statusText() const { return statusLineFor(message_, failed_, running_, installed_).text; }

LauncherModel::StatusTone LauncherModel::statusTone() const {
  return statusLineFor(message_, failed_, running_, installed_).tone;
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

namespace {

// Stores `value` and announces the change, and with it a change of what the window shows; equal values are quiet.
template <typename T>
void assign(LauncherModel& model, T& field, const T& value, void (LauncherModel::*changed)()) {
  if (field == value) return;
  field = value;
  (model.*changed)();
  emit model.presentationChanged();
}

}  // namespace

void LauncherModel::setInstalled(bool value) { assign(*this, installed_, value, &LauncherModel::installedChanged); }
void LauncherModel::setImporting(bool value) { assign(*this, importing_, value, &LauncherModel::importingChanged); }
void LauncherModel::setProgress(double value) { assign(*this, progress_, value, &LauncherModel::progressChanged); }
void LauncherModel::setCurrentFile(const QString& value) {
  assign(*this, currentFile_, value, &LauncherModel::currentFileChanged);
}
void LauncherModel::setMessage(const QString& value) { assign(*this, message_, value, &LauncherModel::messageChanged); }
void LauncherModel::setFailed(bool value) { assign(*this, failed_, value, &LauncherModel::failedChanged); }
void LauncherModel::setRunning(bool value) { assign(*this, running_, value, &LauncherModel::runningChanged); }

}  // namespace orvane
