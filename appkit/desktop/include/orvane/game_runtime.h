// Finding the game runtime, which is not part of Orvane: the places it may be in, in order, and how a user calls
// them. Both apps look the same way: the installer to say what the build will give, the launcher to start it.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// A place where the game runtime may be: a folder holding the runtime program "Tessrin" or the run script
// "scripts/orvane_run.sh", and how the user calls it.
struct RuntimePlace {
  QString folder;
  QString words;  // "the game's folder", "your Orvane folder", ...
};

// The game runtime that was found: the program, or a run script, and the place it is in.
struct GameRuntime {
  enum class Kind { Program, RunScript };
  Kind kind = Kind::Program;
  QString path;  // the program or the run script
  RuntimePlace place;
};

// Where a game runtime installed for every user lives on Linux: ORVANE_SYSTEM_RUNTIME when it is an absolute path,
// else kSystemRuntimeFolder.
inline constexpr char kSystemRuntimeFolder[] = "/usr/lib/orvane/runtime";
QString systemRuntimeFolder();

// The places after the game's own folder: the runtime folder in the data folder `data` and, on Linux, `system`.
QList<RuntimePlace> sharedRuntimePlaces(const QString& data, const QString& system);

// The first runtime program or run script in `places`; in each place the program before a run script.
std::optional<GameRuntime> findGameRuntime(const QList<RuntimePlace>& places);

// `path` as a user reads it: the home folder written as "~".
QString pathInWords(const QString& path);

}  // namespace orvane
