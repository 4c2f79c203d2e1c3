// Starting the game with posix_spawn in a new session, and a thread that waits for its end.
#include "launcher/game_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QMetaObject>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane {

// What the waiting thread shares with the process object: the object, for as long as it lives.
struct GameProcess::Watch {
  std::mutex mutex;
  GameProcess* owner = nullptr;
};

namespace {

// NUL-terminated strings in the form execve wants, alive as long as the object.
class CStrings {
 public:
  explicit CStrings(const QStringList& strings) {
    for (const QString& string : strings) bytes_.push_back(string.toLocal8Bit());
    for (QByteArray& bytes : bytes_) pointers_.push_back(bytes.data());
    pointers_.push_back(nullptr);
  }
  char* const* get() { return pointers_.data(); }

 private:
  std::vector<QByteArray> bytes_;
  std::vector<char*> pointers_;
};

// The spawn's settings: standard input from the null device, both output streams to the log, the working folder,
// a session of its own and the signal handling of a freshly started program.
class SpawnSetup {
 public:
  SpawnSetup(const GameCommand& command)
      : folder_(command.workingFolder.toLocal8Bit()), log_(command.log.toLocal8Bit()) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!log_.isEmpty()) {
      posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, log_.constData(), O_WRONLY | O_APPEND | O_CREAT, 0644);
      posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO);
    }
    if (!folder_.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions_, folder_.constData());
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);  // Qt ignores SIGPIPE in the launcher; the game starts with the default
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  QByteArray folder_;
  QByteArray log_;
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

GameEnd endFromWaitStatus(int status) {
  if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
  return {false, WEXITSTATUS(status)};
}

}  // namespace

GameProcess* GameProcess::start(const GameCommand& command, QString& error, QObject* parent) {
  const SpawnSetup setup(command);
  CStrings arguments(QStringList{command.program} + command.arguments);
  CStrings environment(command.environment.toStringList());
  pid_t pid = 0;
  const int failure = posix_spawn(&pid, command.program.toLocal8Bit().constData(), setup.actions(),
                                  setup.attributes(), arguments.get(), environment.get());
  if (failure != 0) {
    error = QString::fromLocal8Bit(std::strerror(failure));
    return nullptr;
  }
  return new GameProcess(pid, parent);
}

GameProcess::GameProcess(qint64 pid, QObject* parent)
    : QObject(parent), pid_(pid), watch_(std::make_shared<Watch>()) {
  watch_->owner = this;
  // The thread outlives this object when the launcher quits first; it then only reaps the game.
  std::thread([pid = static_cast<pid_t>(pid), watch = watch_] {
    int status = 0;
    pid_t waited = -1;
    do {
      waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    const GameEnd end = waited == pid ? endFromWaitStatus(status) : GameEnd{true, 0};
    const std::lock_guard lock(watch->mutex);
    if (GameProcess* owner = watch->owner) {
      QMetaObject::invokeMethod(owner, [owner, end] { emit owner->finished(end); }, Qt::QueuedConnection);
    }
  }).detach();
}

GameProcess::~GameProcess() {
  const std::lock_guard lock(watch_->mutex);
  watch_->owner = nullptr;
}

}  // namespace orvane
