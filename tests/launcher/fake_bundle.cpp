// The launcher tests' temporary bundle, home folder and environment helpers.
#include "fake_bundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace orvane::testing {

// Lays out a temporary folder with an app bundle and a home folder, and puts copies of fake
// scripts in it on request. ScopedEnv points environment variables at such a folder for a while,
// and the text helpers write the scripts' instructions and read back their records.
FakeBundle::FakeBundle() {
  QDir().mkpath(macOS());
  QDir().mkpath(userHome());
}

void FakeBundle::installFake(const QString& name, const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  // QFile::copy refuses to overwrite, so an earlier file has to go first.
  QFile::remove(path);
  const QString source = QStringLiteral(ORVANE_TEST_SOURCE_DIR "/launcher/fakes/") + name;
  ASSERT_TRUE(QFile::copy(source, path)) << source.toStdString();
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void FakeBundle::installImporter() const {
  installFake(QStringLiteral("importer.sh"), macOS() + QStringLiteral("/orvane-disc-import"));
}

void FakeBundle::installGame() const { installFake(QStringLiteral("game.sh"), macOS() + QStringLiteral("/Tessrin")); }

void FakeBundle::setImportChunks(const QStringList& chunks) const {
  writeText(file(QStringLiteral("chunks")), chunks.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// The old value is read in the initialiser list, before the body replaces it. wasSet_ tells an
// unset variable from an empty one, and name must outlive the object because only the pointer is
// kept.
ScopedEnv::ScopedEnv(const char* name, const QString& value)
    : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
  qputenv(name, value.toUtf8());
}

ScopedEnv::~ScopedEnv() {
  if (wasSet_) {
    qputenv(name_, old_);
  } else {
    qunsetenv(name_);
  }
}

// A file that cannot be opened reads as empty text.
QString readText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeText(const QString& path, const QString& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(text.toUtf8());
}

}  // namespace orvane::testing
