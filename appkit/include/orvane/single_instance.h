// One running copy of each app per user: a second start hands its disc image (or nothing) to the running copy,
// whose window comes to the front, and ends.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QUrl>

namespace orvane {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // `name` tells the apps apart (their desktop entry's name); the meeting point is a socket in the user's runtime
  // folder ($XDG_RUNTIME_DIR, else the temporary folder), or in `folder` when one is given, named for the app and
  // the home folder.
  explicit SingleInstance(const QString& name, const QString& folder = QString(), QObject* parent = nullptr);

  // True when a copy of the app is running and has been handed `image` (empty when none was given): this start
  // should then end.
  bool handOver(const QUrl& image) const;

  // Makes this copy the running one, which later starts reach; a meeting point that a copy which ended without
  // cleaning up left behind is taken over. False when the point cannot be made (the app then runs on its own).
  bool listen();

  const QString& socketPath() const { return path_; }

 signals:
  // A later start, with the disc image it was given (empty when none).
  void startedAgain(const QUrl& image);

 private:
  void readStart();

  QString path_;
  QLocalServer server_;
};

}  // namespace orvane
