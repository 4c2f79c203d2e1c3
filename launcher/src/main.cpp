// The Orvane launcher app: one launcher model for the app's whole life, shown in the launcher window.
#include <QtQml/qqmlextensionplugin.h>

#include "launcher/launcher_model.h"
#include "orvane/app_start.h"

Q_IMPORT_QML_PLUGIN(Orvane_LauncherPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_LogoPlugin)

int main(int argc, char** argv) {
  return orvane::runApp(argc, argv, {"Orvane", QUrl(QStringLiteral("qrc:/qt/qml/Orvane/Launcher/LauncherWindow.qml"))},
                        [] { return std::make_unique<orvane::LauncherModel>(); });
}
