// What the installer asks of the operating system: its developer-tools check and installation, opening the
// built app and showing a file, behind one small interface with a native implementation per platform.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace orvane::installer {

// One program run with its arguments; the program is an absolute path.
struct ProgramCall {
  QString program;
  QStringList arguments;
};

// A tool the build needs: present when any one of its calls succeeds.
using ToolRequirement = QList<ProgramCall>;

// How the developer tools are installed: the program that starts the installation, when one can be started
// without a terminal, and the text shown afterwards.
struct ToolsInstallation {
  std::optional<ProgramCall> installer;
  QString followUp;  // shown once the installer has exited successfully
  QString manual;    // shown when there is no installer or it failed
};

class InstallerPlatform {
 public:
  virtual ~InstallerPlatform() = default;

  // Every requirement must be met, checked in order; a later one is checked only after the earlier ones were met.
  virtual QList<ToolRequirement> toolRequirements() const = 0;
  virtual ToolsInstallation toolsInstallation() const = 0;
  virtual void openApplication(const QUrl& app) const = 0;
  // Shows the file: opened in its viewer where the platform opens it so (Linux), else selected in the file viewer.
  virtual void revealFile(const QUrl& file) const = 0;
};

// The window's texts that name the platform, its developer tools and where apps go.
struct PlatformWording {
  QString toolsNeeded;     // why the tools are asked for
  QString installTools;    // the button that installs them
  QString appReady;        // the finished build's sentence
  QString about;           // the note at the window's foot
};

// Inside the built game: the folder of the game runtime that came with it (an app bundle's programs on macOS).
extern const char kGameRuntimeFolder[];

// The text shown after Apple's developer-tools installer was started.
inline constexpr char kToolsFollowUp[] = "Follow the Command Line Tools installer, then click Check Again.";

// The implementation for the platform the installer was built for, and its wording.
std::unique_ptr<InstallerPlatform> nativePlatform();
PlatformWording platformWording();

// Runs `call` with both output streams sent to the null device and waits for it: true exactly when it could be
// started and exited normally with status 0. Blocks, so it runs on a background thread.
bool succeeds(const ProgramCall& call);

// True when every requirement has an alternative that succeeds (see InstallerPlatform::toolRequirements).
bool toolsPresent(const QList<ToolRequirement>& requirements);

}  // namespace orvane::installer
