// The game runtime's places and the lookup in them.
#include "orvane/game_runtime.h"

#include <QDir>
#include <QFileInfo>

namespace orvane {

// Candidate folders are listed in order and the first one holding a runtime wins, so a place's
// position is its priority; an unset, empty or relative override falls back to the fixed folder.
QString systemRuntimeFolder() {
  const QString chosen = qEnvironmentVariable("ORVANE_SYSTEM_RUNTIME");
  return QDir::isAbsolutePath(chosen) ? QDir::cleanPath(chosen) : QString::fromLatin1(kSystemRuntimeFolder);
}

QList<RuntimePlace> sharedRuntimePlaces(const QString& data, const QString& system) {
  QList<RuntimePlace> places{{QDir::cleanPath(data + QStringLiteral("/runtime")), QStringLiteral("your Orvane folder")}};
#ifdef Q_OS_MACOS
  Q_UNUSED(system);
#else
  places.append({system, QStringLiteral("the system's Orvane folder")});
#endif
  return places;
}

std::optional<GameRuntime> findGameRuntime(const QList<RuntimePlace>& places) {
  for (const RuntimePlace& place : places) {
    const QFileInfo program(QDir(place.folder).filePath(QStringLiteral("Tessrin")));
    // A Tessrin that is a folder or lacks execute permission is passed over, and the script in the
    // same place is tried next.
    if (program.isFile() && program.isExecutable()) {
      return GameRuntime{GameRuntime::Kind::Program, program.filePath(), place};
    }
    const QFileInfo script(QDir(place.folder).filePath(QStringLiteral("scripts/orvane_run.sh")));
    if (script.isFile()) return GameRuntime{GameRuntime::Kind::RunScript, script.filePath(), place};
  }
  return std::nullopt;
}

QString pathInWords(const QString& path) {
  const QString home = QDir::homePath();
  if (path == home) return QStringLiteral("~");
  // The added slash keeps siblings apart: with home /home/me, /home/me/x becomes ~/x, while
  // /home/me2/x stays whole.
  if (path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
  return path;
}

}  // namespace orvane
