/*
 * Cuts protocol lines into fields and turns progress counts into a fraction.
 */
#include "orvane/protocol_fields.h"

namespace orvane {

QStringList splitFields(QStringView line, int maxSplits) {
  QStringList fields;
  qsizetype start = 0;
  // With one split allowed, "a b c" gives "a" and "b c".
  for (int splits = 0; splits < maxSplits; ++splits) {
    const qsizetype blank = line.indexOf(u' ', start);
    if (blank < 0) break;
    fields.append(line.sliced(start, blank - start).toString());
    start = blank + 1;
  }
  fields.append(line.sliced(start).toString());
  return fields;
}

std::optional<double> progressFraction(double done, double total) {
  // The negated test also turns away a NaN total.
  if (!(total > 0)) return std::nullopt;
  const double fraction = done / total;
  if (!std::isfinite(fraction)) return std::nullopt;
  return fraction;
}

}  // namespace orvane
