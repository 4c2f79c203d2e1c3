// The launcher's file layout: the app's programs and the data folder of the release or development layout, and
// the places where the game runtime is looked for.
#include "launcher/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "orvane/user_folders.h"

namespace orvane {
namespace {

// The isFile test matters because a folder can carry the execute permission too. A path that does
// not exist gives false.
bool isProgram(const QString& path) {
  const QFileInfo file(path);
  return file.isFile() && file.isExecutable();
}

}  // namespace

// An empty folder gives an absolute path: "" and "disc" become "/disc".
QString joinPath(const QString& folder, const QString& components) {
  return QDir::cleanPath(folder + QLatin1Char('/') + components);
}

// The other constructors end here, so systemRuntime_ always starts as the system's folder; only
// withSystemRuntime replaces it.
Paths::Paths(QString root, QString programs, QString resources, QString ownRuntime)
    : root_(std::move(root)),
      programs_(std::move(programs)),
      resources_(std::move(resources)),
      ownRuntime_(std::move(ownRuntime)),
      systemRuntime_(systemRuntimeFolder()) {}

Paths::Paths(QString bundle) : Paths(bundle, joinPath(bundle, QStringLiteral("Contents/MacOS"))) {}

// In a bundle the game sits beside the app's programs, so programs is also passed as ownRuntime.
// The strings are copied, since a move could empty one before another argument reads it.
Paths::Paths(QString bundle, QString programs)
    : Paths(bundle, programs, joinPath(bundle, QStringLiteral("Contents/Resources")), programs) {}

Paths Paths::programFolder(const QString& root) {
  return Paths(root, joinPath(root, QStringLiteral("bin")), joinPath(root, QStringLiteral("share/orvane")),
               joinPath(root, QStringLiteral("lib/runtime")));
}

Paths Paths::forRunningApp() {
  const QString programs = QCoreApplication::applicationDirPath();
  // "/Apps/X.app/Contents/MacOS" goes up two levels to the bundle "/Apps/X.app".
  if (programs.endsWith(QStringLiteral("/Contents/MacOS"))) {
    return Paths(QDir::cleanPath(programs + QStringLiteral("/../..")), programs);
  }
  // Any other folder counts as bin: "/opt/x/bin" gives the root "/opt/x".
  return programFolder(QDir::cleanPath(programs + QStringLiteral("/..")));
}

Paths Paths::withSystemRuntime(QString folder) const {
  Paths changed = *this;
  changed.systemRuntime_ = std::move(folder);
  return changed;
}

QString Paths::bundledGame() const { return joinPath(ownRuntime_, QStringLiteral("Tessrin")); }

// Looks at the disk on each call, so home() and the paths built on it change if the game's program
// appears or goes.
bool Paths::bundled() const { return isProgram(bundledGame()); }

QString Paths::home() const { return bundled() ? userFolders().data : developmentHome(); }

QString Paths::logs() const { return userFolders().logs; }

QString Paths::disc() const { return joinPath(home(), QStringLiteral("disc")); }

QString Paths::runScript() const { return joinPath(home(), QStringLiteral("runtime/scripts/orvane_run.sh")); }

QString Paths::importTool() const { return joinPath(programs_, QStringLiteral("orvane-disc-import")); }

// The app's own runtime folder is listed ahead of the shared places.
QList<RuntimePlace> Paths::runtimePlaces() const {
  return QList<RuntimePlace>{{ownRuntime_, QStringLiteral("the game's folder")}} +
         sharedRuntimePlaces(home(), systemRuntime_);
}

std::optional<GameRuntime> Paths::gameRuntime() const { return findGameRuntime(runtimePlaces()); }

}  // namespace orvane
