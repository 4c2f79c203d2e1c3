// The game's command line, environment and run log for both layouts.
#include "launcher/game_launch.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace orvane {
namespace {

enum class Base { None, Bundle, Home };

struct Setting {
  const char* variable;
  Base base;           // the folder that `value` is a path in, or None for a plain value
  const char* value;
};

constexpr Setting kGameSettings[] = {
    {"ZEL_GATE3_BOUND_WORKLOAD", Base::Bundle, "Contents/Resources/workload/bound-workload.txt"},
    {"ZEL_GATE3_MC_ROOT", Base::Home, "memcard"},
    {"ZEL_GATE3_MC_PERSISTENT", Base::None, "1"},
    {"ZEL_GATE3_LIVE_PAD", Base::None, "1"},
    {"ZEL_GIF_PATH_LATENCY", Base::None, "0"},
    {"ZEL_GATE3_REALTIME", Base::None, "1"},
    {"ORVANE_SILENT_SOUND", Base::None, "1"},
    {"ORVANE_SOUND", Base::None, "1"},
    {"ORVANE_SOUND_NATIVE", Base::None, "1"},
    {"ORVANE_MAC_QOS", Base::None, "1"},
    {"ORVANE_DISC", Base::Home, "disc"},
    {"ZEL_GS_CONTROL", Base::None, "producer"},
    {"ZEL_PCSX2_GS_VSYNC", Base::None, "1"},
    {"ZEL_GS_EXECUTION", Base::None, "worker-sync"},
    {"ZEL_VU1GS_EXECUTION", Base::None, "owner-async"},
    {"ZEL_TESSRIN_INI", Base::Home, "orvane.ini"},
    {"MTL_SHADER_DEPTH_WORKAROUND", Base::None, "0"},
    {"ORVANE_IPU", Base::None, "1"},
    {"ORVANE_IPU_WORKER_TIMING", Base::None, "1"},
    {"ZEL_VU_AOT", Base::None, "1"},
    {"ORVANE_RESTART_LAUNCHER", Base::None, "1"},
    {"ZEL_TESSRIN_CHILD", Base::None, "1"},
    {"DYLD_LIBRARY_PATH", Base::Bundle, "Contents/Frameworks"},
};

const QString kBootExecutable = QStringLiteral("SLUS_298.76");

// Settings that only the macOS runtime reads (its dynamic loader's and its scheduler's); other platforms leave them
// out of the game's environment.
constexpr std::string_view kMacOnlyPrefixes[] = {"DYLD_", "ORVANE_MAC_"};

bool appliesHere(const Setting& setting) {
#ifdef Q_OS_MACOS
  Q_UNUSED(setting);
  return true;
#else
  const std::string_view variable = setting.variable;
  return std::none_of(std::begin(kMacOnlyPrefixes), std::end(kMacOnlyPrefixes),
                      [variable](std::string_view prefix) { return variable.starts_with(prefix); });
#endif
}

QString settingValue(const Setting& setting, const Paths& paths, const QString& home) {
  const QString value = QString::fromLatin1(setting.value);
  switch (setting.base) {
    case Base::Bundle: return joinPath(paths.bundle(), value);
    case Base::Home: return joinPath(home, value);
    case Base::None: break;
  }
  return value;
}

// Creates the file empty (emptying an older one of the same name); false when that is not possible.
bool createEmptyFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

}  // namespace

QList<QPair<QString, QString>> gameSettings(const Paths& paths) {
  const QString home = paths.home();
  QList<QPair<QString, QString>> settings;
  for (const Setting& setting : kGameSettings) {
    if (!appliesHere(setting)) continue;
    settings.append({QString::fromLatin1(setting.variable), settingValue(setting, paths, home)});
  }
  return settings;
}

QString runLogPath(const Paths& paths, const QDateTime& start) {
  return joinPath(paths.logs(), QStringLiteral("run-%1.log").arg(start.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
}

namespace {

// Creates the logs folder and an empty run log for a start at `start`; the log's path, or empty when it cannot be
// written.
QString freshRunLog(const Paths& paths, const QDateTime& start) {
  QDir().mkpath(paths.logs());
  const QString log = runLogPath(paths, start);
  return createEmptyFile(log) ? log : QString();
}

}  // namespace

GameCommand bundledGameCommand(const Paths& paths, const QDateTime& start) {
  const QString home = paths.home();
  QDir().mkpath(joinPath(home, QStringLiteral("memcard")));

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const auto& [variable, value] : gameSettings(paths)) {
    if (!environment.contains(variable)) environment.insert(variable, value);
  }
  return {paths.bundledGame(), {joinPath(paths.disc(), kBootExecutable)}, home, environment,
          freshRunLog(paths, start)};
}

GameCommand developmentGameCommand(const Paths& paths, const QDateTime& start) {
  return {QStringLiteral("/bin/zsh"),
          {QStringLiteral("-f"), paths.runScript(), paths.disc()},
          joinPath(paths.home(), QStringLiteral("runtime")),
          QProcessEnvironment::systemEnvironment(),
          freshRunLog(paths, start)};
}

}  // namespace orvane
