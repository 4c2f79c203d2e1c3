// The build script's line protocol as the installer reads it.
#include "installer/build_protocol.h"

#include "orvane/protocol_fields.h"

namespace orvane::installer {
namespace {

constexpr QChar kBlank = u' ';

// The line cut at its first blank: the part before it, and the part after it (empty when there is no blank).
struct Split {
  QStringView head;
  std::optional<QStringView> tail;
};

Split splitOnce(QStringView text) {
  const qsizetype blank = text.indexOf(kBlank);
  if (blank < 0) return {text, std::nullopt};
  return {text.first(blank), text.sliced(blank + 1)};
}

// The total and detail of a progress line: split once at blanks, empty pieces skipped. No piece at all when the
// text holds only blanks.
struct TotalAndDetail {
  QStringView total;
  QStringView detail;
};

std::optional<TotalAndDetail> splitTotal(QStringView text) {
  qsizetype start = 0;
  while (start < text.size() && text[start] == kBlank) ++start;
  if (start == text.size()) return std::nullopt;
  const qsizetype blank = text.indexOf(kBlank, start);
  if (blank < 0) return TotalAndDetail{text.sliced(start), {}};
  return TotalAndDetail{text.sliced(start, blank - start), text.sliced(blank + 1)};
}

BuildLine parseStep(QStringView fields) {
  const auto [index, name] = splitOnce(fields);
  const std::optional<int> step = parseDecimal<int>(index);
  if (!step) return {};
  return StepLine{*step, name.value_or(QStringView()).toString()};
}

BuildLine parseProgress(QStringView fields) {
  const auto [doneField, third] = splitOnce(fields);
  if (!third) return {};
  const std::optional<double> done = parseDecimal<double>(doneField);
  if (!done) return {};
  const std::optional<TotalAndDetail> pieces = splitTotal(*third);
  if (!pieces) return {};
  ProgressLine progress{std::nullopt, pieces->detail.toString(), *done, 0};
  if (const std::optional<double> total = parseDecimal<double>(pieces->total)) {
    progress.fraction = progressFraction(*done, *total);
    if (progress.fraction) progress.total = *total;
  }
  return progress;
}

}  // namespace

BuildLine parseBuildLine(QStringView line) {
  const auto [keyword, rest] = splitOnce(line);
  const QStringView text = rest.value_or(QStringView());
  if (keyword == u"step") return rest ? parseStep(*rest) : BuildLine{};
  if (keyword == u"progress") return rest ? parseProgress(*rest) : BuildLine{};
  if (keyword == u"log") return LogLine{text.toString()};
  // A done line must name the app; an empty path would point at whatever folder happens to be current.
  if (keyword == u"done") return text.isEmpty() ? BuildLine{} : DoneLine{text.toString()};
  if (keyword == u"error") return ErrorLine{text.toString()};
  return OtherLine{line.toString()};
}

}  // namespace orvane::installer
