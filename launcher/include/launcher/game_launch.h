// How the game is started: the runtime's settings table, its environment, arguments, working folder and run log.
#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include "launcher/game_process.h"
#include "launcher/paths.h"

namespace orvane {

// The runtime asks for a new start by exiting with this status (release layout only).
inline constexpr int kRestartStatus = 75;

// The runtime's settings, in order, with the paths of this layout filled in; macOS-only entries (DYLD_*,
// ORVANE_MAC_*) appear on macOS only.
QList<QPair<QString, QString>> gameSettings(const Paths& paths);

// The run log of a start at `start`: "<logs>/run-yyyyMMdd-HHmmss.log" in local time.
QString runLogPath(const Paths& paths, const QDateTime& start);

// Release layout: the bundled runtime with the boot executable as its argument, the data folder as working folder,
// the launcher's environment completed by the settings table, and both output streams in a fresh run log. Every
// step that can fail is skipped quietly; without a run log the game's output goes where the launcher's goes.
GameCommand bundledGameCommand(const Paths& paths, const QDateTime& start);

// Development layout: the run script under the Z shell, in the runtime folder, with the launcher's environment;
// its output goes to a fresh run log as in the release layout.
GameCommand developmentGameCommand(const Paths& paths, const QDateTime& start);

}  // namespace orvane
