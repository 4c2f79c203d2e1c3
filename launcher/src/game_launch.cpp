// The game's command line, environment and run log for both layouts.
#include "launcher/game_launch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace orvane {
namespace {

enum class Base { None, Bundle, Resources, Home };

struct Setting {
  const char* variable;
  Base base;           // the folder that `value` is a path in, or None for a plain value
  const char* value;
};

constexpr Setting kGameSettings[] = {
    {"ZEL_GATE3_BOUND_WORKLOAD", Base::Resources, "workload/bound-workload.txt"},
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

// The kernel reads no more of a "#!" line than this.
constexpr qint64 kMaxInterpreterLine = 256;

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
    case Base::Resources: return joinPath(paths.resources(), value);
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

GameCommand runtimeProgramCommand(const Paths& paths, const QString& program, const QDateTime& start) {
  const QString home = paths.home();
  QDir().mkpath(joinPath(home, QStringLiteral("memcard")));

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const auto& [variable, value] : gameSettings(paths)) {
    if (!environment.contains(variable)) environment.insert(variable, value);
  }
  return {program, {joinPath(paths.disc(), kBootExecutable)}, home, environment, freshRunLog(paths, start)};
}

GameCommand runScriptCommand(const Paths& paths, const QString& script, const QDateTime& start) {
  QStringList command = scriptInterpreter(script);
  const QString program = command.takeFirst();
  return {program, command + QStringList{script, paths.disc()},
          QDir::cleanPath(QFileInfo(script).absolutePath() + QStringLiteral("/..")),
          QProcessEnvironment::systemEnvironment(), freshRunLog(paths, start)};
}

GameCommand gameCommand(const Paths& paths, const GameRuntime& runtime, const QDateTime& start) {
  return runtime.kind == GameRuntime::Kind::Program ? runtimeProgramCommand(paths, runtime.path, start)
                                                    : runScriptCommand(paths, runtime.path, start);
}

QStringList scriptInterpreter(const QString& script) {
#ifdef Q_OS_MACOS
  Q_UNUSED(script);
  return {QStringLiteral("/bin/zsh"), QStringLiteral("-f")};
#else
  // As the kernel reads the "#!" line: the interpreter, then at most one argument, the rest of the line whole.
  QFile file(script);
  const QByteArray first = file.open(QIODevice::ReadOnly) ? file.readLine(kMaxInterpreterLine) : QByteArray();
  if (!first.startsWith("#!")) return {QStringLiteral("/bin/sh")};
  const QString line = QString::fromLocal8Bit(first.mid(2)).trimmed();
  if (line.isEmpty()) return {QStringLiteral("/bin/sh")};
  const qsizetype blank = line.indexOf(QRegularExpression(QStringLiteral("[ \t]")));
  if (blank < 0) return {line};
  return {line.left(blank), line.mid(blank + 1).trimmed()};
#endif
}

}  // namespace orvane
