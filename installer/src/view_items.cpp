// Drawing of the dashed outline and of the window's symbols with QPainter.
#include "view_items.h"

#include "orvane/assign.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>
#include <numbers>

namespace orvane::installer {
namespace {

// A check mark across the middle of `box`, as a filled outline of the given stroke width.
QPainterPath checkMark(const QRectF& box, qreal width) {
  QPainterPath stroke;
  // In a 100 by 100 box at the origin the mark runs from (28, 52) down to (44, 68) and up to (72,
  // 34).
  stroke.moveTo(box.left() + box.width() * 0.28, box.top() + box.height() * 0.52);
  stroke.lineTo(box.left() + box.width() * 0.44, box.top() + box.height() * 0.68);
  stroke.lineTo(box.left() + box.width() * 0.72, box.top() + box.height() * 0.34);
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  // The stroker turns the open line into a closed area, which drawFilledWithCheck() can subtract
  // from a shape.
  return stroker.createStroke(stroke);
}

QPainterPath circleIn(const QRectF& box) {
  QPainterPath path;
  path.addEllipse(box);
  return path;
}

// A seal: a circle with scalloped edges, twelve points around.
QPainterPath sealIn(const QRectF& box) {
  constexpr int kPoints = 12;
  const QPointF centre = box.center();
  const qreal outer = box.width() / 2;
  const qreal inner = outer * 0.86;
  QPainterPath path;
  for (int i = 0; i <= 2 * kPoints; ++i) {
    // Points lie 15 degrees apart, alternating between the two radii: 50 and 43 for a box 100
    // wide. The minus before the cosine puts the first at the top, as y grows downwards.
    const qreal angle = std::numbers::pi * i / kPoints;
    const qreal r = (i % 2 == 0) ? outer : inner;
    const QPointF point = centre + QPointF(r * std::sin(angle), -r * std::cos(angle));
    if (i == 0) path.moveTo(point); else path.lineTo(point);
  }
  path.closeSubpath();
  return path;
}

using Drawer = void (*)(QPainter&, const QRectF&, const QColor&);

void drawCircle(QPainter& painter, const QRectF& box, const QColor& color) {
  const qreal width = box.width() * 0.08;
  painter.setPen(QPen(color, width));
  painter.setBrush(Qt::NoBrush);
  // A pen is centred on its path, so the circle is drawn in by half the width: in a box 100 wide
  // the pen is 8 and the inset 4.
  painter.drawEllipse(box.adjusted(width / 2, width / 2, -width / 2, -width / 2));
}

void drawDottedCircle(QPainter& painter, const QRectF& box, const QColor& color) {
  constexpr int kDots = 12;
  const qreal dot = box.width() * 0.09;
  // The dots just reach the box's edge: for a width of 100 the dot radius is 9 and the ring's
  // radius 41, together 50.
  const qreal radius = box.width() / 2 - dot;
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  for (int i = 0; i < kDots; ++i) {
    const qreal angle = 2 * std::numbers::pi * i / kDots;
    painter.drawEllipse(box.center() + QPointF(radius * std::sin(angle), -radius * std::cos(angle)), dot, dot);
  }
}

void drawFilledWithCheck(QPainter& painter, const QPainterPath& shape, const QRectF& box, const QColor& color) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  // The check is cut out rather than painted, so the background shows through it and one colour is
  // enough.
  painter.drawPath(shape.subtracted(checkMark(box, box.width() * 0.11)));
}

void drawCheckmarkCircleFill(QPainter& painter, const QRectF& box, const QColor& color) {
  drawFilledWithCheck(painter, circleIn(box), box, color);
}

void drawCheckmarkSealFill(QPainter& painter, const QRectF& box, const QColor& color) {
  drawFilledWithCheck(painter, sealIn(box), box, color);
}

void drawOpticalDisc(QPainter& painter, const QRectF& box, const QColor& color) {
  const qreal width = box.width() * 0.06;
  painter.setPen(QPen(color, width));
  painter.setBrush(Qt::NoBrush);
  const QRectF disc = box.adjusted(width / 2, width / 2, -width / 2, -width / 2);
  painter.drawEllipse(disc);
  const qreal hole = box.width() * 0.12;
  painter.drawEllipse(box.center(), hole, hole);
  // The shine of the disc's surface: two short arcs between the hole and the rim.
  const qreal shine = box.width() * 0.3;
  const QRectF arcBox(box.center() - QPointF(shine, shine), QSizeF(2 * shine, 2 * shine));
  // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The arcs
  // cover 100 to 150 and 280 to 330 degrees: upper left and, opposite, lower right.
  painter.drawArc(arcBox, 100 * 16, 50 * 16);
  painter.drawArc(arcBox, 280 * 16, 50 * 16);
}

// known() and paint() both look names up here, so a new symbol needs only a drawing function and
// an entry.
const QHash<QString, Drawer>& drawers() {
  static const QHash<QString, Drawer> kDrawers{
      {QStringLiteral("circle"), drawCircle},
      {QStringLiteral("circle.dotted"), drawDottedCircle},
      {QStringLiteral("checkmark.circle.fill"), drawCheckmarkCircleFill},
      {QStringLiteral("checkmark.seal.fill"), drawCheckmarkSealFill},
      {QStringLiteral("opticaldisc"), drawOpticalDisc},
  };
  return kDrawers;
}

}  // namespace

DashedOutline::DashedOutline(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void DashedOutline::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  QPen pen(color_, lineWidth_);
  // Dash lengths of a pen are given in line widths.
  pen.setDashPattern({dashLength_ / lineWidth_, dashLength_ / lineWidth_});
  pen.setMiterLimit(10);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  // Half of the pen lies outside its path, so this inset keeps the whole outline within the item.
  const qreal inset = lineWidth_ / 2;
  painter->drawRoundedRect(QRectF(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset), radius_, radius_);
}

// As in the next three setters, the signal and the repaint come only when assign() reports a
// change.
void DashedOutline::setColor(const QColor& color) {
  if (assign(color_, color)) { emit colorChanged(); update(); }
}

void DashedOutline::setRadius(qreal radius) {
  if (assign(radius_, radius)) { emit radiusChanged(); update(); }
}

void DashedOutline::setLineWidth(qreal width) {
  if (assign(lineWidth_, width)) { emit lineWidthChanged(); update(); }
}

void DashedOutline::setDashLength(qreal length) {
  if (assign(dashLength_, length)) { emit dashLengthChanged(); update(); }
}

SystemSymbol::SystemSymbol(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  // size_ already has its default here, so an item without an explicit size starts at 16 by 16.
  setImplicitSize(size_, size_);
}

bool SystemSymbol::known() const { return drawers().contains(name_); }

void SystemSymbol::paint(QPainter* painter) {
  // An unknown name yields a null pointer, the default of the table's value type.
  const Drawer draw = drawers().value(name_);
  if (draw == nullptr) return;
  painter->setRenderHint(QPainter::Antialiasing);
  const qreal side = std::min(width(), height());
  // The symbol is drawn in the largest centred square: an item 40 by 16 gives a square of 16
  // starting at x = 12.
  draw(*painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), color_);
}

void SystemSymbol::setName(const QString& name) {
  if (assign(name_, name)) { emit nameChanged(); update(); }
}

void SystemSymbol::setColor(const QColor& color) {
  if (assign(color_, color)) { emit colorChanged(); update(); }
}

void SystemSymbol::setSize(qreal size) {
  // No repaint is requested here: paint() does not read size_, only the item's actual width and
  // height, which follow the implicit size when none are set.
  if (!assign(size_, size)) return;
  setImplicitSize(size_, size_);
  emit sizeChanged();
}

}  // namespace orvane::installer
