// A game start that does not hang on the launcher's life. The game runs in a session of its own and writes to
// its run log itself, so quitting the launcher (or closing the terminal it was started from) leaves a running game
// and its saves alone; while the launcher runs, it is told how the game ended.
#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvane {

struct GameCommand {
  QString program;  // an absolute path
  QStringList arguments;
  QString workingFolder;
  QProcessEnvironment environment;
  QString log;  // receives both output streams; empty: they go where the launcher's go
};

// How a game ended: its exit status, or the signal that ended it.
struct GameEnd {
  bool signalled = false;
  int status = 0;
};

class GameProcess : public QObject {
  Q_OBJECT

 public:
  // Starts `command`. On failure answers null and sets `error` to the platform's description of the reason.
  static GameProcess* start(const GameCommand& command, QString& error, QObject* parent);
  // Leaves the game running; its end is then no longer reported.
  ~GameProcess() override;

  qint64 pid() const { return pid_; }

 signals:
  void finished(orvane::GameEnd end);

 private:
  struct Watch;
  GameProcess(qint64 pid, QObject* parent);

  qint64 pid_;
  std::shared_ptr<Watch> watch_;
};

}  // namespace orvane
