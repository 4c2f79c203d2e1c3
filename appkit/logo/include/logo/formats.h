// The words of the shared views that C++ works out: sizes in the desktop's units.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "orvane/progress_text.h"

namespace orvane {

class Formats : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  // A byte count as "3.2 GB"; QML numbers hold whole counts up to 2^53 exactly.
  Q_INVOKABLE static QString dataSize(double bytes) { return dataSizeText(static_cast<qint64>(bytes)); }
};

}  // namespace orvane
