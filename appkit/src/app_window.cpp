#include "orvane/app_window.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

namespace orvane {

int showAppWindow(const QUrl& window, QObject& model) {
  // The windows draw their own dark colours; Fusion honours the palettes they set on every platform.
  QQuickStyle::setStyle(QStringLiteral("Fusion"));
  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  engine.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}});
  engine.load(window);
  if (engine.rootObjects().isEmpty()) return 1;
  return QGuiApplication::exec();
}

}  // namespace orvane
