// The Orvane launcher app: one launcher model for the app's whole life, shown in the launcher window.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include "launcher/launcher_model.h"

Q_IMPORT_QML_PLUGIN(Orvane_LauncherPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_LogoPlugin)

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Orvane"));
#ifndef Q_OS_MACOS
  QQuickStyle::setStyle(QStringLiteral("Fusion"));
#endif

  orvane::LauncherModel model;
  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  engine.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}});
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orvane/Launcher/LauncherWindow.qml")));
  if (engine.rootObjects().isEmpty()) return 1;
  return QGuiApplication::exec();
}
