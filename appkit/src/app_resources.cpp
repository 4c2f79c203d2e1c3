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
  return QDir::cleanPath(programs + QStringLiteral("/" ORVANE_INSTALLED_RESOURCES));
}

}  // namespace orvane
