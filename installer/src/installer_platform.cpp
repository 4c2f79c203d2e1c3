// Running a check program quietly, and the developer-tools check shared by every platform.
#include "installer/installer_platform.h"

#include <QProcess>

#include <algorithm>

namespace orvane::installer {

// Blocks without a time limit until the program ends, so it belongs on a worker thread, where
// checkTools() puts it.
bool succeeds(const ProgramCall& call) {
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(call.program, call.arguments);
  if (!process.waitForStarted(-1)) return false;
  process.waitForFinished(-1);
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Every requirement needs one alternative that succeeds. An empty requirement is never met, while
// an empty list of requirements is.
bool toolsPresent(const QList<ToolRequirement>& requirements) {
  return std::all_of(requirements.begin(), requirements.end(), [](const ToolRequirement& requirement) {
    return std::any_of(requirement.begin(), requirement.end(), succeeds);
  });
}

}  // namespace orvane::installer
