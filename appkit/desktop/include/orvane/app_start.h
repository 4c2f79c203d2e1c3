// What both apps do at start on every desktop: their name, version, desktop entry and window icon, the platform's
// own file chooser, and their command line (--help, --version and an optional disc image, so "Open with" works).
#pragma once

#include <QGuiApplication>
#include <QString>
#include <QUrl>

namespace orvane {

struct AppIdentity {
  QString name;          // the window's and the settings' name: "Orvane", "Orvane Installer"
  QString desktopEntry;  // the desktop entry and icon name: "app.orvane.Orvane"
  QString description;   // one sentence for --help
};

// Before the application object exists: on desktops with a session bus, asks Qt for the desktop portal's file
// chooser (xdg-desktop-portal), unless the user chose a platform theme (without a portal Qt keeps its own dialog);
// and keeps Qt from a shader cache folder of its own beside the app's one cache folder.
void prepareDesktopApp();

// Before the application object exists: when the command line asks for --help or --version, prints the answer
// and ends the program, with no display needed; otherwise returns.
void answerInformationOptions(int& argc, char** argv, const AppIdentity& identity);

// Names the app, sets its desktop entry and window icon, and reads the command line; --help and --version print
// and exit, as does a wrong command line. Answers the disc image given on the command line, or an empty URL.
QUrl startDesktopApp(QGuiApplication& app, const AppIdentity& identity);

}  // namespace orvane
