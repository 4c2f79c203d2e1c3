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

void configureBundledGame(QProcess& process, const Paths& paths, const QDateTime& start) {
  const QString home = paths.home();
  QDir().mkpath(joinPath(home, QStringLiteral("memcard")));
  QDir().mkpath(paths.logs());

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const auto& [variable, value] : gameSettings(paths)) {
    if (!environment.contains(variable)) environment.insert(variable, value);
  }
  process.setProcessEnvironment(environment);

  process.setProgram(paths.bundledGame());
  process.setArguments({joinPath(paths.disc(), kBootExecutable)});
  process.setWorkingDirectory(home);

  // Both streams append to the one emptied file, so neither overwrites what the other wrote.
  const QString log = runLogPath(paths, start);
  if (createEmptyFile(log)) {
    process.setStandardOutputFile(log, QIODevice::Append);
    process.setStandardErrorFile(log, QIODevice::Append);
  } else {
    process.setProcessChannelMode(QProcess::ForwardedChannels);
  }
}

void configureDevelopmentGame(QProcess& process, const Paths& paths) {
  process.setProgram(QStringLiteral("/bin/zsh"));
  process.setArguments({QStringLiteral("-f"), paths.runScript(), paths.disc()});
  process.setWorkingDirectory(joinPath(paths.home(), QStringLiteral("runtime")));
  process.setProcessChannelMode(QProcess::ForwardedChannels);
}

}  // namespace orvane
