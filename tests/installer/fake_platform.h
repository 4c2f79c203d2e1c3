// A stand-in for the operating system in the installer's tests: tools checks made of small programs, and a record
// of the apps and files it was asked to open.
#pragma once

#include "installer/installer_platform.h"

#include <QList>
#include <QUrl>

#include <memory>

namespace orvane::installer::testing {

struct PlatformCalls {
  QList<QUrl> opened;
  QList<QUrl> revealed;
};

class FakePlatform final : public InstallerPlatform {
 public:
  FakePlatform(QList<ToolRequirement> requirements, ToolsInstallation installation,
               std::shared_ptr<PlatformCalls> calls)
      : requirements_(std::move(requirements)), installation_(std::move(installation)), calls_(std::move(calls)) {}

  QList<ToolRequirement> toolRequirements() const override { return requirements_; }
  ToolsInstallation toolsInstallation() const override { return installation_; }
  void openApplication(const QUrl& app) const override { calls_->opened.append(app); }
  void revealFile(const QUrl& file) const override { calls_->revealed.append(file); }

 private:
  QList<ToolRequirement> requirements_;
  ToolsInstallation installation_;
  std::shared_ptr<PlatformCalls> calls_;
};

inline ProgramCall run(const char* program, QStringList arguments = {}) {
  return {QString::fromLatin1(program), std::move(arguments)};
}

// Tools that are always there, or never.
inline QList<ToolRequirement> toolsThere() { return {{run("/bin/true")}}; }
inline QList<ToolRequirement> toolsMissing() { return {{run("/bin/false")}}; }

}  // namespace orvane::installer::testing
