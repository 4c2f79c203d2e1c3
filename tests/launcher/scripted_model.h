// A launcher model whose state is set directly and which records the actions asked of it instead of starting
// programs; the window tests and the screenshot tool drive the real view with it.
#pragma once

#include <QStringList>
#include <QVariantMap>

#include "launcher/launcher_model.h"

namespace orvane::testing {

class ScriptedLauncherModel : public LauncherModel {
  Q_OBJECT
  Q_PROPERTY(QStringList actions READ actions NOTIFY actionsChanged)

 public:
  explicit ScriptedLauncherModel(QObject* parent = nullptr)
      : LauncherModel(Paths(QString()), InitialCheck::Skip, parent) {}

  // Sets every field; fields missing from `state` take their initial values.
  Q_INVOKABLE void setState(const QVariantMap& state) {
    setInstalled(state.value(QStringLiteral("installed"), false).toBool());
    setImporting(state.value(QStringLiteral("importing"), false).toBool());
    setProgress(state.value(QStringLiteral("progress"), 0.0).toDouble());
    setCurrentFile(state.value(QStringLiteral("currentFile")).toString());
    setMessage(state.value(QStringLiteral("message")).toString());
    setFailed(state.value(QStringLiteral("failed"), false).toBool());
    setRunning(state.value(QStringLiteral("running"), false).toBool());
    setLogOffered(state.value(QStringLiteral("logOffered"), false).toBool());
    setRunLog(state.value(QStringLiteral("runLog")).toString());
    setRuntimeNote(state.value(QStringLiteral("runtimeNote")).toString());
    setCancelled(state.value(QStringLiteral("cancelled"), false).toBool());
    logOpens_ = state.value(QStringLiteral("logOpens"), true).toBool();
    actions_.clear();
    emit actionsChanged();
  }

  const QStringList& actions() const { return actions_; }

  void refresh() override { record(QStringLiteral("refresh")); }
  void importImage(const QUrl& image) override { record(QStringLiteral("import ") + image.toString()); }
  void cancelImport() override { record(QStringLiteral("cancel")); }
  void play() override { record(QStringLiteral("play")); }
  bool showLog() override {
    record(QStringLiteral("showLog"));
    return logOpens_;
  }

 signals:
  void actionsChanged();

 private:
  void record(const QString& action) {
    actions_.append(action);
    emit actionsChanged();
  }

  QStringList actions_;
  bool logOpens_ = true;  // whether showLog finds a viewer
};

}  // namespace orvane::testing
