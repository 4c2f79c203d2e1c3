// The window part of the start-up both apps share: the style, the file chooser's entries, and the one window that
// shows the app's model.
#pragma once

#include <QObject>
#include <QUrl>

class QQmlEngine;

namespace orvane {

// Has `engine` draw the entries of Qt's own file chooser (shown where the desktop has no portal) with the shared
// views' ChooserFileEntry, which shows sizes over 2 GiB right. The module Orvane.Logo must be linked in.
void useOwnChooserEntries(QQmlEngine& engine);

class SingleInstance;

// Loads the QML `window`, which takes `model` as its required property "model", and runs the event loop until the
// window closes. Each later start that reaches `instance` brings the window to the front. The application object
// must exist.
int showAppWindow(const QUrl& window, QObject& model, SingleInstance* instance = nullptr);

}  // namespace orvane
