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

// Drives the real launcher window through a fixed list of states and saves a PNG of each. main
// loads the window with a scripted model, then for every entry of kShots sets the state, sizes the
// window, lets the entry act on the view, waits and grabs the picture. One window and one model
// serve all entries, so each round has to set state and height afresh. Wrong usage ends with
// status 2, and a window that does not load or a picture that cannot be written with 1.
Q_IMPORT_QML_PLUGIN(Orvane_LauncherPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_LogoPlugin)

namespace {

// The keys in state are the ones ScriptedLauncherModel::setState reads; a missing key takes its
// initial value, and a misspelt one is ignored without a word. arrangeView is a plain function
// pointer, so its lambdas cannot capture anything.
struct Shot {
  const char* name;
  QVariantMap state;
  void (*arrangeView)(QObject& view) = nullptr;  // what the user did in the window once the state was set
  int height = 0;                  // the window's height when not its own
};

// Has to stand above kShots, which copies it: objects in one source file are initialised from top
// to bottom.
const QString kNoRuntime = QStringLiteral(
    "Playing needs the game runtime, which is not installed: put it in ~/.local/share/orvane/runtime.");

// Each name becomes a file name, so two equal names would leave only the later picture.
const Shot kShots[] = {
    {"1-first-start", {}},
    {"2-importing",
     {{"importing", true}, {"progress", 0.4276}, {"currentFile", "DATA/MOVIES/OPENING.PSS"}}},
    {"3-imported", {{"installed", true}, {"message", "Imported 12 files (3 MB)."}}},
    {"4-wrong-disc",
     {{"failed", true}, {"message", "This is not Sarvakai: Duskvane (USA, SLUS-29876)."}}},
    {"5-disc-ready", {{"installed", true}}},
    {"6-running", {{"installed", true}, {"running", true}}},
    {"7-game-error", {{"installed", true}, {"failed", true}, {"logOffered", true},
                      {"message", "The game was ended by signal 11 (Segmentation fault)."}}},
    {"8-game-error-log-path",
     {{"installed", true}, {"failed", true}, {"logOffered", true}, {"logOpens", false},
      {"runLog", "/home/you/.local/state/orvane/run-20250302-140509.log"},
      {"message", "The game quit unexpectedly (status 3)."}},
     [](QObject& view) { view.setProperty("showsLogPath", true); }},
    {"9-no-game-runtime", {{"installed", true}, {"runtimeNote", kNoRuntime}}},
    {"10-import-cancelled", {{"failed", true}, {"cancelled", true}, {"message", "Import cancelled."}}},
    {"11-quit-during-import",
     {{"importing", true}, {"progress", 0.61}, {"currentFile", "DATA/SOUND/BGM.PAK"}},
     [](QObject& view) { QMetaObject::invokeMethod(&view, "askToStopImport"); }},
    {"12-long-error",
     {{"failed", true},
      {"message", "Could not read the disc image: the image ends at sector 183402 of 412233, so it was cut short "
                  "or damaged while it was copied; make the image again from your disc."}}},
    {"13-short-window", {{"installed", true}, {"runtimeNote", kNoRuntime}}, nullptr, 340},
    {"14-minimum-size-long-error",
     {{"failed", true}, {"runtimeNote", kNoRuntime},
      {"message", "This copy of the disc is incomplete: the image ends before SYSTEM.CNF. Make the image again "
                  "from your disc."}},
     nullptr, 300},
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

  // Declared before the engine and so destroyed after it: the window's objects never outlive the
  // model they show.
  orvane::testing::ScriptedLauncherModel model;
  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  // Must come before load, which creates the window with these values. The pointer is stored as
  // LauncherModel*, the base class, not as the scripted type.
  engine.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue<orvane::LauncherModel*>(&model)}});
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orvane/Launcher/LauncherWindow.qml")));
  auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  if (!window) return 1;
  if (!QTest::qWaitForWindowExposed(window)) return 1;

  QObject* view = window->findChild<QObject*>(QStringLiteral("launcherView"));
  if (view == nullptr) return 1;
  // Taken before the first resize, so that entries without a height of their own get the window's
  // original one even after an entry that set 340.
  const int height = window->height();
  for (const Shot& shot : kShots) {
    model.setState(shot.state);
    window->resize(window->width(), shot.height > 0 ? shot.height : height);
    // Runs after setState because it plays a user's action in that state, such as asking to quit
    // while an import is running.
    if (shot.arrangeView != nullptr) shot.arrangeView(*view);
    QTest::qWait(400);  // the picture and the new texts are laid out and drawn, a dialog has opened
    const QString path = folder.filePath(QString::fromLatin1(shot.name) + QStringLiteral(".png"));
    if (!window->grabWindow().save(path)) {
      std::fprintf(stderr, "could not write %s\n", qPrintable(path));
      return 1;
    }
    std::printf("%s\n", qPrintable(path));
    // The dialog opened for the quit-during-import picture would otherwise still cover the view in
    // the next one.
    if (auto* dialog = view->findChild<QObject*>(QStringLiteral("stopImportDialog"))) {
      QMetaObject::invokeMethod(dialog, "close");
    }
  }
  return 0;
}
