// The accepted disc image formats.
#include "orvane/disc_images.h"

namespace orvane {

const QStringList& discImageExtensions() {
  static const QStringList extensions{QStringLiteral("iso"), QStringLiteral("bin"), QStringLiteral("cue"),
                                      QStringLiteral("chd"), QStringLiteral("zso")};
  return extensions;
}

QStringList discImageNameFilters() {
  QStringList patterns;
  for (const QString& extension : discImageExtensions()) patterns.append(QStringLiteral("*.") + extension);
  return {QStringLiteral("Disc images (%1)").arg(patterns.join(u' '))};
}

QString discImageFormats() {
  // A cue sheet and its raw tracks are one image, named as one format.
  return QStringLiteral(".iso, .bin/.cue, .chd or .zso");
}

}  // namespace orvane
