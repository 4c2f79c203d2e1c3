// OrvaneInstaller: one installer model for the application's life, shown in the installer window. A disc image
// given on the command line is built as soon as the tools are found.
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include "installer/installer_model.h"
#include "orvane/app_resources.h"
#include "orvane/app_start.h"
#include "orvane/app_window.h"
#include "orvane/single_instance.h"

Q_IMPORT_QML_PLUGIN(Orvane_InstallerPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_LogoPlugin)

int main(int argc, char** argv) {
  const orvane::AppIdentity identity{QStringLiteral("Orvane Installer"), QStringLiteral("app.orvane.OrvaneInstaller"),
                                     QStringLiteral("Builds Sarvakai: Duskvane from your own disc image.")};
  orvane::answerInformationOptions(argc, argv, identity);
  orvane::prepareDesktopApp();
  QGuiApplication app(argc, argv);
  const QUrl image = orvane::startDesktopApp(app, identity);
  // A second start brings this window to the front, with its image built when the installer is free.
  orvane::SingleInstance instance(QGuiApplication::desktopFileName());
  if (instance.handOver(image)) return 0;
  instance.listen();
  orvane::installer::InstallerModel model(orvane::installer::nativePlatform(), orvane::bundleResourcesDir());
  if (!image.isEmpty()) model.installWhenReady(image);
  QObject::connect(&instance, &orvane::SingleInstance::startedAgain, &model, [&model](const QUrl& later) {
    if (!later.isEmpty()) model.install(later);
  });
  return orvane::showAppWindow(QUrl(QStringLiteral("qrc:/qt/qml/Orvane/Installer/qml/InstallerWindow.qml")), model,
                               &instance);
}
