// The running copy listens on a local socket; a later start connects, writes its image's URL and one line feed,
// and ends.
#include "orvane/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

namespace orvane {
namespace {

constexpr int kConnectMs = 1000;
constexpr qint64 kLongestMessage = 64 * 1024;

QString meetingFolder(const QString& folder) {
  if (!folder.isEmpty()) return folder;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return QDir::isAbsolutePath(runtime) ? runtime : QDir::tempPath();
}

// Copies of an app that work on different home folders (and so on different data) do not meet.
QString meetingName(const QString& name) {
  const QByteArray home = QCryptographicHash::hash(QDir::homePath().toUtf8(), QCryptographicHash::Sha256);
  return name + u'-' + QString::fromLatin1(home.toHex().left(12)) + QStringLiteral(".socket");
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, const QString& folder, QObject* parent)
    : QObject(parent), path_(QDir(meetingFolder(folder)).filePath(meetingName(name))) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* start = server_.nextPendingConnection()) {
      connect(start, &QLocalSocket::disconnected, start, &QObject::deleteLater);
      connect(start, &QLocalSocket::readyRead, this, [this, start] {
        if (!start->canReadLine() && start->bytesAvailable() < kLongestMessage) return;
        const QByteArray line = start->readLine(kLongestMessage).trimmed();
        start->disconnectFromServer();
        emit startedAgain(line.isEmpty() ? QUrl() : QUrl::fromEncoded(line));
      });
    }
  });
}

bool SingleInstance::handOver(const QUrl& image) const {
  QLocalSocket running;
  running.connectToServer(path_);
  if (!running.waitForConnected(kConnectMs)) return false;
  running.write(image.toEncoded() + '\n');
  running.waitForBytesWritten(kConnectMs);
  return true;
}

bool SingleInstance::listen() {
  if (server_.listen(path_)) return true;
  // Nobody answered there (handOver failed first), so what is left is a dead copy's socket.
  QLocalServer::removeServer(path_);
  return server_.listen(path_);
}

}  // namespace orvane
