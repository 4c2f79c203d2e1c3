// A throw-away app bundle and home folder for launcher tests, with the fake importer and game scripts in place.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include "launcher/paths.h"

namespace orvane::testing {

class FakeBundle {
 public:
  FakeBundle();

  Paths paths() const { return Paths(bundle()); }
  QString bundle() const { return root_.filePath(QStringLiteral("Orvane.app")); }
  QString macOS() const { return bundle() + QStringLiteral("/Contents/MacOS"); }
  QString userHome() const { return root_.filePath(QStringLiteral("home")); }
  QString file(const QString& name) const { return root_.filePath(name); }

  // Puts a copy of one of the fake scripts (fakes/<name>) at `path`, executable.
  static void installFake(const QString& name, const QString& path);
  void installImporter() const;
  void installGame() const;  // makes this the release layout
  // Writes the importer's output chunks, one per line (see fakes/importer.sh).
  void setImportChunks(const QStringList& chunks) const;

 private:
  QTemporaryDir root_;
};

// Sets an environment variable for the lifetime of the object and restores its old state afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QString& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool wasSet_;
  QByteArray old_;
};

QString readText(const QString& path);
void writeText(const QString& path, const QString& text);

}  // namespace orvane::testing
