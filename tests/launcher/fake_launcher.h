// A real launcher model over a throw-away bundle whose importer and game are the fake scripts (fakes/), for window
// tests that follow the model through the order of changes it really makes.
#pragma once

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include "launcher/launcher_model.h"

namespace orvane::testing {

class FakeLauncher : public QObject {
  Q_OBJECT
  Q_PROPERTY(orvane::LauncherModel* model READ model CONSTANT)

 public:
  FakeLauncher() {
    const QString programs = root_.filePath(QStringLiteral("Orvane.app/Contents/MacOS"));
    QDir().mkpath(programs);
    installFake(QStringLiteral("importer.sh"), programs + QStringLiteral("/orvane-disc-import"));
    installFake(QStringLiteral("game.sh"), programs + QStringLiteral("/Tessrin"));
    // The fakes read their instructions from the environment; the model's children inherit it.
    qputenv("HOME", root_.filePath(QStringLiteral("home")).toUtf8());
    qputenv("ORVANE_HOME", root_.filePath(QStringLiteral("work")).toUtf8());
    qputenv("FAKE_GAME_RECORD", root_.filePath(QStringLiteral("game")).toUtf8());
    qputenv("FAKE_IMPORT_CHUNKS", root_.filePath(QStringLiteral("chunks")).toUtf8());
    model_ = new LauncherModel(Paths(root_.filePath(QStringLiteral("Orvane.app"))), this);
  }

  LauncherModel* model() const { return model_; }

  // How the game's starts end, in order (see fakes/game.sh).
  Q_INVOKABLE void setGameExits(const QString& exits) { qputenv("FAKE_GAME_EXITS", exits.toUtf8()); }
  // The importer's output chunks, one per line (see fakes/importer.sh).
  Q_INVOKABLE bool setImportChunks(const QStringList& chunks) {
    QFile file(root_.filePath(QStringLiteral("chunks")));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write((chunks.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) >= 0;
  }

 private:
  static void installFake(const QString& name, const QString& path) {
    QFile::copy(QStringLiteral(ORVANE_TEST_SOURCE_DIR "/launcher/fakes/") + name, path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QTemporaryDir root_;
  LauncherModel* model_ = nullptr;
};

}  // namespace orvane::testing
