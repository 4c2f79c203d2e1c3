// Where the launcher finds its importer, the game and the user's data, worked out afresh on every call.
#pragma once

#include <QString>
#include <utility>

namespace orvane {

// The app bundle is a folder laid out as on macOS on every platform: "<bundle>/Contents/MacOS/" holds the launcher,
// the importer and, in the release layout, the game runtime. Installed on Linux, the launcher's folder (such as
// /usr/bin) holds the importer beside it instead, and there is no runtime.
class Paths {
 public:
  explicit Paths(QString bundle);
  Paths(QString bundle, QString programs) : bundle_(std::move(bundle)), programs_(std::move(programs)) {}

  // The running app: its programs beside the running executable, its bundle two levels above that folder.
  static Paths forRunningApp();

  const QString& bundle() const { return bundle_; }
  QString bundledGame() const;  // the game runtime inside the bundle
  bool bundled() const;         // release layout: the bundle carries an executable game runtime
  QString home() const;         // the data folder of the current layout
  QString logs() const;         // the folder of the game's run logs
  QString disc() const;         // the disc folder the importer fills
  QString runScript() const;    // the run script of the development layout
  QString importTool() const;   // the importer inside the bundle
  bool hasGameRuntime() const;  // the bundle's runtime or, in the development layout, the run script is there

 private:
  QString bundle_;
  QString programs_;  // the launcher's own folder: "<bundle>/Contents/MacOS" in a bundle
};

// Appends one or more path components ("a/b" adds two levels).
QString joinPath(const QString& folder, const QString& components);

}  // namespace orvane
