// Sizes, amounts and time left for the progress lines.
#include "orvane/progress_text.h"

#include <algorithm>
#include <cmath>

namespace orvane {

// The SI format counts in steps of 1000 and the 1 asks for one decimal, so 1500000 bytes come out
// as 1.5 MB in the locale's notation.
QString dataSizeText(qint64 bytes, const QLocale& locale) {
  return locale.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString timeLeftText(double seconds) {
  if (seconds < 10) return QStringLiteral("a few seconds left");
  if (seconds < 60) return QStringLiteral("less than a minute left");
  if (seconds < 90) return QStringLiteral("about a minute left");
  // The bound is 3570 s, where seconds / 60 reaches 59.5 and would round to 60. The largest figure
  // here is thus 59 minutes, and the next band says "about an hour".
  if (seconds < 60 * 60 - 30) {
    return QStringLiteral("about %1 minutes left").arg(std::max(2.0, std::round(seconds / 60)));
  }
  if (seconds < 90 * 60) return QStringLiteral("about an hour left");
  // Starts at 5400 s, which is 1.5 hours and rounds to 2, so the plural always fits.
  return QStringLiteral("about %1 hours left").arg(std::round(seconds / 3600));
}

QString TransferEstimate::update(double done, double total, qint64 elapsedMs, const QLocale& locale) {
  // Written as a negation so that a NaN total also gives the empty text. The starting point is
  // left unset in that case.
  if (!(total > 0)) return {};
  const double fraction = std::clamp(done / total, 0.0, 1.0);
  // Cut toward zero, so 100% means done.
  QString text = QStringLiteral("%1% \u00b7 %2 of %3")
                     .arg(static_cast<int>(fraction * 100))
                     .arg(dataSizeText(static_cast<qint64>(std::min(done, total)), locale),
                          dataSizeText(static_cast<qint64>(total), locale));
  // The first call with a known total only sets the starting point. Speed is measured from there,
  // so what was already done by then does not inflate it.
  if (!firstDone_) {
    firstDone_ = done;
    firstMs_ = elapsedMs;
    return text;
  }
  const qint64 spentMs = elapsedMs - firstMs_;
  const double copied = done - *firstDone_;
  if (spentMs < kEstimateAfterMs || copied <= 0 || done >= total) return text;
  // Bytes left over bytes per second: 40 MB copied in 20000 ms is 2 MB/s, so 60 MB left gives 30
  // s. The check above keeps the divisor from being zero or negative.
  const double secondsLeft = (total - done) / (copied * 1000.0 / static_cast<double>(spentMs));
  return text + QStringLiteral(" \u00b7 ") + timeLeftText(secondsLeft);
}

}  // namespace orvane
