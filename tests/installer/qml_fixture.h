// What the window's QML tests need from C++: installer models on fake tools and fake build scripts, a disc image
// to build, and file drops onto the window.
#pragma once

#include "installer/installer_model.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QObject>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace orvane::installer::testing {

struct PlatformCalls;

class QmlFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(int opened READ opened NOTIFY callsChanged)
  Q_PROPERTY(int revealed READ revealed NOTIFY callsChanged)

 public:
  QmlFixture();
  ~QmlFixture() override;

  // A new model whose tools are "there", "missing" or "slow" (there, after four seconds), building with `script`
  // (Python, with os, sys and time imported). The fixture owns it until `reset`.
  Q_INVOKABLE orvane::installer::InstallerModel* model(const QString& tools, const QString& script);
  // A disc image file with the given name.
  Q_INVOKABLE QUrl image(const QString& name) const;
  // Drags `urls` (or plain text when there are none) over the middle of `item`'s window and, when `release`,
  // drops them there. Answers whether the window accepted the drag or the drop.
  Q_INVOKABLE bool drag(QQuickItem* item, const QList<QUrl>& urls, bool release);
  Q_INVOKABLE void leave(QQuickItem* item);
  // The window checks of support/window_checks.h.
  Q_INVOKABLE QStringList faintTexts(QQuickItem* root, const QColor& background) const;
  Q_INVOKABLE QStringList cutOffParts(QQuickItem* root, const QStringList& names) const;
  Q_INVOKABLE double contrast(const QColor& a, const QColor& b) const;
  // Points HOME at a home folder of the fixture's that holds an imported disc, until `reset`; answers the disc
  // folder.
  Q_INVOKABLE QString homeWithGameData();
  Q_INVOKABLE void reset();

  int opened() const;
  int revealed() const;

 signals:
  void callsChanged();

 private:
  QTemporaryDir dir_;
  std::shared_ptr<PlatformCalls> calls_;
  std::vector<std::unique_ptr<InstallerModel>> models_;
  int scripts_ = 0;
  QByteArray userHome_;  // HOME while another is set, else empty
};

}  // namespace orvane::installer::testing
