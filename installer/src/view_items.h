// Two small painted items for the installer window: the drop area's dashed outline and the symbols it shows.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvane::installer {

// A rounded rectangle outlined inside its edge with a dashed line.
class DashedOutline : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
  Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
  Q_PROPERTY(qreal dashLength READ dashLength WRITE setDashLength NOTIFY dashLengthChanged)

 public:
  explicit DashedOutline(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

  QColor color() const { return color_; }
  qreal radius() const { return radius_; }
  qreal lineWidth() const { return lineWidth_; }
  qreal dashLength() const { return dashLength_; }
  void setColor(const QColor& color);
  void setRadius(qreal radius);
  void setLineWidth(qreal width);
  void setDashLength(qreal length);

 signals:
  void colorChanged();
  void radiusChanged();
  void lineWidthChanged();
  void dashLengthChanged();

 private:
  QColor color_{Qt::white};
  qreal radius_ = 14;
  qreal lineWidth_ = 2;
  qreal dashLength_ = 7;
};

// One of the window's symbols, by name ("opticaldisc", "checkmark.circle.fill", "circle.dotted", "circle",
// "checkmark.seal.fill"), drawn in one colour at `size` points; an unknown name draws nothing.
class SystemSymbol : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
  Q_PROPERTY(bool known READ known NOTIFY nameChanged)

 public:
  explicit SystemSymbol(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

  QString name() const { return name_; }
  QColor color() const { return color_; }
  qreal size() const { return size_; }
  bool known() const;
  void setName(const QString& name);
  void setColor(const QColor& color);
  void setSize(qreal size);

 signals:
  void nameChanged();
  void colorChanged();
  void sizeChanged();

 private:
  QString name_;
  QColor color_{Qt::white};
  qreal size_ = 16;
};

}  // namespace orvane::installer
