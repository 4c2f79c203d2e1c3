// Both apps' start: identity, icon and command line.
#include "orvane/app_start.h"

#include <QCommandLineParser>
#include <QDir>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

#include "orvane/disc_images.h"

namespace orvane {

void preferPortalFileChooser() {
#ifndef Q_OS_MACOS
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME") && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
    qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");
  }
#endif
}

QUrl startDesktopApp(QGuiApplication& app, const AppIdentity& identity) {
  QGuiApplication::setApplicationName(identity.name);
  // Qt keeps its caches (the windows' compiled QML) under the organisation's folder: ~/.cache/orvane/<app> beside
  // the installer's build work in ~/.cache/orvane, so Orvane has one cache folder.
  QGuiApplication::setOrganizationName(QStringLiteral("orvane"));
  QGuiApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
  QGuiApplication::setDesktopFileName(identity.desktopEntry);
  // The installed icon theme's picture where there is one, else the copy built into the app.
  QGuiApplication::setWindowIcon(QIcon::fromTheme(
      identity.desktopEntry, QIcon(QStringLiteral(":/orvane/icons/%1.png").arg(identity.desktopEntry))));

  QCommandLineParser parser;
  parser.setApplicationDescription(identity.description);
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("image"), QStringLiteral("A disc image to use (%1).").arg(discImageFormats()),
                               QStringLiteral("[image]"));
  parser.process(app);
  const QStringList images = parser.positionalArguments();
  if (images.size() > 1) {
    std::fputs(qPrintable(parser.helpText()), stderr);
    std::exit(2);
  }
  if (images.isEmpty()) return {};
  // Desktop entries may hand over a URL (%u) or a path.
  const QUrl given = QUrl::fromUserInput(images.first(), QDir::currentPath(), QUrl::AssumeLocalFile);
  return given.isLocalFile() ? given : QUrl();
}

}  // namespace orvane
