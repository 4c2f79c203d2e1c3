// Reading the build script's standard output: lines cut from the byte stream, and what each line announces.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <variant>

namespace orvane::installer {

// Collects the script's output bytes and hands out each complete line once its line feed has arrived. Lines are
// decoded as UTF-8 only when complete, so a character split between two reads stays whole.
class BuildOutputLines {
 public:
  QStringList feed(QByteArrayView chunk);
  // What is left once the script has ended: a last line without a line feed, if any.
  std::optional<QString> finish();

 private:
  QByteArray pending_;
};

// "step <index> <name>": a build step starts.
struct StepLine {
  int step = 0;
  QString name;
};
// "progress <done> <total> [detail]": the fraction done, when the total is a positive number.
struct ProgressLine {
  std::optional<double> fraction;
  QString detail;
};
// "log <text>": one line of detail.
struct LogLine {
  QString text;
};
// "done <path>": the finished app, its path as written.
struct DoneLine {
  QString path;
};
// "error <text>": why the build failed.
struct ErrorLine {
  QString text;
};
// Any other line: output of a program the script ran, kept for the failure details.
struct OtherLine {
  QString text;
};

// A step, progress or done line too malformed to use is ignored (std::monostate).
using BuildLine = std::variant<std::monostate, StepLine, ProgressLine, LogLine, DoneLine, ErrorLine, OtherLine>;

BuildLine parseBuildLine(QStringView line);

}  // namespace orvane::installer
