// The Orvane launcher app: one launcher model for the app's whole life, shown in the launcher window. A disc image
// given on the command line is imported at once. Installed on Linux, the command opens the built game instead.
#include <QFileInfo>
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include "launcher/installed_command.h"
#include "launcher/launcher_model.h"
#include "orvane/app_start.h"
#include "orvane/app_window.h"
#include "orvane/single_instance.h"

Q_IMPORT_QML_PLUGIN(Orvane_LauncherPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_LogoPlugin)

int main(int argc, char** argv) {
  const orvane::AppIdentity identity{
      QStringLiteral("Orvane"), QStringLiteral("app.orvane.Orvane"),
      QStringLiteral("Starts Sarvakai: Duskvane, built by Orvane Installer from your own disc image, and imports a "
                     "new disc image.")};
  orvane::answerInformationOptions(argc, argv, identity);
#ifdef Q_OS_LINUX
  if (orvane::isInstalledCommand(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath())) {
    return orvane::openBuiltGame(argv);
  }
#endif
  orvane::prepareDesktopApp();
  QGuiApplication app(argc, argv);
  const QUrl image = orvane::startDesktopApp(app, identity);
  // A second start brings this window to the front, with its image imported when the launcher is free.
  orvane::SingleInstance instance(QGuiApplication::desktopFileName());
  if (instance.handOver(image)) return 0;
  instance.listen();
  orvane::LauncherModel model;
  if (!image.isEmpty()) model.importImage(image);
  QObject::connect(&instance, &orvane::SingleInstance::startedAgain, &model, [&model](const QUrl& later) {
    if (!later.isEmpty() && model.canImport() && !model.importing()) model.importImage(later);
  });
  return orvane::showAppWindow(QUrl(QStringLiteral("qrc:/qt/qml/Orvane/Launcher/LauncherWindow.qml")), model,
                               &instance);
}
