// Installer models on fake tools and scripts for the window's QML tests, and synthetic file drops.
#include "qml_fixture.h"

#include "fake_platform.h"
#include "support/file_drop.h"
#include "support/window_checks.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlEngine>
#include <QQuickWindow>

namespace orvane::installer::testing {

QmlFixture::QmlFixture() : calls_(std::make_shared<PlatformCalls>()) {}

QmlFixture::~QmlFixture() = default;

QStringList QmlFixture::faintTexts(QQuickItem* root, const QColor& background) const {
  return orvane::testing::faintTexts(root, background);
}

QStringList QmlFixture::cutOffParts(QQuickItem* root, const QStringList& names) const {
  return orvane::testing::cutOffParts(root, names);
}

double QmlFixture::contrast(const QColor& a, const QColor& b) const { return orvane::testing::contrastRatio(a, b); }

InstallerModel* QmlFixture::model(const QString& tools, const QString& script) {
  // The counter is shared with homeWithGameData and is not set back by reset, so each folder name
  // is used once per fixture: a first model gets Resources1, and a home made next gets home2.
  const QString resources = dir_.filePath(QStringLiteral("Resources%1").arg(++scripts_));
  QDir().mkpath(QDir(resources).filePath(QStringLiteral("kit")));
  QFile file(QDir(resources).filePath(QStringLiteral("orvane_install.py")));
  if (file.open(QIODevice::WriteOnly)) file.write("import os, sys, time\n" + script.toUtf8() + "\n");

  QList<ToolRequirement> requirements = toolsThere();
  if (tools == u"missing") requirements = toolsMissing();
  if (tools == u"slow") requirements = {{run("/bin/sleep", {QStringLiteral("4")})}};
  const ToolsInstallation installation{run("/bin/true"), QString::fromLatin1(kToolsFollowUp),
                                       QStringLiteral("Install the tools by hand.")};

  // Each fake platform gets the same calls_, so opened and revealed count over all models made
  // since the last reset.
  auto model = std::make_unique<InstallerModel>(std::make_unique<FakePlatform>(requirements, installation, calls_),
                                                resources);
  // The fixture keeps the model; QML must not collect it.
  QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
  models_.push_back(std::move(model));
  // The vector may move its unique_ptrs as it grows, but the models stay where they are, so
  // pointers handed out earlier hold until reset.
  return models_.back().get();
}

QUrl QmlFixture::image(const QString& name) const {
  const QString path = dir_.filePath(name);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write("not really a disc");
  return QUrl::fromLocalFile(path);
}

bool QmlFixture::drag(QQuickItem* item, const QList<QUrl>& urls, bool release) {
  return orvane::testing::dragFiles(item, urls, release);
}

void QmlFixture::leave(QQuickItem* item) {
  QDragLeaveEvent leave;
  QGuiApplication::sendEvent(item->window(), &leave);
}

QString QmlFixture::homeWithGameData() {
  // Saved only while nothing is saved yet, so that a second call before reset does not take the
  // fixture's own home for the user's.
  if (userHome_.isEmpty()) userHome_ = qgetenv("HOME");
  const QString home = dir_.filePath(QStringLiteral("home%1").arg(++scripts_));
  qputenv("HOME", home.toUtf8());
  // Has to come after HOME is set: asked earlier, it could answer a folder in the user's real
  // home.
  const QString disc = InstallerModel::discFolders().first();
  QDir().mkpath(disc);
  // Opening for writing is enough to create the file; it stays empty, and the temporary object
  // closes it at once.
  QFile(QDir(disc).filePath(QStringLiteral("SLUS_298.76"))).open(QIODevice::WriteOnly);
  return disc;
}

void QmlFixture::reset() {
  if (!userHome_.isEmpty()) qputenv("HOME", userHome_);
  userHome_.clear();
  // Destroys the models, so a pointer that model returned earlier must not be used after this.
  models_.clear();
  calls_->opened.clear();
  calls_->revealed.clear();
  emit callsChanged();
}

int QmlFixture::opened() const { return static_cast<int>(calls_->opened.size()); }
int QmlFixture::revealed() const { return static_cast<int>(calls_->revealed.size()); }

}  // namespace orvane::installer::testing
