// Locates the wordmark picture inside the app bundle.
#include "logo/wordmark.h"

#include <QDir>
#include <QFileInfo>

namespace orvane {

QUrl wordmarkIn(const QString& resourcesDir) {
  const QFileInfo file(QDir(resourcesDir).filePath(QStringLiteral("OrvaneWordmark.png")));
  return file.isFile() ? QUrl::fromLocalFile(file.absoluteFilePath()) : QUrl();
}

}  // namespace orvane
