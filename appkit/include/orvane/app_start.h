// The start-up both windowed apps share: the application object, the style, one model for the app's whole life
// and the window that shows it.
#pragma once

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

namespace orvane {

struct AppWindow {
  const char* name;  // the application's name
  QUrl window;       // the QML window; it takes the model as its required property "model"
};

// Runs the app until its window closes. `makeModel` is called once the application object exists.
int runApp(int argc, char** argv, const AppWindow& app, const std::function<std::unique_ptr<QObject>()>& makeModel);

}  // namespace orvane
