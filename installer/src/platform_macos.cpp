// The installer on macOS: Apple's Command Line Tools, and the Finder through "open".
#include "installer/installer_platform.h"

#include <QProcess>

namespace orvane::installer {
namespace {

class MacPlatform final : public InstallerPlatform {
 public:
  QList<ToolRequirement> toolRequirements() const override {
    return {{{QStringLiteral("/usr/bin/xcode-select"), {QStringLiteral("-p")}}},
            {{QStringLiteral("/usr/bin/xcrun"), {QStringLiteral("--find"), QStringLiteral("clang++")}}}};
  }

  ToolsInstallation toolsInstallation() const override {
    // The installer opens its own window; its answer says nothing about the installation.
    const QString followUp = QString::fromLatin1(kToolsFollowUp);
    return {ProgramCall{QStringLiteral("/usr/bin/xcode-select"), {QStringLiteral("--install")}}, followUp, followUp};
  }

  void openApplication(const QUrl& app) const override {
    QProcess::startDetached(QStringLiteral("/usr/bin/open"), {app.toLocalFile()});
  }

  void revealFile(const QUrl& file) const override {
    QProcess::startDetached(QStringLiteral("/usr/bin/open"), {QStringLiteral("-R"), file.toLocalFile()});
  }
};

}  // namespace

std::unique_ptr<InstallerPlatform> nativePlatform() { return std::make_unique<MacPlatform>(); }

}  // namespace orvane::installer
