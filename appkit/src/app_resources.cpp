#include "orvane/app_resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orvane {

QString bundleResourcesDir() {
  const QString programs = QCoreApplication::applicationDirPath();
  const QString bundle = QDir::cleanPath(programs + QStringLiteral("/../Resources"));
  if (QFileInfo(bundle).isDir()) return bundle;
  // Installed into a prefix (cmake --install, the Debian package): the resources' folder under libexec.
  const QString installed = QDir::cleanPath(programs + QStringLiteral("/" ORVANE_INSTALLED_RESOURCES));
  if (QFileInfo(installed).isDir()) return installed;
  // The game a build made on Linux, a program folder: its resources in share/orvane beside bin/.
  const QString game = QDir::cleanPath(programs + QStringLiteral("/../share/orvane"));
  return QFileInfo(game).isDir() ? game : installed;
}

}  // namespace orvane
