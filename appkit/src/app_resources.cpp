#include "orvane/app_resources.h"

#include <QCoreApplication>
#include <QDir>

namespace orvane {

QString bundleResourcesDir() {
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"));
}

}  // namespace orvane
