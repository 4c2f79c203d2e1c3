// Linux and other XDG desktops: data in $XDG_DATA_HOME/orvane, logs in $XDG_STATE_HOME/orvane.
#include "orvane/user_folders.h"

#include <QDir>

namespace orvane {
namespace {

// An XDG base directory: the variable's value when it is an absolute path (relative values are invalid and
// ignored), else its default under the home folder; "orvane" inside it.
QString xdgFolder(const char* variable, const QString& fallback) {
  const QString value = qEnvironmentVariable(variable);
  const QString base = QDir::isAbsolutePath(value) ? value : QDir::home().filePath(fallback);
  return QDir::cleanPath(base + QStringLiteral("/orvane"));
}

}  // namespace

UserFolders userFolders() {
  const QString data = xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
  const QString state = xdgFolder("XDG_STATE_HOME", QStringLiteral(".local/state"));
  return {data, data, state, state + QStringLiteral("/install.log")};
}

}  // namespace orvane
