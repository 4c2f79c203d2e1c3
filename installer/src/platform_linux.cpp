// The installer on Linux: a C++ compiler with make or CMake, installed through the distribution's package
// manager, and the desktop's viewers and file manager.
#include "installer/installer_platform.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace orvane::installer {
namespace {

// The programs found on the search path among `names`, each run with "--version".
ToolRequirement anyOf(std::initializer_list<const char*> names) {
  ToolRequirement alternatives;
  for (const char* name : names) {
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
    // A name that is not found adds nothing; when none is found, the requirement stays empty and
    // toolsPresent() reports it unmet.
    if (!program.isEmpty()) alternatives.append({program, {QStringLiteral("--version")}});
  }
  return alternatives;
}

class LinuxPlatform final : public InstallerPlatform {
 public:
  QList<ToolRequirement> toolRequirements() const override {
    return {anyOf({"c++", "g++", "clang++"}), anyOf({"make", "cmake"})};
  }

  // Without apt-get there is only general advice; with apt-get but no pkexec, the exact command to
  // type; with both, a call the model can run itself. An empty installer tells the model to show
  // the manual text.
  ToolsInstallation toolsInstallation() const override {
    const QString aptGet = QStandardPaths::findExecutable(QStringLiteral("apt-get"));
    if (aptGet.isEmpty()) {
      return {std::nullopt, {},
              QStringLiteral("Install a C++ compiler and make with your distribution's package manager, "
                             "then click Check Again.")};
    }
    const QString manual = QStringLiteral(
        "Run \u201Csudo apt-get install -y build-essential cmake\u201D in a terminal, then click Check Again.");
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty()) return {std::nullopt, {}, manual};
    // pkexec asks for authorisation and runs apt-get as root. The -y answers apt-get's question in
    // advance, as nobody could see it: the model discards the output. The manual text serves if
    // the run fails or is refused.
    return {ProgramCall{pkexec,
                        {aptGet, QStringLiteral("install"), QStringLiteral("-y"), QStringLiteral("build-essential"),
                         QStringLiteral("cmake")}},
            QStringLiteral("Once build-essential and cmake are installed, click Check Again."), manual};
  }

  void openApplication(const QUrl& game) const override {
    // The built game is a program folder: its launcher is "bin/orvane".
    QProcess::startDetached(QDir(game.toLocalFile()).filePath(QStringLiteral("bin/orvane")), {});
  }

  void revealFile(const QUrl& file) const override {
    // The log itself in the desktop's viewer for text; without one, the file manager with the log selected, else
    // its folder. The window shows the path under the button as well.
    if (QDesktopServices::openUrl(file)) return;
    QDBusMessage showItems = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    showItems << QStringList{file.toString()} << QString();
    // Without a file manager that selects files, the log's folder is opened instead.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath());
    auto* reply = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(showItems, 2000));
    QObject::connect(reply, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher* finished) {
      if (finished->isError()) QDesktopServices::openUrl(folder);
      finished->deleteLater();
    });
  }
};

}  // namespace

const char kGameRuntimeFolder[] = "lib/runtime";

std::unique_ptr<InstallerPlatform> nativePlatform() { return std::make_unique<LinuxPlatform>(); }

PlatformWording platformWording() {
  return {QStringLiteral("Orvane is compiled on this computer, which needs a C++ compiler and CMake "
                         "(the build-essential and cmake packages)."),
          QStringLiteral("Install build-essential and cmake"),
          QStringLiteral("Sarvakai: Duskvane is ready: start it here or from your desktop's menu."),
          QStringLiteral("Builds Sarvakai: Duskvane on this computer from your own disc image (USA). "
                         "No game code is downloaded.")};
}

}  // namespace orvane::installer
