// The chooser's folder, kept in the user's settings (on Linux $XDG_CONFIG_HOME/orvane/orvane.conf).
#include "orvane/chooser_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace orvane {
namespace {

// The chosen file's folder is stored under one settings key and checked again on every read, so a
// folder deleted since then gives way to the home folder.
const QString kKey = QStringLiteral("chooser/lastFolder");

QSettings userSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("orvane"), QStringLiteral("orvane"));
}

}  // namespace

QUrl chooserFolder() {
  const QString last = userSettings().value(kKey).toString();
  const bool usable = !last.isEmpty() && QFileInfo(last).isDir();
  return QUrl::fromLocalFile(usable ? last : QDir::homePath());
}

void rememberChosenFile(const QUrl& file) {
  // A URL that is not a local file leaves the remembered folder unchanged.
  if (!file.isLocalFile()) return;
  userSettings().setValue(kKey, QFileInfo(file.toLocalFile()).absolutePath());
}

}  // namespace orvane
