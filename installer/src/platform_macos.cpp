// The installer on macOS: Apple's Command Line Tools, and the Finder through "open".
#include "installer/installer_platform.h"

#include <QProcess>

namespace orvane::installer {
namespace {

// Answers the model's platform questions with the system's own command-line programs and keeps no
// state. The checks and the tools installer are only described here, and the model runs them;
// opening and revealing start detached processes, which outlive the installer.
class MacPlatform final : public InstallerPlatform {
 public:
  QList<ToolRequirement> toolRequirements() const override {
    // Two requirements with one alternative each: a selected developer folder, and a clang++ that
    // xcrun can find in it.
    return {{{QStringLiteral("/usr/bin/xcode-select"), {QStringLiteral("-p")}}},
            {{QStringLiteral("/usr/bin/xcrun"), {QStringLiteral("--find"), QStringLiteral("clang++")}}}};
  }

  ToolsInstallation toolsInstallation() const override {
    // The installer opens its own window; its answer says nothing about the installation.
    const QString followUp = QString::fromLatin1(kToolsFollowUp);
    // The same text serves as follow-up and manual instructions, so toolsInstallerEnded shows it
    // whatever the exit status.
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

// Relative to the app bundle; builtGameRuntimePlaces joins it to the game's path.
const char kGameRuntimeFolder[] = "Contents/MacOS";

std::unique_ptr<InstallerPlatform> nativePlatform() { return std::make_unique<MacPlatform>(); }

PlatformWording platformWording() {
  return {QStringLiteral("Orvane is compiled on your Mac, which needs Apple's Command Line Tools (free, about 1 GB)."),
          QStringLiteral("Install Command Line Tools"), QStringLiteral("Orvane is ready in your Applications folder."),
          QStringLiteral("Builds Orvane.app on this Mac from your own Sarvakai: Duskvane (USA) disc image. "
                         "No game code is downloaded.")};
}

}  // namespace orvane::installer
