// The installer's model: checks for the developer tools, runs the build script for a chosen disc image and turns
// the script's output lines into the phase, step, progress, detail and message that the window shows.
#pragma once

#include "installer/build_protocol.h"
#include "installer/build_step_list.h"
#include "installer/installer_platform.h"
#include "orvane/line_buffer.h"
#include "orvane/progress_text.h"

#include <QElapsedTimer>

#include <QFutureWatcher>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orvane::installer {

class InstallerModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The application creates the one installer model.")
  Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
  Q_PROPERTY(int step READ step NOTIFY stepChanged)
  Q_PROPERTY(QString stepName READ stepName NOTIFY stepNameChanged)
  Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
  // The current step has reported how far it is; until then the bar only shows that it works.
  Q_PROPERTY(bool progressMeasured READ progressMeasured NOTIFY progressFactsChanged)
  // Beside the bar during the disc import: percent, amount and, once it can be told, the time left.
  Q_PROPERTY(QString progressText READ progressText NOTIFY progressFactsChanged)
  Q_PROPERTY(QString detail READ detail NOTIFY detailChanged)
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)
  Q_PROPERTY(QUrl appUrl READ appUrl NOTIFY appUrlChanged)
  Q_PROPERTY(orvane::installer::BuildStepList* steps READ steps CONSTANT)
  // The build ended because the user cancelled it: a neutral outcome, not an error.
  Q_PROPERTY(bool cancelled READ cancelled NOTIFY cancelledChanged)
  // What the finished screen says; it tells when the game has no runtime to play with, and where one goes.
  Q_PROPERTY(QString resultText READ resultText NOTIFY appUrlChanged)
  // Said before a build starts: whether a game runtime is there, and so what the user will have at the end.
  Q_PROPERTY(QString runtimeText READ runtimeText NOTIFY phaseChanged)
  Q_PROPERTY(QString logPath READ logPath CONSTANT)
  // Something a build made is there to remove (see removeGameData), and whether a removal runs now.
  Q_PROPERTY(bool hasGameData READ hasGameData NOTIFY gameDataChanged)
  Q_PROPERTY(bool removing READ removing NOTIFY gameDataChanged)
  // What the last removal did, or why it failed (then `noticeFailed`).
  Q_PROPERTY(QString notice READ notice NOTIFY gameDataChanged)
  Q_PROPERTY(bool noticeFailed READ noticeFailed NOTIFY gameDataChanged)
  Q_PROPERTY(QVariantMap wording READ wording CONSTANT)
  Q_PROPERTY(QStringList imageNameFilters READ imageNameFilters CONSTANT)
  Q_PROPERTY(QString imageFormats READ imageFormats CONSTANT)

 public:
  enum class Phase { Checking, NeedsTools, Ready, Working, Finished, Failed };
  Q_ENUM(Phase)

  // The step that imports the disc; its progress lines count bytes.
  static constexpr int kImportStep = 0;

  // The interpreter that runs the build script.
  static constexpr char kInterpreter[] = "/usr/bin/python3";

  // `resourcesDir` holds "orvane_install.py" and "kit"; empty when the installer has no resources. Creation
  // starts the first tools check.
  InstallerModel(std::unique_ptr<InstallerPlatform> platform, QString resourcesDir,
                 QString interpreter = QString::fromLatin1(kInterpreter), QObject* parent = nullptr);
  ~InstallerModel() override;

  Phase phase() const { return phase_; }
  int step() const { return step_; }
  QString stepName() const { return stepName_; }
  double progress() const { return progress_; }
  bool progressMeasured() const { return progressMeasured_; }
  QString progressText() const { return progressText_; }
  QString detail() const { return detail_; }
  QString message() const { return message_; }
  QUrl appUrl() const { return appUrl_; }
  bool cancelled() const { return cancelled_; }
  QString resultText() const;
  QString runtimeText() const;
  QString logPath() const { return installLogPath(); }
  bool hasGameData() const;
  bool removing() const { return remover_ != nullptr || discRemoval_.isRunning(); }
  QString notice() const { return notice_; }
  bool noticeFailed() const { return noticeFailed_; }

  // The disc folders that builds import into: the data folder's and the development layout's.
  static QStringList discFolders();
  // What else a build leaves in the user's folders, where it is: the built game and its menu entry. The build
  // script's --remove removes them.
  static QStringList builtGamePaths();
  BuildStepList* steps() { return &steps_; }
  // The platform's texts (PlatformWording) by field name: toolsNeeded, installTools, appReady, about.
  static QVariantMap wording();
  static QStringList imageNameFilters();
  static QString imageFormats();
  // Where the file chooser opens, and the chosen file whose folder it opens in next time.
  Q_INVOKABLE static QUrl chooserFolder();
  Q_INVOKABLE static void rememberChosenFile(const QUrl& file);

  // Where the build script writes its log: "install.log" among the platform's user folders (orvane/user_folders.h).
  static QString installLogPath();

  Q_INVOKABLE void checkTools();
  Q_INVOKABLE void installTools();
  Q_INVOKABLE void install(const QUrl& image);
  // Builds `image` as soon as the tools are found present (at once when they already were): for an image given
  // on the command line.
  void installWhenReady(const QUrl& image);
  // Stops the build script and every program it started (they share one process group).
  Q_INVOKABLE void cancel();
  Q_INVOKABLE void openApp() const;
  Q_INVOKABLE void revealLog() const;
  // Removes what builds made, when no build runs: the built game and its menu entry (the build script's --remove),
  // then the imported disc. Saved games are kept. `notice` says how it went.
  Q_INVOKABLE void removeGameData();

  // Applies one line of the build script's output.
  void handle(QStringView line);

 signals:
  void phaseChanged();
  void stepChanged();
  void stepNameChanged();
  void progressChanged();
  void progressFactsChanged();
  void detailChanged();
  void messageChanged();
  void appUrlChanged();
  void cancelledChanged();
  void gameDataChanged();

 private:
  void setPhase(Phase phase);
  void setStep(int step);
  void setStepName(const QString& name);
  void setProgress(double progress);
  void setProgressFacts(bool measured, const QString& text);
  void applyProgress(const ProgressLine& progress);
  void setDetail(const QString& detail);
  void setMessage(const QString& message);
  void setAppUrl(const QUrl& url);
  void setCancelled(bool cancelled);
  void stopBuild();

  void appendToMessage(QStringView line);

  void readBuildOutput();
  void buildFinished(int exitCode, QProcess::ExitStatus status);
  void buildFailedToStart(QProcess::ProcessError error);
  void toolsInstallerEnded(bool succeeded);
  void gameRemoved(int exitCode, QProcess::ExitStatus status);
  void finishRemoval(const QString& notice, bool failed);

  std::unique_ptr<InstallerPlatform> platform_;
  QString resourcesDir_;
  QString interpreter_;

  Phase phase_ = Phase::Checking;
  int step_ = 0;
  QString stepName_;
  double progress_ = 0;
  bool progressMeasured_ = false;
  QString progressText_;
  TransferEstimate importEstimate_;  // the disc import's amounts and time left
  QElapsedTimer stepClock_;
  QString detail_;
  QString message_;
  QUrl appUrl_;
  bool cancelled_ = false;
  BuildStepList steps_;

  QFutureWatcher<bool> toolsCheck_;
  QProcess* toolsInstaller_ = nullptr;
  QProcess* process_ = nullptr;  // the running build script, kept for cancellation
  QProcess* remover_ = nullptr;  // the build script removing the built game
  QFutureWatcher<bool> discRemoval_;
  QString notice_;
  bool noticeFailed_ = false;
  LineBuffer output_;            // build output not yet ended by a line feed
};

}  // namespace orvane::installer
