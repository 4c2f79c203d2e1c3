// Runs the installer window's QML tests with the installer's and the logo's modules and the test fixture.
#include "qml_fixture.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Orvane_InstallerPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_LogoPlugin)

namespace {

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Fusion")); }

  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    qmlRegisterSingletonInstance("Orvane.Installer.Testing", 1, 0, "Fixture", &fixture_);
  }

 private:
  orvane::installer::testing::QmlFixture fixture_;
};

}  // namespace

QUICK_TEST_MAIN_WITH_SETUP(installer_view, Setup)

#include "qml_test_main.moc"
