// Reading the importer's standard output: progress lines, the result line and the answer of the installed check.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvane {

struct ImportProgress {
  double fraction = 0;  // bytes done / bytes total
  QString name;         // disc path of the current file; empty when the line names none
};

// Progress as announced by a "progress <done> <total> <path>" line; nothing for any other or malformed line.
std::optional<ImportProgress> parseProgressLine(const QString& line);

bool isResultLine(const QString& line);

struct ImportResult {
  qint64 code = -1;
  QString text;
};

// The code and text of the importer's last "result <code> <text>" line; an empty line (none was received) and a
// line without text give the text "The importer stopped unexpectedly.", a line without a valid code the code -1.
ImportResult parseResultLine(const QString& line);

// The installed check's answer: its output holds "installed 1" anywhere.
bool reportsInstalled(const QByteArray& checkOutput);

}  // namespace orvane
