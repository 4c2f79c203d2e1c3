// The build steps' names and each row's state (done, current or waiting) against the current step.
#include "installer/build_step_list.h"

#include <algorithm>

namespace orvane::installer {

const QStringList& BuildStepList::names() {
  static const QStringList kSteps{QStringLiteral("Import the disc"), QStringLiteral("Translate the game code"),
                                  QStringLiteral("Compile"), QStringLiteral("Link"),
#ifdef Q_OS_MACOS
                                  QStringLiteral("Put Orvane.app together")};
#else
                                  QStringLiteral("Put the game together")};
#endif
  return kSteps;
}

int BuildStepList::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(names().size());
}

QVariant BuildStepList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  switch (role) {
    case NameRole:
      return names().at(index.row());
    case StateRole:
      return QVariant::fromValue(stateOf(index.row()));
    default:
      return {};
  }
}

QHash<int, QByteArray> BuildStepList::roleNames() const {
  return {{NameRole, "name"}, {StateRole, "status"}};
}

BuildStepList::State BuildStepList::stateOf(int row) const {
  if (row < current_) return State::Done;
  return row == current_ ? State::Current : State::Waiting;
}

void BuildStepList::setCurrent(int step) {
  if (step == current_) return;
  const int rows = rowCount();
  // Only the rows between the old and the new step change state.
  const int first = std::clamp(std::min(step, current_), 0, rows - 1);
  const int last = std::clamp(std::max(step, current_), 0, rows - 1);
  current_ = step;
  emit dataChanged(index(first), index(last), {StateRole});
}

}  // namespace orvane::installer
