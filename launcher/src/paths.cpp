// The launcher's file layout: the bundle's programs and the data folder of the release or development layout.
#include "launcher/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "orvane/user_folders.h"

namespace orvane {

// Derives the launcher's locations from the bundle, its programs folder and the user folders. An
// executable game among the programs selects the user's data folder as home(), otherwise the
// development home; disc() and runScript() follow that choice. bundled() asks the disk on each
// call, so these paths can change while the launcher runs.
QString joinPath(const QString& folder, const QString& components) {
  return QDir::cleanPath(folder + QLatin1Char('/') + components);
}

Paths::Paths(QString bundle) : Paths(bundle, joinPath(bundle, QStringLiteral("Contents/MacOS"))) {}

Paths Paths::forRunningApp() {
  const QString programs = QCoreApplication::applicationDirPath();
  // Two levels up: /A/X.app/Contents/MacOS gives the bundle /A/X.app.
  return Paths(QDir::cleanPath(programs + QStringLiteral("/../..")), programs);
}

QString Paths::bundledGame() const { return joinPath(programs_, QStringLiteral("Tessrin")); }

bool Paths::bundled() const {
  const QFileInfo game(bundledGame());
  return game.isFile() && game.isExecutable();
}

QString Paths::home() const { return bundled() ? userFolders().data : developmentHome(); }

QString Paths::logs() const { return userFolders().logs; }

QString Paths::disc() const { return joinPath(home(), QStringLiteral("disc")); }

QString Paths::runScript() const { return joinPath(home(), QStringLiteral("runtime/scripts/orvane_run.sh")); }

QString Paths::importTool() const { return joinPath(programs_, QStringLiteral("orvane-disc-import")); }

// The script needs no execute permission, because zsh receives it as an argument.
bool Paths::hasGameRuntime() const { return bundled() || QFileInfo(runScript()).isFile(); }

}  // namespace orvane
