// The Orvane launcher app: one launcher model for the app's whole life, shown in the launcher window. A disc image
// given on the command line is imported at once.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include "launcher/launcher_model.h"
#include "orvane/app_start.h"

Q_IMPORT_QML_PLUGIN(Orvane_LauncherPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_LogoPlugin)

int main(int argc, char** argv) {
  orvane::preferPortalFileChooser();
  QGuiApplication app(argc, argv);
  const QUrl image = orvane::startDesktopApp(
      app, {QStringLiteral("Orvane"), QStringLiteral("app.orvane.Orvane"),
            QStringLiteral("Imports your own Sarvakai: Duskvane (USA) disc image and starts the game.")});
#ifndef Q_OS_MACOS
  QQuickStyle::setStyle(QStringLiteral("Fusion"));
#endif

  orvane::LauncherModel model;
  if (!image.isEmpty()) model.importImage(image);
  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  engine.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}});
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orvane/Launcher/LauncherWindow.qml")));
  if (engine.rootObjects().isEmpty()) return 1;
  return QGuiApplication::exec();
}
