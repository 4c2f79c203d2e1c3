// OrvaneInstaller: one installer model for the application's life, shown in the installer window.
#include <QtQml/qqmlextensionplugin.h>

#include "installer/installer_model.h"
#include "orvane/app_resources.h"
#include "orvane/app_start.h"

Q_IMPORT_QML_PLUGIN(Orvane_InstallerPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_LogoPlugin)

int main(int argc, char** argv) {
  using orvane::installer::InstallerModel;
  return orvane::runApp(argc, argv,
                        {"Orvane Installer", QUrl(QStringLiteral("qrc:/qt/qml/Orvane/Installer/qml/InstallerWindow.qml"))},
                        [] {
                          return std::make_unique<InstallerModel>(orvane::installer::nativePlatform(),
                                                                  orvane::bundleResourcesDir());
                        });
}
