// The importer's line protocol as the launcher reads it.
#include "launcher/importer_protocol.h"

#include "orvane/protocol_fields.h"

namespace orvane {
namespace {

// Reads single importer lines: malformed progress gives nothing, while a result always comes back,
// with -1 for an unreadable code and this text when it has none.
const QString kUnexpectedEnd = QStringLiteral("The importer stopped unexpectedly.");

}  // namespace

std::optional<ImportProgress> parseProgressLine(const QString& line) {
  if (!line.startsWith(QLatin1String("progress "))) return std::nullopt;
  const QStringList fields = splitFields(line, 3);
  if (fields.size() < 3) return std::nullopt;
  const auto done = parseDecimal<double>(fields[1]);
  const auto total = parseDecimal<double>(fields[2]);
  if (!done || !total) return std::nullopt;
  const auto fraction = progressFraction(*done, *total);
  if (!fraction) return std::nullopt;
  // The name is optional; without it the caller gets an empty string and keeps the file name it
  // already shows.
  return ImportProgress{*fraction, fields.size() == 4 ? fields[3] : QString()};
}

bool isResultLine(const QString& line) { return line.startsWith(QLatin1String("result ")); }

// An empty line, passed when no result arrived, keeps the nonzero -1, so finishImport reports a
// failure.
ImportResult parseResultLine(const QString& line) {
  ImportResult result{-1, kUnexpectedEnd};
  const QStringList fields = splitFields(line, 2);
  if (fields.size() >= 2) result.code = parseDecimal<qint64>(fields[1]).value_or(-1);
  if (fields.size() == 3) result.text = fields[2];
  return result;
}

// Empty output counts as not installed.
bool reportsInstalled(const QByteArray& checkOutput) {
  return QString::fromUtf8(checkOutput).contains(QLatin1String("installed 1"));
}

}  // namespace orvane
