// The launcher's file layout: the app's programs and the data folder of the release or development layout, and
// the places where the game runtime is looked for.
#include "launcher/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "orvane/user_folders.h"

namespace orvane {
namespace {

const QString kRuntimeProgram = QStringLiteral("Tessrin");
const QString kRunScript = QStringLiteral("scripts/orvane_run.sh");

bool isProgram(const QString& path) {
  const QFileInfo file(path);
  return file.isFile() && file.isExecutable();
}

}  // namespace

QString joinPath(const QString& folder, const QString& components) {
  return QDir::cleanPath(folder + QLatin1Char('/') + components);
}

QString pathInWords(const QString& path) {
  const QString home = QDir::homePath();
  if (path == home) return QStringLiteral("~");
  if (path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
  return path;
}

Paths::Paths(QString root, QString programs, QString resources, QString ownRuntime)
    : root_(std::move(root)),
      programs_(std::move(programs)),
      resources_(std::move(resources)),
      ownRuntime_(std::move(ownRuntime)),
      systemRuntime_(QString::fromLatin1(kSystemRuntimeFolder)) {}

Paths::Paths(QString bundle) : Paths(bundle, joinPath(bundle, QStringLiteral("Contents/MacOS"))) {}

Paths::Paths(QString bundle, QString programs)
    : Paths(bundle, programs, joinPath(bundle, QStringLiteral("Contents/Resources")), programs) {}

Paths Paths::programFolder(const QString& root) {
  return Paths(root, joinPath(root, QStringLiteral("bin")), joinPath(root, QStringLiteral("share/orvane")),
               joinPath(root, QStringLiteral("lib/runtime")));
}

Paths Paths::forRunningApp() {
  const QString programs = QCoreApplication::applicationDirPath();
  if (programs.endsWith(QStringLiteral("/Contents/MacOS"))) {
    return Paths(QDir::cleanPath(programs + QStringLiteral("/../..")), programs);
  }
  return programFolder(QDir::cleanPath(programs + QStringLiteral("/..")));
}

Paths Paths::withSystemRuntime(QString folder) const {
  Paths changed = *this;
  changed.systemRuntime_ = std::move(folder);
  return changed;
}

QString Paths::bundledGame() const { return joinPath(ownRuntime_, kRuntimeProgram); }

bool Paths::bundled() const { return isProgram(bundledGame()); }

QString Paths::home() const { return bundled() ? userFolders().data : developmentHome(); }

QString Paths::logs() const { return userFolders().logs; }

QString Paths::disc() const { return joinPath(home(), QStringLiteral("disc")); }

QString Paths::runScript() const { return joinPath(home(), QStringLiteral("runtime/") + kRunScript); }

QString Paths::importTool() const { return joinPath(programs_, QStringLiteral("orvane-disc-import")); }

QList<RuntimePlace> Paths::runtimePlaces() const {
  QList<RuntimePlace> places{{ownRuntime_, QStringLiteral("the game's folder")},
                             {joinPath(home(), QStringLiteral("runtime")), QStringLiteral("your Orvane folder")}};
#ifndef Q_OS_MACOS
  places.append({systemRuntime_, QStringLiteral("the system's Orvane folder")});
#endif
  return places;
}

std::optional<GameRuntime> Paths::gameRuntime() const {
  for (const RuntimePlace& place : runtimePlaces()) {
    const QString program = joinPath(place.folder, kRuntimeProgram);
    if (isProgram(program)) return GameRuntime{GameRuntime::Kind::Program, program, place};
    const QString script = joinPath(place.folder, kRunScript);
    if (QFileInfo(script).isFile()) return GameRuntime{GameRuntime::Kind::RunScript, script, place};
  }
  return std::nullopt;
}

}  // namespace orvane
