// Saves a picture of the installer window in each phase, driven by fake tools and build scripts, into the folder
// given as the only argument: installer_screenshots <folder>.
#include "qml_fixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <functional>

// Walks a table of shots and saves one picture for each. For every entry, take builds a new
// fixture, model and window, lets the entry's arrange function bring them into the wanted state,
// and grabs the window. States are reached by real waiting: the fake script prints protocol lines
// and the model's phase, step or text is polled until it matches. A shot that fails is reported
// and the rest still run; the exit code tells whether all were saved.
Q_IMPORT_QML_PLUGIN(Orvane_InstallerPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_LogoPlugin)

namespace {

using orvane::installer::InstallerModel;
using orvane::installer::testing::QmlFixture;
using Phase = InstallerModel::Phase;

struct Shot {
  const char* file;
  const char* tools;
  const char* script;
  // Brings the model (and window) into the state to show; answers when the window is ready to be taken.
  std::function<bool(InstallerModel&, QmlFixture&, QQuickWindow&)> arrange;
};

// Keeps the event loop running while it polls, so the model can move on meanwhile; answers false
// if the condition still fails after 15 seconds.
bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 15000); }

// Waits for Ready before installing, since the tool check has to end first. The phase is polled,
// so a brief one could be missed; scripts for shots taken in Working therefore sleep 30 seconds,
// longer than a 15 second wait.
bool build(InstallerModel& model, QmlFixture& fixture, Phase until) {
  if (!waitFor([&] { return model.phase() == Phase::Ready; })) return false;
  model.install(fixture.image(QStringLiteral("Sarvakai Duskvane (USA).chd")));
  return waitFor([&] { return model.phase() == until; });
}

const Shot kShots[] = {
    {"1-checking.png", "slow", "", [](InstallerModel& model, QmlFixture&, QQuickWindow&) {
       // No wait here: the "slow" tools take four seconds, which leaves the model in Checking when
       // the window appears.
       return model.phase() == Phase::Checking;
     }},
    {"2-needs-tools.png", "missing", "", [](InstallerModel& model, QmlFixture&, QQuickWindow&) {
       return waitFor([&] { return model.phase() == Phase::NeedsTools; });
     }},
    {"3-needs-tools-after-install.png", "missing", "", [](InstallerModel& model, QmlFixture&, QQuickWindow&) {
       if (!waitFor([&] { return model.phase() == Phase::NeedsTools; })) return false;
       model.installTools();
       // The phase is already NeedsTools before the install, so the message is what shows that the
       // attempt has ended.
       return waitFor([&] { return !model.message().isEmpty(); });
     }},
    {"4-ready.png", "there", "", [](InstallerModel& model, QmlFixture&, QQuickWindow&) {
       return waitFor([&] { return model.phase() == Phase::Ready; });
     }},
    {"5-ready-drag-over.png", "there", "", [](InstallerModel& model, QmlFixture& fixture, QQuickWindow& window) {
       if (!waitFor([&] { return model.phase() == Phase::Ready; })) return false;
       // Without a release the drag stays over the window, which keeps the drop highlight for the
       // picture.
       return fixture.drag(window.contentItem(), {fixture.image(QStringLiteral("disc.iso"))}, false);
     }},
    {"6-working.png", "there",
     "print('step 2 Compile', flush=True)\nprint('progress 0 0 duskvane_effects.cpp', flush=True)\ntime.sleep(30)",
     [](InstallerModel& model, QmlFixture& fixture, QQuickWindow&) {
       // Working can begin before the script's first line is read, so the step is awaited as well.
       // The script flushes each print because Python may otherwise hold the output back during
       // the sleep.
       return build(model, fixture, Phase::Working) && waitFor([&] { return model.step() == 2; });
     }},
    {"6b-importing.png", "there",
     "print('step 0 Import the disc', flush=True)\n"
     "print('progress 1000000000 3221225472 DATA/MOVIES/OPENING.PSS', flush=True)\ntime.sleep(30)",
     [](InstallerModel& model, QmlFixture& fixture, QQuickWindow&) {
       // The total of 3221225472 bytes is above 2147483647, so this shot also takes the progress
       // through numbers too large for a signed 32-bit integer.
       return build(model, fixture, Phase::Working) && waitFor([&] { return !model.progressText().isEmpty(); });
     }},
    {"7-finished.png", "there",
     "game = os.path.join(os.path.dirname(sys.argv[2]), 'data', 'orvane', 'game')\n"
     "os.makedirs(os.path.join(game, 'lib', 'runtime'), exist_ok=True)\n"
     "runtime = os.path.join(game, 'lib', 'runtime', 'Tessrin')\n"
     "open(runtime, 'w').close()\nos.chmod(runtime, 0o755)\nprint('done ' + game)",
     [](InstallerModel& model, QmlFixture& fixture, QQuickWindow&) {
       // The script creates an executable Tessrin under lib/runtime in the folder it reports as
       // done; the next shot reports a folder without creating anything in it.
       return build(model, fixture, Phase::Finished);
     }},
    {"7b-finished-without-runtime.png", "there", "print('done /home/you/.local/share/orvane/game')",
     [](InstallerModel& model, QmlFixture& fixture, QQuickWindow&) {
       return build(model, fixture, Phase::Finished);
     }},
    {"8-failed.png", "there", "print('step 0 Import the disc')\nprint('error This is not Sarvakai: Duskvane (USA, SLUS-29876).')\nsys.exit(1)",
     [](InstallerModel& model, QmlFixture& fixture, QQuickWindow&) {
       return build(model, fixture, Phase::Failed);
     }},
    {"9-failed-long.png", "there",
     "print('error Could not read the disc image: the image ends at sector 183402 of 412233, so it was cut short or "
     "damaged while it was copied; make the image again from your disc.')\nsys.exit(1)",
     [](InstallerModel& model, QmlFixture& fixture, QQuickWindow&) {
       return build(model, fixture, Phase::Failed);
     }},
    {"10-cancelled.png", "there", "print('step 2 Compile', flush=True)\ntime.sleep(30)",
     [](InstallerModel& model, QmlFixture& fixture, QQuickWindow&) {
       if (!build(model, fixture, Phase::Working)) return false;
       model.cancel();
       // A cancelled build ends in Failed too, so this shot waits for the same phase as a build
       // that broke.
       return waitFor([&] { return model.phase() == Phase::Failed; });
     }},
    {"11-quit-during-build.png", "there",
     "print('step 1 Translate the game code', flush=True)\nprint('progress 1 3 SLUS_298.76', flush=True)\n"
     "time.sleep(30)",
     [](InstallerModel& model, QmlFixture& fixture, QQuickWindow& window) {
       if (!build(model, fixture, Phase::Working)) return false;
       // Closes the window while the script still sleeps; the picture then shows how the window
       // answers a close request during a build.
       window.close();
       return true;
     }},
    {"12-short-window.png", "there", "",
     [](InstallerModel& model, QmlFixture&, QQuickWindow& window) {
       window.resize(window.width(), 360);
       return waitFor([&] { return model.phase() == Phase::Ready; });
     }},
    {"13-minimum-size-working.png", "there",
     "print('step 3 Link', flush=True)\nprint('progress 0 0 libDuskvaneEffects.so', flush=True)\ntime.sleep(30)",
     [](InstallerModel& model, QmlFixture& fixture, QQuickWindow& window) {
       window.resize(440, 320);
       return build(model, fixture, Phase::Working) && waitFor([&] { return model.step() == 3; });
     }},
};

// The engine is declared after the fixture and so is destroyed first, which keeps the model alive
// for as long as QML is bound to it.
bool take(const Shot& shot, const QDir& folder) {
  QmlFixture fixture;
  InstallerModel* model = fixture.model(QString::fromLatin1(shot.tools), QString::fromUtf8(shot.script));
  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  engine.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model)}});
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orvane/Installer/qml/InstallerWindow.qml")));
  // The list of root objects is empty when the QML fails to load, and first must not be called on
  // an empty list.
  auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  if (window == nullptr || !QTest::qWaitForWindowExposed(window)) return false;
  if (!shot.arrange(*model, fixture, *window)) return false;
  QTest::qWait(300);  // let the spinner and bindings settle
  const bool saved = window->grabWindow().save(folder.filePath(QString::fromLatin1(shot.file)));
  // Ends a script that may still be in its 30 second sleep, before the model is destroyed with the
  // fixture.
  model->cancel();
  return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Fusion"));
  if (argc != 2) {
    std::fprintf(stderr, "usage: installer_screenshots <folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  // Also succeeds when the folder exists already, so a second run writes into the same place.
  if (!QDir().mkpath(folder.path())) return 1;
  int failures = 0;
  for (const Shot& shot : kShots) {
    const bool taken = take(shot, folder);
    std::printf("%s %s\n", taken ? "saved" : "FAILED", qPrintable(folder.filePath(QString::fromLatin1(shot.file))));
    failures += taken ? 0 : 1;
  }
  return failures == 0 ? 0 : 1;
}
