// The importer's line protocol as the launcher reads it.
#include "launcher/importer_protocol.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <type_traits>

namespace orvane {
namespace {

const QString kUnexpectedEnd = QStringLiteral("The importer stopped unexpectedly.");

// Splits at single blanks at most `maxSplits` times, keeping empty fields; the last field keeps any further blanks.
QStringList splitFields(const QString& line, int maxSplits) {
  QStringList fields;
  qsizetype start = 0;
  for (int splits = 0; splits < maxSplits; ++splits) {
    const qsizetype blank = line.indexOf(QLatin1Char(' '), start);
    if (blank < 0) break;
    fields.append(line.mid(start, blank - start));
    start = blank + 1;
  }
  fields.append(line.mid(start));
  return fields;
}

template <typename Number>
std::optional<Number> parseWhole(std::string_view text) {
  Number value{};
  const char* end = text.data() + text.size();
  std::from_chars_result parsed{};
  if constexpr (std::is_floating_point_v<Number>) {
    parsed = std::from_chars(text.data(), end, value, std::chars_format::general);
  } else {
    parsed = std::from_chars(text.data(), end, value);
  }
  if (parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;
  return value;
}

// A finite decimal floating-point number, the whole field.
std::optional<double> parseDecimal(const QString& field) {
  const QByteArray bytes = field.toUtf8();
  const auto value = parseWhole<double>(std::string_view(bytes.constData(), bytes.size()));
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// A signed decimal integer: an optional "+" or "-", then digits only.
std::optional<qint64> parseCode(const QString& field) {
  const QByteArray bytes = field.toUtf8();
  std::string_view digits(bytes.constData(), bytes.size());
  const bool negative = digits.starts_with('-');
  if (negative || digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  const auto magnitude = parseWhole<qint64>(digits);
  if (!magnitude) return std::nullopt;
  return negative ? -*magnitude : *magnitude;
}

}  // namespace

std::optional<ImportProgress> parseProgressLine(const QString& line) {
  if (!line.startsWith(QLatin1String("progress "))) return std::nullopt;
  const QStringList fields = splitFields(line, 3);
  if (fields.size() < 3) return std::nullopt;
  const auto done = parseDecimal(fields[1]);
  const auto total = parseDecimal(fields[2]);
  if (!done || !total || !(*total > 0)) return std::nullopt;
  // Two finite numbers can still divide to infinity (1e308 by 1e-10), which no progress bar can show.
  const double fraction = *done / *total;
  if (!std::isfinite(fraction)) return std::nullopt;
  return ImportProgress{fraction, fields.size() == 4 ? fields[3] : QString()};
}

bool isResultLine(const QString& line) { return line.startsWith(QLatin1String("result ")); }

ImportResult parseResultLine(const QString& line) {
  ImportResult result{-1, kUnexpectedEnd};
  const QStringList fields = splitFields(line, 2);
  if (fields.size() >= 2) result.code = parseCode(fields[1]).value_or(-1);
  if (fields.size() == 3) result.text = fields[2];
  return result;
}

bool reportsInstalled(const QByteArray& checkOutput) {
  return QString::fromUtf8(checkOutput).contains(QLatin1String("installed 1"));
}

}  // namespace orvane
