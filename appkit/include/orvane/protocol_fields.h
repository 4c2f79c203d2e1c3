// The pieces both apps read their child programs' line protocols with: fields split at single blanks and
// decimal numbers that fill a whole field.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>

namespace orvane {

// Splits at single blanks at most `maxSplits` times, keeping empty fields; the last field keeps any further blanks.
QStringList splitFields(QStringView line, int maxSplits);

// A number written in decimal with an optional leading sign ("+" or "-") and nothing else around it: an integer
// for integral types, a finite floating-point number for floating-point types.
template <typename Number>
std::optional<Number> parseDecimal(QStringView text) {
  const std::string digits = text.toString().toStdString();
  const char* first = digits.data();
  const char* last = first + digits.size();
  // std::from_chars takes a "-" but no "+"; "+-1" stays malformed.
  if (last - first > 1 && *first == '+' && first[1] != '-' && first[1] != '+') ++first;
  Number value{};
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc{} || end != last || first == last) return std::nullopt;
  if constexpr (std::is_floating_point_v<Number>) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

// done / total when total is above 0 and the quotient is finite: two finite numbers can still divide to
// infinity (1e308 by 1e-10), which no progress bar can show.
std::optional<double> progressFraction(double done, double total);

}  // namespace orvane
