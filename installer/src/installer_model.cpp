// The installer's model: the tools check, the build script's run and its output protocol.
#include "installer/installer_model.h"

#include "assign.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>

namespace orvane::installer {
namespace {

constexpr QChar kBlank = u' ';

// The line cut at its first blank: the part before it, and the part after it (empty when there is no blank).
struct Split {
  QStringView head;
  std::optional<QStringView> tail;
};

Split splitOnce(QStringView text) {
  const qsizetype blank = text.indexOf(kBlank);
  if (blank < 0) return {text, std::nullopt};
  return {text.first(blank), text.sliced(blank + 1)};
}

// A number written in decimal with an optional leading sign ("+" or "-"), nothing else around it: an integer
// for `int`, a finite floating-point number for `double`.
template <typename Number>
std::optional<Number> parseDecimal(QStringView text) {
  const std::string digits = text.toString().toStdString();
  const char* first = digits.data();
  const char* last = first + digits.size();
  if (last - first > 1 && *first == '+' && first[1] != '-' && first[1] != '+') ++first;
  Number value{};
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc{} || end != last || first == last) return std::nullopt;
  if constexpr (std::is_floating_point_v<Number>) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

// The total and detail of a progress line: split once at blanks, empty pieces skipped. No piece at all when the
// text holds only blanks.
struct TotalAndDetail {
  QStringView total;
  QStringView detail;
};

std::optional<TotalAndDetail> splitTotal(QStringView text) {
  qsizetype start = 0;
  while (start < text.size() && text[start] == kBlank) ++start;
  if (start == text.size()) return std::nullopt;
  const qsizetype blank = text.indexOf(kBlank, start);
  if (blank < 0) return TotalAndDetail{text.sliced(start), {}};
  return TotalAndDetail{text.sliced(start, blank - start), text.sliced(blank + 1)};
}

}  // namespace

InstallerModel::InstallerModel(std::unique_ptr<InstallerPlatform> platform, QString resourcesDir,
                               QString interpreter, QObject* parent)
    : QObject(parent),
      platform_(std::move(platform)),
      resourcesDir_(std::move(resourcesDir)),
      interpreter_(std::move(interpreter)) {
  connect(&toolsCheck_, &QFutureWatcher<bool>::finished, this,
          [this] { setPhase(toolsCheck_.result() ? Phase::Ready : Phase::NeedsTools); });
  checkTools();
}

InstallerModel::~InstallerModel() {
  if (process_ == nullptr) return;
  // The window is gone and the event loop with it: give the script a moment to stop its own child and clean up.
  process_->disconnect(this);
  process_->terminate();
  process_->waitForFinished(3000);
}

QString InstallerModel::installLogPath() {
  return QDir::home().filePath(QStringLiteral("Library/Application Support/Orvane/install.log"));
}

void InstallerModel::checkTools() {
  setPhase(Phase::Checking);
  // Setting a new future detaches the watcher from an older check, so only the latest check answers.
  toolsCheck_.setFuture(QtConcurrent::run(toolsPresent, platform_->toolRequirements()));
}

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
  connect(toolsInstaller_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) toolsInstallerEnded(false);
  });
  toolsInstaller_->start(installation.installer->program, installation.installer->arguments);
}

void InstallerModel::toolsInstallerEnded(bool succeeded) {
  toolsInstaller_->deleteLater();
  toolsInstaller_ = nullptr;
  const ToolsInstallation installation = platform_->toolsInstallation();
  setMessage(succeeded ? installation.followUp : installation.manual);
}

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
  setDetail(QFileInfo(imagePath).fileName());
  setMessage(QString());
  setAppUrl(QUrl());

  pending_.clear();
  process_ = new QProcess(this);
  process_->setProcessChannelMode(QProcess::MergedChannels);
  connect(process_, &QProcess::readyReadStandardOutput, this, &InstallerModel::readBuildOutput);
  connect(process_, &QProcess::finished, this, &InstallerModel::buildFinished);
  connect(process_, &QProcess::errorOccurred, this, &InstallerModel::buildFailedToStart);
  process_->start(interpreter_,
                  {script, QStringLiteral("--kit"), kit, QStringLiteral("--image"), imagePath});
}

void InstallerModel::cancel() {
  if (process_ != nullptr) process_->terminate();
}

void InstallerModel::openApp() const {
  if (appUrl_.isValid()) platform_->openApplication(appUrl_);
}

void InstallerModel::revealLog() const {
  platform_->revealFile(QUrl::fromLocalFile(installLogPath()));
}

void InstallerModel::readBuildOutput() {
  pending_ += process_->readAllStandardOutput();
  // Lines are cut as bytes and decoded whole, so a character split between two reads stays intact.
  for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
    const QString line = QString::fromUtf8(pending_.first(end));
    pending_.remove(0, end + 1);
    handle(line);
  }
}

void InstallerModel::buildFinished(int exitCode, QProcess::ExitStatus status) {
  // Every byte the script wrote is handled before the decision: what is still buffered, then a last line that
  // ended without a line feed.
  readBuildOutput();
  if (!pending_.isEmpty()) {
    const QString last = QString::fromUtf8(pending_);
    pending_.clear();
    handle(last);
  }
  process_->deleteLater();
  process_ = nullptr;

  if (appUrl_.isValid() && status == QProcess::NormalExit && exitCode == 0) {
    setPhase(Phase::Finished);
    return;
  }
  setPhase(Phase::Failed);
  if (message_.isEmpty()) {
    setMessage(status == QProcess::CrashExit ? QStringLiteral("Cancelled.")
                                             : QStringLiteral("The build stopped. See install.log."));
  }
}

void InstallerModel::buildFailedToStart(QProcess::ProcessError error) {
  if (error != QProcess::FailedToStart || process_ == nullptr) return;
  const QString reason = process_->errorString();
  process_->deleteLater();
  process_ = nullptr;
  setPhase(Phase::Failed);
  setMessage(QStringLiteral("Could not start the build: ") + reason);
}

void InstallerModel::handle(QStringView line) {
  const auto [keyword, rest] = splitOnce(line);
  if (keyword == u"step") {
    if (rest) handleStep(*rest);
  } else if (keyword == u"progress") {
    if (rest) handleProgress(*rest);
  } else if (keyword == u"log") {
    setDetail(rest.value_or(QStringView()).toString());
  } else if (keyword == u"done") {
    // A done line must name the app; an empty path would point at whatever folder happens to be current.
    if (rest && !rest->isEmpty()) setAppUrl(QUrl::fromLocalFile(QDir::current().absoluteFilePath(rest->toString())));
  } else if (keyword == u"error") {
    setMessage(rest.value_or(QStringView()).toString());
  } else {
    appendToMessage(line);
  }
}

void InstallerModel::handleStep(QStringView fields) {
  const auto [index, name] = splitOnce(fields);
  const std::optional<int> step = parseDecimal<int>(index);
  if (!step) return;
  setStep(*step);
  setStepName(name.value_or(QStringView()).toString());
  setProgress(0);
  setDetail(QString());
}

void InstallerModel::handleProgress(QStringView fields) {
  const auto [doneField, third] = splitOnce(fields);
  if (!third) return;
  const std::optional<double> done = parseDecimal<double>(doneField);
  if (!done) return;
  const std::optional<TotalAndDetail> pieces = splitTotal(*third);
  if (!pieces) return;
  const std::optional<double> total = parseDecimal<double>(pieces->total);
  if (total && *total > 0) setProgress(*done / *total);
  setDetail(pieces->detail.toString());
}

void InstallerModel::appendToMessage(QStringView line) {
  setMessage(message_.isEmpty() ? line.toString() : message_ + u'\n' + line.toString());
}

void InstallerModel::setPhase(Phase phase) {
  if (assign(phase_, phase)) emit phaseChanged();
}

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

void InstallerModel::setDetail(const QString& detail) {
  if (assign(detail_, detail)) emit detailChanged();
}

void InstallerModel::setMessage(const QString& message) {
  if (assign(message_, message)) emit messageChanged();
}

void InstallerModel::setAppUrl(const QUrl& url) {
  if (assign(appUrl_, url)) emit appUrlChanged();
}

}  // namespace orvane::installer
