// The words both windows put beside a progress bar: sizes in the desktop's units (1 GB = 1000 MB), how much of a
// copy is done and how long it has left.
#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace orvane {

// A byte count for people: "512 bytes", "1.5 MB", "3.2 GB", with the locale's decimal sign. Counts of any size a
// file can have are right (a DVD image is over 2 GiB, more than a 32-bit count holds).
QString dataSizeText(qint64 bytes, const QLocale& locale = QLocale());

// Roughly how long is left, as a clause: "a few seconds left", "less than a minute left", "about a minute left",
// "about 12 minutes left", "about an hour left", "about 3 hours left".
QString timeLeftText(double seconds);

// Follows one copy from its first report and answers the line for each later report: "42%", then the amounts,
// then, once the copy has run long enough for a fair rate, the time left:
// "42% · 1.3 GB of 3.2 GB · about 2 minutes left".
class TransferEstimate {
 public:
  // `done` and `total` in bytes, `elapsedMs` since any fixed moment (a monotonic clock).
  QString update(double done, double total, qint64 elapsedMs, const QLocale& locale = QLocale());

 private:
  std::optional<double> firstDone_;
  qint64 firstMs_ = 0;
};

// The rate is only trusted after this long, so the first burst of small files does not promise too much.
inline constexpr qint64 kEstimateAfterMs = 3000;

}  // namespace orvane
