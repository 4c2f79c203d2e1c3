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
  QStringList dotted;
  for (const QString& extension : discImageExtensions()) dotted.append(u'.' + extension);
  const QString last = dotted.takeLast();
  return dotted.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

}  // namespace orvane
