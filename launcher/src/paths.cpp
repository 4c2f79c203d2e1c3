// The launcher's file layout: the bundle's programs and the data folder of the release or development layout.
#include "launcher/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orvane {

QString joinPath(const QString& folder, const QString& components) {
  return QDir::cleanPath(folder + QLatin1Char('/') + components);
}

Paths Paths::forRunningApp() {
  return Paths(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../..")));
}

QString Paths::bundledGame() const { return joinPath(bundle_, QStringLiteral("Contents/MacOS/Tessrin")); }

bool Paths::bundled() const {
  const QFileInfo game(bundledGame());
  return game.isFile() && game.isExecutable();
}

QString Paths::home() const {
  if (bundled()) return joinPath(QDir::homePath(), QStringLiteral("Library/Application Support/Orvane"));
  const QString chosen = qEnvironmentVariable("ORVANE_HOME");
  return chosen.isEmpty() ? joinPath(QDir::homePath(), QStringLiteral("orvane")) : QDir::cleanPath(chosen);
}

QString Paths::disc() const { return joinPath(home(), QStringLiteral("disc")); }

QString Paths::runScript() const { return joinPath(home(), QStringLiteral("runtime/scripts/orvane_run.sh")); }

QString Paths::importTool() const { return joinPath(bundle_, QStringLiteral("Contents/MacOS/orvane-disc-import")); }

bool Paths::hasGameRuntime() const { return bundled() || QFileInfo(runScript()).isFile(); }

}  // namespace orvane
