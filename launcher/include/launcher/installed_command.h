// The launcher installed for every user (such as /usr/bin/orvane) on Linux is not a game itself: it opens the game
// that the installer built in the user's data folder, or says how to build one.
#pragma once

#include <QString>

namespace orvane {

// The built game's program folder: "game" in the user's data folder.
QString builtGameFolder();

// True for a launcher that sits neither in an app bundle ("Contents/MacOS") nor in a built game's program folder
// (which holds the game's routines in "lib").
bool isInstalledCommand(const QString& launcherFolder);

// Replaces this process by the built game's launcher with the same arguments. Answers only when that is not
// possible: prints why, and how to build the game, to standard error and answers the exit status.
int openBuiltGame(char** argv);

}  // namespace orvane
