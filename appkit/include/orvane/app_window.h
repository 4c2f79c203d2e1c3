// The window part of the start-up both apps share: the style, and the one window that shows the app's model.
#pragma once

#include <QObject>
#include <QUrl>

namespace orvane {

// Loads the QML `window`, which takes `model` as its required property "model", and runs the event loop until the
// window closes. The application object must exist.
int showAppWindow(const QUrl& window, QObject& model);

}  // namespace orvane
