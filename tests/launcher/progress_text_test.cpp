// The words beside the progress bars: sizes (DVD images are over 2 GiB), time left, and a copy's progress line.
#include <gtest/gtest.h>

#include "orvane/progress_text.h"

namespace orvane {
namespace {

// Checks how byte counts, remaining seconds and the state of a copy become text. Size and transfer
// texts depend on a locale, so this fixed one keeps the expected decimal points the same on every
// machine. The two plain functions are run over tables, while TransferEstimate remembers earlier
// updates, so its tests feed one object in order of time.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// Units are decimal, with one digit after the point from kB upwards: 2'147'483'648 / 10^9 is
// 2.147, shown as 2.1 GB. The German case shows that the decimal comma comes from the locale
// passed in.
TEST(DataSizeText, CountsOfEverySizeInTheDesktopsUnits) {
  const struct {
    qint64 bytes;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},
      {999, "999 bytes"},
      {1500, "1.5 kB"},
      {1'500'000, "1.5 MB"},
      {2'147'483'647, "2.1 GB"},      // the largest 32-bit count
      {2'147'483'648, "2.1 GB"},      // one more: where a 32-bit count turns negative
      {3'221'225'472, "3.2 GB"},      // 3 GiB, a DVD image
      {8'547'991'552, "8.5 GB"},      // a dual-layer DVD image
      {5'000'000'000'000, "5.0 TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(dataSizeText(c.bytes, kEnglish), QString::fromLatin1(c.text)) << c.bytes;
  EXPECT_EQ(dataSizeText(3'221'225'472, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("3,2 GB"));
}

TEST(TimeLeftText, RoundsToWhatAPersonCanUse) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "a few seconds left"},
      {9.9, "a few seconds left"},
      {10, "less than a minute left"},
      {59, "less than a minute left"},
      {60, "about a minute left"},
      {89, "about a minute left"},
      {90, "about 2 minutes left"},
      {12 * 60 + 20, "about 12 minutes left"},
      {59 * 60, "about 59 minutes left"},
      {59 * 60 + 40, "about an hour left"},
      {89 * 60, "about an hour left"},
      {3 * 3600, "about 3 hours left"},
  };
  for (const auto& c : cases) EXPECT_EQ(timeLeftText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(TransferEstimate, PercentAndAmountsAtOnceTimeLeftOnceTheRateIsFair) {
  constexpr double kTotal = 3'221'225'472;  // 3 GiB
  TransferEstimate estimate;
  EXPECT_EQ(estimate.update(0, kTotal, 1000, kEnglish), QStringLiteral("0% \u00b7 0 bytes of 3.2 GB"));
  // One millisecond short of kEstimateAfterMs, counted from the first update at 1000 rather than
  // from zero.
  EXPECT_EQ(estimate.update(100'000'000, kTotal, 1000 + kEstimateAfterMs - 1, kEnglish),
            QStringLiteral("3% \u00b7 100.0 MB of 3.2 GB"))
      << "too early for a rate";
  // 1 GB in 10 s: the 2.2 GB left take about 22 s.
  EXPECT_EQ(estimate.update(1'000'000'000, kTotal, 11'000, kEnglish),
            QStringLiteral("31% \u00b7 1.0 GB of 3.2 GB \u00b7 less than a minute left"));
  EXPECT_EQ(estimate.update(kTotal, kTotal, 30'000, kEnglish), QStringLiteral("100% \u00b7 3.2 GB of 3.2 GB"))
      << "nothing is left once the copy is done";
}

TEST(TransferEstimate, NothingToSayWithoutATotalOrProgress) {
  TransferEstimate estimate;
  EXPECT_EQ(estimate.update(10, 0, 0, kEnglish), QString());
  EXPECT_EQ(estimate.update(500, 1000, 0, kEnglish), QStringLiteral("50% \u00b7 500 bytes of 1.0 kB"));
  // The count has not moved since the first update, so the rate is zero and dividing the 500 bytes
  // left by it would give no finite time.
  EXPECT_EQ(estimate.update(500, 1000, 60'000, kEnglish), QStringLiteral("50% \u00b7 500 bytes of 1.0 kB"))
      << "a copy that has stood still promises no time";
}

}  // namespace
}  // namespace orvane
