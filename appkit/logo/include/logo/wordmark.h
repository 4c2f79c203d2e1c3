// Finds the wordmark picture among the running app's bundle resources for the logo view.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "orvane/app_resources.h"

namespace orvane {

// The wordmark's file in a bundle's resources folder, or an empty URL when it is not there.
QUrl wordmarkIn(const QString& resourcesDir);

class Wordmark : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QUrl url READ url CONSTANT)

 public:
  using QObject::QObject;
  QUrl url() const { return wordmarkIn(bundleResourcesDir()); }
};

}  // namespace orvane
