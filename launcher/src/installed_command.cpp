// Handing the installed command over to the built game.
#include "launcher/installed_command.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "launcher/paths.h"
#include "orvane/user_folders.h"

namespace orvane {

// Tells an installed launcher from a built game's own by the folders around it, and hands over
// with execv, which keeps the process id, so whoever started the command waits on the game's
// launcher itself.
QString builtGameFolder() { return joinPath(userFolders().data, QStringLiteral("game")); }

bool isInstalledCommand(const QString& launcherFolder) {
  if (launcherFolder.endsWith(QStringLiteral("/Contents/MacOS"))) return false;
  // A launcher in "/x/game/bin" is tested against "/x/game/lib"; without the library there it
  // counts as installed.
  return !QFileInfo(joinPath(launcherFolder, QStringLiteral("../lib/libDuskvaneEffects.so"))).isFile();
}

int openBuiltGame(char** argv) {
  const QString launcher = joinPath(builtGameFolder(), QStringLiteral("bin/orvane"));
  const QFileInfo game(launcher);
  if (!game.isFile() || !game.isExecutable()) {
    std::fputs("Sarvakai: Duskvane is not built yet: start Orvane Installer from the menu (or run "
               "orvane-installer) and give it your disc image.\n",
               stderr);
    return 1;
  }
  // A named local, because argv[0] points into its bytes until execv has copied them.
  const QByteArray program = launcher.toLocal8Bit();
  argv[0] = const_cast<char*>(program.constData());
  ::execv(program.constData(), argv);
  // Reached only when execv failed, as success never returns.
  std::fprintf(stderr, "Could not start the game: %s.\n", std::strerror(errno));
  return 1;
}

}  // namespace orvane
