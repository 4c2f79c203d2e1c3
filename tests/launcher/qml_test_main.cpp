// Runs the launcher window's Qt Quick tests against the real view, with a scripted model or the real one over the
// fake scripts, in the Fusion style.
#include <QFile>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include "fake_launcher.h"
#include "orvane/app_window.h"
#include "scripted_model.h"
#include "support/file_drop.h"
#include "support/window_checks.h"

// Drops files on the window for the tests: Drops.drop(item, urls); and checks the whole window:
// Drops.faintTexts(item, background), Drops.cutOffParts(item, names).
class Drops : public QObject {
  Q_OBJECT

 public:
  Q_INVOKABLE bool drop(QQuickItem* item, const QList<QUrl>& urls) { return orvane::testing::dragFiles(item, urls, true); }
  Q_INVOKABLE QStringList faintTexts(QQuickItem* root, const QColor& background) {
    return orvane::testing::faintTexts(root, background);
  }
  Q_INVOKABLE QStringList cutOffParts(QQuickItem* root, const QStringList& names) {
    return orvane::testing::cutOffParts(root, names);
  }
  Q_INVOKABLE double contrast(const QColor& a, const QColor& b) { return orvane::testing::contrastRatio(a, b); }
  // A key pressed in `window`, which need not be the test's own.
  Q_INVOKABLE void keyClick(QQuickWindow* window, int key, int modifiers) {
    QTest::keyClick(window, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
  }
  // A folder holding "big disc.iso", a sparse image of `bytes` bytes; it lasts as long as the tests.
  Q_INVOKABLE QUrl folderWithImageOf(double bytes) {
    QFile image(folder_.filePath(QStringLiteral("big disc.iso")));
    if (!image.open(QIODevice::WriteOnly) || !image.resize(static_cast<qint64>(bytes))) return {};
    return QUrl::fromLocalFile(folder_.path());
  }

 private:
  QTemporaryDir folder_;
};

Q_IMPORT_QML_PLUGIN(Orvane_LauncherPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_LogoPlugin)

class LauncherQmlSetup : public QObject {
  Q_OBJECT

 public slots:
  void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Fusion")); }

  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    orvane::useOwnChooserEntries(*engine);
    qmlRegisterType<orvane::testing::ScriptedLauncherModel>("Orvane.LauncherTest", 1, 0, "ScriptedLauncherModel");
    qmlRegisterType<orvane::testing::FakeLauncher>("Orvane.LauncherTest", 1, 0, "FakeLauncher");
    qmlRegisterSingletonType<Drops>("Orvane.LauncherTest", 1, 0, "Drops",
                                    [](QQmlEngine*, QJSEngine*) -> QObject* { return new Drops; });
  }
};

QUICK_TEST_MAIN_WITH_SETUP(launcher_view, LauncherQmlSetup)

#include "qml_test_main.moc"
