// The ORVANE_HOME override, shared by every platform.
#include "orvane/user_folders.h"

#include <QDir>

namespace orvane {

QString developmentHome() {
  const QString chosen = qEnvironmentVariable("ORVANE_HOME");
  return chosen.isEmpty() ? userFolders().developmentData : QDir::cleanPath(chosen);
}

}  // namespace orvane
