// Draws the apps' pictures at build time: the Orvane wordmark (white serif capitals over a purple rule), the
// launcher's two button symbols (an optical disc and a filled play triangle) and both apps' icons at the icon
// theme's sizes, as PNG files.
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

constexpr int kHeight = 168;  // three times the largest height the windows show it at
constexpr qreal kLetterSpacing = 18;
constexpr qreal kMargin = 6;

QFont wordmarkFont() {
  QFont font(QStringLiteral("serif"));
  font.setStyleHint(QFont::Serif);
  font.setPixelSize(kHeight * 3 / 4);
  font.setWeight(QFont::ExtraBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, kLetterSpacing);
  return font;
}

QImage drawWordmark() {
  const QString text = QStringLiteral("ORVANE");
  const QFont font = wordmarkFont();
  const QFontMetricsF metrics(font);
  // The spacing after the last letter is trimmed so the picture is centred on the glyphs.
  const qreal textWidth = metrics.horizontalAdvance(text) - kLetterSpacing;
  QImage image(static_cast<int>(textWidth + 2 * kMargin), kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);

  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  painter.setPen(Qt::white);
  const qreal baseline = kHeight * 0.78;
  painter.drawText(QPointF(kMargin, baseline), text);

  QLinearGradient rule(0, 0, image.width(), 0);
  rule.setColorAt(0.0, QColor(124, 58, 237, 0));
  rule.setColorAt(0.5, QColor(168, 85, 247));
  rule.setColorAt(1.0, QColor(124, 58, 237, 0));
  painter.fillRect(QRectF(kMargin, baseline + kHeight * 0.08, textWidth, kHeight * 0.035), rule);
  return image;
}

constexpr int kSymbolSize = 64;  // four times the size the buttons show them at

QImage blankSymbol() {
  QImage image(kSymbolSize, kSymbolSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// A disc seen from above: a ring with the centre hole cut out and a thin track ring inside.
QImage drawOpticalDisc() {
  QImage image = blankSymbol();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(kSymbolSize / 2.0, kSymbolSize / 2.0);
  QPainterPath disc;
  disc.addEllipse(centre, 28, 28);
  disc.addEllipse(centre, 7, 7);
  painter.fillPath(disc, Qt::white);
  painter.setCompositionMode(QPainter::CompositionMode_Clear);
  painter.setPen(QPen(Qt::transparent, 3));
  painter.drawEllipse(centre, 17, 17);
  return image;
}

QImage drawPlay() {
  QImage image = blankSymbol();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath triangle;
  triangle.moveTo(14, 6);
  triangle.lineTo(56, 32);
  triangle.lineTo(14, 58);
  triangle.closeSubpath();
  painter.fillPath(triangle, Qt::white);
  return image;
}

// The icons: the disc on the windows' dark gradient in a rounded square, with a purple badge for the app's job.
enum class Badge { Play, Build };

struct AppIcon {
  const char* name;  // the icon's name in the theme, which is also the app's desktop entry
  Badge badge;
};

constexpr AppIcon kAppIcons[] = {{"app.orvane.Orvane", Badge::Play}, {"app.orvane.OrvaneInstaller", Badge::Build}};
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

void drawBadge(QPainter& painter, Badge badge) {
  const QColor purple(168, 85, 247);
  painter.setBrush(purple);
  painter.setPen(QPen(QColor(15, 13, 23), 2));
  painter.drawEllipse(QPointF(44, 44), 15, 15);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  QPainterPath mark;
  if (badge == Badge::Play) {
    mark.moveTo(39, 36);
    mark.lineTo(52, 44);
    mark.lineTo(39, 52);
  } else {  // an arrow into the tray: the app being put together
    mark.addRect(42, 33, 4, 9);
    mark.moveTo(37, 41);
    mark.lineTo(51, 41);
    mark.lineTo(44, 49);
    mark.addRect(36, 51, 16, 3);
  }
  mark.closeSubpath();
  painter.drawPath(mark);
}

// Drawn on a 64-unit grid, scaled to `size` pixels.
QImage drawAppIcon(const AppIcon& icon, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 64.0, size / 64.0);
  QLinearGradient background(0, 2, 0, 62);
  background.setColorAt(0, QColor::fromRgbF(0.05f, 0.05f, 0.09f));
  background.setColorAt(1, QColor::fromRgbF(0.12f, 0.08f, 0.16f));
  painter.setPen(Qt::NoPen);
  painter.setBrush(background);
  painter.drawRoundedRect(QRectF(2, 2, 60, 60), 13, 13);

  QPainterPath disc;
  disc.addEllipse(QPointF(29, 29), 21, 21);
  disc.addEllipse(QPointF(29, 29), 5, 5);
  painter.fillPath(disc, QColor(236, 233, 245));
  painter.setPen(QPen(QColor(124, 58, 237), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QPointF(29, 29), 13, 13);
  drawBadge(painter, icon.badge);
  return image;
}

bool save(const QImage& image, const QString& path) {
  if (image.save(path, "PNG")) return true;
  std::fprintf(stderr, "could not write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 3 && args[1] == QLatin1String("wordmark")) return save(drawWordmark(), args[2]) ? 0 : 1;
  if (args.size() == 3 && args[1] == QLatin1String("symbols")) {
    const QString folder = args[2] + QLatin1Char('/');
    const bool saved = save(drawOpticalDisc(), folder + QStringLiteral("opticaldisc.png")) &&
                       save(drawPlay(), folder + QStringLiteral("play.fill.png"));
    return saved ? 0 : 1;
  }
  if (args.size() == 3 && args[1] == QLatin1String("icons")) {
    // The icon theme's layout: <folder>/<size>x<size>/apps/<name>.png.
    for (const int size : kIconSizes) {
      const QString folder = QStringLiteral("%1/%2x%2/apps/").arg(args[2]).arg(size);
      if (!QDir().mkpath(folder)) return 1;
      for (const AppIcon& icon : kAppIcons) {
        if (!save(drawAppIcon(icon, size), folder + QLatin1String(icon.name) + QStringLiteral(".png"))) return 1;
      }
    }
    return 0;
  }
  std::fputs("usage: orvane_artwork wordmark <file.png> | symbols <folder> | icons <folder>\n", stderr);
  return 2;
}
