#include "orvane/app_start.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

namespace orvane {

int runApp(int argc, char** argv, const AppWindow& app, const std::function<std::unique_ptr<QObject>()>& makeModel) {
  QGuiApplication application(argc, argv);
  QGuiApplication::setApplicationName(QString::fromUtf8(app.name));
  // The windows draw their own dark colours; Fusion honours the palettes they set on every platform.
  QQuickStyle::setStyle(QStringLiteral("Fusion"));

  const std::unique_ptr<QObject> model = makeModel();
  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  engine.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model.get())}});
  engine.load(app.window);
  if (engine.rootObjects().isEmpty()) return 1;
  return QGuiApplication::exec();
}

}  // namespace orvane
