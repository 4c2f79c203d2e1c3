// Where Orvane keeps the user's files, by the platform's conventions: on macOS under "Library/Application Support",
// on Linux in the XDG base directories. The installer's build script (orvane_install.py) follows the same rules.
#pragma once

#include <QString>

namespace orvane {

struct UserFolders {
  QString data;             // the release layout's data: disc, memcard, orvane.ini
  QString developmentData;  // the development layout's data when ORVANE_HOME is not set
  QString logs;             // the game's run logs
  QString installLog;       // the build script's log, which the installer shows
};

// Worked out from the environment on every call, so a changed HOME or XDG variable is followed at once.
UserFolders userFolders();

// The development layout's data folder: ORVANE_HOME when it is set and not empty, else the platform's default.
QString developmentHome();

}  // namespace orvane
