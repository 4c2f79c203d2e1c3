// How the game is started: the runtime's settings table, its environment, arguments, working folder and run log.
#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include "launcher/game_process.h"
#include "launcher/paths.h"

namespace orvane {

// A runtime program asks for a new start by exiting with this status (a run script's status means nothing).
inline constexpr int kRestartStatus = 75;

// The runtime's settings, in order, with the paths of this layout filled in; macOS-only entries (DYLD_*,
// ORVANE_MAC_*) appear on macOS only.
QList<QPair<QString, QString>> gameSettings(const Paths& paths);

// The run log of a start at `start`: "<logs>/run-yyyyMMdd-HHmmss.log" in local time.
QString runLogPath(const Paths& paths, const QDateTime& start);

// The runtime program with the boot executable as its argument, the data folder as working folder, the launcher's
// environment completed by the settings table, and both output streams in a fresh run log. Every step that can
// fail is skipped quietly; without a run log the game's output goes where the launcher's goes.
GameCommand runtimeProgramCommand(const Paths& paths, const QString& program, const QDateTime& start);

// A run script, started by the interpreter its "#!" line names (the Z shell on macOS), with the disc folder as
// its argument, in its runtime folder, with the launcher's environment; its output goes to a fresh run log.
GameCommand runScriptCommand(const Paths& paths, const QString& script, const QDateTime& start);

// The command for the runtime that was found.
GameCommand gameCommand(const Paths& paths, const GameRuntime& runtime, const QDateTime& start);

// The interpreter and its one optional argument from the script's "#!" line; "/bin/sh" when it has none.
QStringList scriptInterpreter(const QString& script);

}  // namespace orvane
