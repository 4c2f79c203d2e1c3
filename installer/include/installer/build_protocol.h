// Reading the build script's standard output: what each line announces.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <variant>

namespace orvane::installer {

// "step <index> <name>": a build step starts.
struct StepLine {
  int step = 0;
  QString name;
};
// "progress <done> <total> [detail]": the fraction done, when the total is a positive number, and the two figures
// it comes from (bytes during the disc import).
struct ProgressLine {
  std::optional<double> fraction;
  QString detail;
  double done = 0;
  double total = 0;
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
