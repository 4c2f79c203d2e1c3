// The five build steps as a list model for the window's step rows, each with its state against the current step.
#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace orvane::installer {

class BuildStepList : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The installer model owns the build step list.")

 public:
  enum class State { Done, Current, Waiting };
  Q_ENUM(State)

  enum Role { NameRole = Qt::UserRole + 1, StateRole };

  // The step names, in the order the build script runs them.
  static const QStringList& names();

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Moves the current step; rows whose state changes are announced.
  void setCurrent(int step);
  State stateOf(int row) const;

 private:
  int current_ = 0;
};

}  // namespace orvane::installer
