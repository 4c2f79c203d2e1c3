// The launcher's observable state and its actions: the installed check, the disc import and the game start.
#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "launcher/game_process.h"
#include "launcher/paths.h"

namespace orvane {

// One launcher model lives as long as the app. Its fields are written on the main thread only; child processes
// report through Qt signals delivered to that thread, in the order they happen.
class LauncherModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The app creates the one launcher model.")

  Q_PROPERTY(bool installed READ installed NOTIFY installedChanged)
  Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)
  Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
  Q_PROPERTY(QString currentFile READ currentFile NOTIFY currentFileChanged)
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)
  Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
  Q_PROPERTY(bool running READ running NOTIFY runningChanged)
  // The game's last start wrote this run log and its end was an error worth showing it for.
  Q_PROPERTY(bool logOffered READ logOffered NOTIFY logOfferedChanged)
  Q_PROPERTY(QString runLog READ runLog NOTIFY runLogChanged)
  // Empty when the app has a game runtime; otherwise what the user needs to know before pressing Play.
  Q_PROPERTY(QString runtimeNote READ runtimeNote NOTIFY runtimeNoteChanged)

  // What the window shows, worked out from the fields above.
  Q_PROPERTY(QString statusText READ statusText NOTIFY presentationChanged)
  Q_PROPERTY(StatusTone statusTone READ statusTone NOTIFY presentationChanged)
  Q_PROPERTY(QString progressText READ progressText NOTIFY presentationChanged)
  Q_PROPERTY(QString importLabel READ importLabel NOTIFY presentationChanged)
  Q_PROPERTY(QString playLabel READ playLabel NOTIFY presentationChanged)
  Q_PROPERTY(bool canImport READ canImport NOTIFY presentationChanged)
  Q_PROPERTY(bool canPlay READ canPlay NOTIFY presentationChanged)
  Q_PROPERTY(QStringList imageNameFilters READ imageNameFilters CONSTANT)
  Q_PROPERTY(QString imageFormats READ imageFormats CONSTANT)

 public:
  enum StatusTone { Quiet, Good, Bad };
  Q_ENUM(StatusTone)

  // Starts the first installed check at once.
  explicit LauncherModel(Paths paths = Paths::forRunningApp(), QObject* parent = nullptr);
  // A running import is stopped and waited for, so it can clean up; a running game is left running.
  ~LauncherModel() override;

  bool installed() const { return installed_; }
  bool importing() const { return importing_; }
  double progress() const { return progress_; }
  const QString& currentFile() const { return currentFile_; }
  const QString& message() const { return message_; }
  bool failed() const { return failed_; }
  bool running() const { return running_; }
  bool logOffered() const { return logOffered_; }
  const QString& runLog() const { return runLog_; }
  const QString& runtimeNote() const { return runtimeNote_; }

  QString statusText() const;
  StatusTone statusTone() const;
  QString progressText() const;
  QString importLabel() const;
  QString playLabel() const;
  bool canImport() const { return !running_; }
  bool canPlay() const { return installed_ && !running_ && runtimeNote_.isEmpty(); }
  static QStringList imageNameFilters();
  static QString imageFormats();  // ".iso, .bin/.cue, .chd or .zso"
  // Where the file chooser opens, and the chosen file whose folder it opens in next time.
  Q_INVOKABLE static QUrl chooserFolder();
  Q_INVOKABLE static void rememberChosenFile(const QUrl& file);

  const Paths& paths() const { return paths_; }

  // Asks the importer whether the disc folder holds a verified import; `installed` follows when it answers.
  Q_INVOKABLE virtual void refresh();
  // Imports the chosen disc image into the disc folder; the fields report progress and outcome.
  Q_INVOKABLE virtual void importImage(const QUrl& image);
  // Asks a running import to stop (terminate signal); the import's end reports "Import cancelled.".
  Q_INVOKABLE virtual void cancelImport();
  // Starts the game (the bundled runtime, or the run script in the development layout).
  Q_INVOKABLE virtual void play();
  // Opens the last start's run log in the desktop's viewer; false when nothing could open it.
  Q_INVOKABLE virtual bool showLog();

 signals:
  void installedChanged();
  void importingChanged();
  void progressChanged();
  void currentFileChanged();
  void messageChanged();
  void failedChanged();
  void runningChanged();
  void logOfferedChanged();
  void runLogChanged();
  void runtimeNoteChanged();
  void presentationChanged();

 protected:
  enum class InitialCheck { Run, Skip };
  LauncherModel(Paths paths, InitialCheck check, QObject* parent);

  void setInstalled(bool value);
  void setImporting(bool value);
  void setProgress(double value);
  void setCurrentFile(const QString& value);
  void setMessage(const QString& value);
  void setFailed(bool value);
  void setRunning(bool value);
  void setLogOffered(bool value);
  void setRunLog(const QString& value);
  void setRuntimeNote(const QString& value);
  void setCancelled(bool value);

 private:
  class ImportRun;
  template <typename T>
  void update(T& field, const T& value, void (LauncherModel::*changed)());
  void finishImport(ImportRun* run, QProcess::ExitStatus status);
  void failImportStart(ImportRun* run);
  void finishGame(GameProcess* game, GameEnd end);

  Paths paths_;
  bool installed_ = false;
  bool importing_ = false;
  double progress_ = 0;
  QString currentFile_;
  QString message_;
  bool failed_ = false;
  bool running_ = false;
  bool logOffered_ = false;
  bool cancelled_ = false;  // the message reports the user's own cancel
  bool restartable_ = false;  // the running game is a runtime program, which may ask for a new start
  QString runLog_;
  QString runtimeNote_;
  QPointer<QProcess> importProcess_;
  QPointer<GameProcess> gameProcess_;
  quint64 refreshGeneration_ = 0;  // only the latest check's answer is applied
};

// The window's status line for a given state.
struct StatusFacts {
  QString message;
  bool failed = false;
  bool running = false;
  bool installed = false;
  bool importing = false;
  bool cancelled = false;
};
struct StatusLine {
  QString text;
  LauncherModel::StatusTone tone;
};
StatusLine statusLineFor(const StatusFacts& facts);

// What the window says when an app has no game runtime to start.
QString noRuntimeNote(const Paths& paths);

// The one sentence for a game that ended with an error, or empty for a normal end (status 0, or a restart request).
QString gameEndMessage(GameEnd end);

// The line under the import's progress bar: the whole percentage done, "%", two blanks, the current file.
QString progressLineFor(double progress, const QString& currentFile);

}  // namespace orvane
