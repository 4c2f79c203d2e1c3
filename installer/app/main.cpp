// OrvaneInstaller: one installer model for the application's life, shown in the installer window. A disc image
// given on the command line is built as soon as the tools are found.
#include "installer/installer_model.h"
#include "logo/wordmark.h"
#include "orvane/app_start.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Orvane_InstallerPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_LogoPlugin)

int main(int argc, char* argv[]) {
  orvane::preferPortalFileChooser();
  QGuiApplication app(argc, argv);
  const QUrl image = orvane::startDesktopApp(
      app, {QStringLiteral("Orvane Installer"), QStringLiteral("app.orvane.OrvaneInstaller"),
            QStringLiteral("Builds Orvane from your own Sarvakai: Duskvane (USA) disc image.")});
  QQuickStyle::setStyle(QStringLiteral("Fusion"));

  orvane::installer::InstallerModel model(orvane::installer::nativePlatform(), orvane::bundleResourcesDir());
  if (!image.isEmpty()) model.installWhenReady(image);

  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  engine.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}});
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orvane/Installer/qml/InstallerWindow.qml")));
  if (engine.rootObjects().isEmpty()) return 1;
  return QGuiApplication::exec();
}
