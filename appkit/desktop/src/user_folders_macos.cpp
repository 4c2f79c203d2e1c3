// macOS: everything under "Library/Application Support/Orvane"; the development layout defaults to ~/orvane.
#include "orvane/user_folders.h"

#include <QDir>

namespace orvane {

UserFolders userFolders() {
  const QString data = QDir::home().filePath(QStringLiteral("Library/Application Support/Orvane"));
  return {data, QDir::home().filePath(QStringLiteral("orvane")), data + QStringLiteral("/logs"),
          data + QStringLiteral("/install.log")};
}

}  // namespace orvane
