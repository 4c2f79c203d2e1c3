// Both apps' start: identity, icon and command line.
#include "orvane/app_start.h"

#include <QCommandLineParser>
#include <QDir>
#include <QIcon>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "orvane/disc_images.h"

namespace orvane {

void prepareDesktopApp() {
  // Qt's compiled shaders would go to ~/.cache/qtshadercache-<machine>, a second cache folder; the windows' few
  // shaders are compiled at start instead.
  QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
#ifndef Q_OS_MACOS
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME") && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
    qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");
  }
#endif
}

namespace {

// The one command line of both apps, for the application object `app`.
void readCommandLine(QCommandLineParser& parser, const QCoreApplication& app, const AppIdentity& identity) {
  QCoreApplication::setApplicationName(identity.name);
  QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
  parser.setApplicationDescription(identity.description);
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("image"), QStringLiteral("A disc image to use (%1).").arg(discImageFormats()),
                               QStringLiteral("[image]"));
  parser.process(app);
}

constexpr std::string_view kInformationOptions[] = {"-h", "--help", "-?", "--help-all", "-v", "--version"};

}  // namespace

void answerInformationOptions(int& argc, char** argv, const AppIdentity& identity) {
  const auto asked = [](std::string_view argument) {
    return std::find(std::begin(kInformationOptions), std::end(kInformationOptions), argument) !=
           std::end(kInformationOptions);
  };
  for (int index = 1; index < argc && std::string_view(argv[index]) != "--"; ++index) {
    if (!asked(argv[index])) continue;
    // A plain application object needs no display; the parser prints the answer and ends the program.
    const QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    readCommandLine(parser, app, identity);
    std::exit(0);
  }
}

QUrl startDesktopApp(QGuiApplication& app, const AppIdentity& identity) {
  // Qt keeps its caches (the windows' compiled QML) under the organisation's folder: ~/.cache/orvane/<app> beside
  // the installer's build work in ~/.cache/orvane, so Orvane has one cache folder.
  QGuiApplication::setOrganizationName(QStringLiteral("orvane"));
  QGuiApplication::setDesktopFileName(identity.desktopEntry);
  // The installed icon theme's picture where there is one, else the copy built into the app.
  QGuiApplication::setWindowIcon(QIcon::fromTheme(
      identity.desktopEntry, QIcon(QStringLiteral(":/orvane/icons/%1.png").arg(identity.desktopEntry))));

  QCommandLineParser parser;
  readCommandLine(parser, app, identity);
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
