// Saves pictures of the launcher window in the states the user meets, for people to look at.
// Usage: launcher_screenshots <folder>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>

#include "scripted_model.h"

Q_IMPORT_QML_PLUGIN(Orvane_LauncherPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_LogoPlugin)

namespace {

struct Shot {
  const char* name;
  QVariantMap state;
};

const Shot kShots[] = {
    {"1-first-start", {}},
    {"2-importing",
     {{"importing", true}, {"progress", 0.4276}, {"currentFile", "DATA/MOVIES/OPENING.PSS"}}},
    {"3-imported", {{"installed", true}, {"message", "Imported 12 files (3 MB)."}}},
    {"4-wrong-disc",
     {{"failed", true}, {"message", "This is not Sarvakai: Duskvane (USA, SLUS-29876)."}}},
    {"5-disc-ready", {{"installed", true}}},
    {"6-running", {{"installed", true}, {"running", true}}},
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fputs("usage: launcher_screenshots <folder>\n", stderr);
    return 2;
  }
  QQuickStyle::setStyle(QStringLiteral("Fusion"));
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(folder.path());

  orvane::testing::ScriptedLauncherModel model;
  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  engine.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue<orvane::LauncherModel*>(&model)}});
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orvane/Launcher/LauncherWindow.qml")));
  auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  if (!window) return 1;
  if (!QTest::qWaitForWindowExposed(window)) return 1;

  for (const Shot& shot : kShots) {
    model.setState(shot.state);
    QTest::qWait(200);  // the picture and the new texts are laid out and drawn
    const QString path = folder.filePath(QString::fromLatin1(shot.name) + QStringLiteral(".png"));
    if (!window->grabWindow().save(path)) {
      std::fprintf(stderr, "could not write %s\n", qPrintable(path));
      return 1;
    }
    std::printf("%s\n", qPrintable(path));
  }
  return 0;
}
