// Draws the Orvane wordmark picture (white serif capitals over a purple rule) into a PNG file.
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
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

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fputs("usage: orvane_wordmark_gen <output.png>\n", stderr);
    return 2;
  }
  if (!drawWordmark().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
