// Where the launcher finds its importer, the game and the user's data, worked out afresh on every call.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "orvane/game_runtime.h"

namespace orvane {

// The app has one of two shapes. An app bundle laid out as on macOS: "<bundle>/Contents/MacOS" holds the launcher,
// the importer and, in the release layout, the game runtime, "<bundle>/Contents/Resources" its resources. Or a
// program folder laid out as Linux programs are: "bin" holds the launcher and the importer, "lib" the game's
// routines and, in "lib/runtime", a game runtime that came with the game, "share/orvane" the resources.
class Paths {
 public:
  explicit Paths(QString bundle);
  // A bundle whose programs are in `programs` instead (the launcher's own folder).
  Paths(QString bundle, QString programs);
  static Paths programFolder(const QString& root);
  // The running app: a bundle when the launcher's folder is "Contents/MacOS", else a program folder.
  static Paths forRunningApp();

  // The system's runtime folder, the last place a runtime is looked for on Linux (systemRuntimeFolder()).
  Paths withSystemRuntime(QString folder) const;

  const QString& bundle() const { return root_; }  // the bundle or the program folder
  const QString& resources() const { return resources_; }
  QString bundledGame() const;  // the game runtime that came with the app
  bool bundled() const;         // release layout: the app carries an executable game runtime
  QString home() const;         // the data folder of the current layout
  QString logs() const;         // the folder of the game's run logs
  QString disc() const;         // the disc folder the importer fills
  QString runScript() const;    // the run script in the data folder's runtime folder
  QString importTool() const;   // the importer beside the launcher

  // Where the game runtime is looked for, in order: the app's own folder, the runtime folder in the data folder
  // and, on Linux, the system's folder.
  QList<RuntimePlace> runtimePlaces() const;
  // The first runtime program or run script in those places.
  std::optional<GameRuntime> gameRuntime() const;
  bool hasGameRuntime() const { return gameRuntime().has_value(); }

 private:
  Paths(QString root, QString programs, QString resources, QString ownRuntime);

  QString root_;
  QString programs_;    // the launcher's own folder
  QString resources_;
  QString ownRuntime_;  // the folder of the runtime that comes with the app
  QString systemRuntime_;
};

// Appends one or more path components ("a/b" adds two levels).
QString joinPath(const QString& folder, const QString& components);

}  // namespace orvane
