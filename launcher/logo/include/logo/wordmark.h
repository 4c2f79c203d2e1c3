// Finds the wordmark picture among the running app's bundle resources for the logo view.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace orvane {

// The wordmark's file in a bundle's resources folder, or an empty URL when it is not there.
QUrl wordmarkIn(const QString& resourcesDir);

// The resources folder of the running app: "Contents/Resources" beside "Contents/MacOS" in a bundle, else the
// installed resources ("libexec/orvane" beside "bin").
QString bundleResourcesDir();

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
