// Locates the wordmark picture inside the app bundle.
#include "logo/wordmark.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orvane {

QUrl wordmarkIn(const QString& resourcesDir) {
  const QFileInfo file(QDir(resourcesDir).filePath(QStringLiteral("OrvaneWordmark.png")));
  return file.isFile() ? QUrl::fromLocalFile(file.absoluteFilePath()) : QUrl();
}

QString bundleResourcesDir() {
  const QString programs = QCoreApplication::applicationDirPath();
  const QString bundle = QDir::cleanPath(programs + QStringLiteral("/../Resources"));
  if (QFileInfo(bundle).isDir()) return bundle;
  // Installed into a prefix (cmake --install, the Debian package): the resources' folder under libexec.
  return QDir::cleanPath(programs + QStringLiteral("/" ORVANE_INSTALLED_RESOURCES));
}

}  // namespace orvane
