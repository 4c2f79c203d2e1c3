#include "orvane/app_window.h"

#include <QGuiApplication>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include "orvane/single_instance.h"

namespace orvane {
namespace {

// Qt's entry for one file of its chooser, in every style's folder, and the shared views' own.
class ChooserEntryInterceptor final : public QQmlAbstractUrlInterceptor {
 public:
  QUrl intercept(const QUrl& url, DataType type) override {
    const bool qtEntry = type == QmlFile && url.scheme() == u"qrc" &&
                         url.path().contains(QLatin1String("/QtQuick/Dialogs/quickimpl/")) &&
                         url.fileName() == u"FileDialogDelegate.qml";
    return qtEntry ? QUrl(QStringLiteral("qrc:/qt/qml/Orvane/Logo/ChooserFileEntry.qml")) : url;
  }
};

}  // namespace

void useOwnChooserEntries(QQmlEngine& engine) {
  // The engine does not own its interceptors; this one has no state and serves every engine.
  static ChooserEntryInterceptor interceptor;
  engine.addUrlInterceptor(&interceptor);
}

int showAppWindow(const QUrl& window, QObject& model, SingleInstance* instance) {
  // The windows draw their own dark colours; Fusion honours the palettes they set on every platform.
  QQuickStyle::setStyle(QStringLiteral("Fusion"));
  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  useOwnChooserEntries(engine);
  engine.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}});
  engine.load(window);
  if (engine.rootObjects().isEmpty()) return 1;
  auto* shown = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  if (instance != nullptr && shown != nullptr) {
    QObject::connect(instance, &SingleInstance::startedAgain, shown, [shown] {
      if (shown->visibility() == QWindow::Minimized) shown->showNormal();
      shown->raise();
      shown->requestActivate();
    });
  }
  return QGuiApplication::exec();
}

}  // namespace orvane
