// OrvaneInstaller: one installer model for the application's life, shown in the installer window.
#include "installer/installer_model.h"
#include "logo/wordmark.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Orvane_InstallerPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_LogoPlugin)

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Orvane Installer"));
  QQuickStyle::setStyle(QStringLiteral("Fusion"));

  orvane::installer::InstallerModel model(orvane::installer::nativePlatform(), orvane::bundleResourcesDir());

  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  engine.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}});
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orvane/Installer/qml/InstallerWindow.qml")));
  if (engine.rootObjects().isEmpty()) return 1;
  return QGuiApplication::exec();
}
