// Checks of a whole window for the windows' tests: text that is too faint to read on its background, and parts
// that the window's edges cut off.
#pragma once

#include <QColor>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace orvane::testing {

// The contrast ratio of two opaque colours, as the Web Content Accessibility Guidelines define it.
inline double contrastRatio(const QColor& a, const QColor& b) {
  const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const auto luminance = [&](const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `colour` drawn with `opacity` (its own alpha included) over the opaque `background`.
inline QColor blended(const QColor& colour, double opacity, const QColor& background) {
  const double a = colour.alphaF() * opacity;
  return QColor::fromRgbF(static_cast<float>(colour.redF() * a + background.redF() * (1 - a)),
                          static_cast<float>(colour.greenF() * a + background.greenF() * (1 - a)),
                          static_cast<float>(colour.blueF() * a + background.blueF() * (1 - a)));
}

namespace detail {

inline bool insideKind(const QQuickItem* item, const char* kind) {
  for (const QQuickItem* up = item->parentItem(); up != nullptr; up = up->parentItem()) {
    if (up->inherits(kind)) return true;
  }
  return false;
}

inline double sceneOpacity(const QQuickItem* item) {
  double opacity = 1;
  for (const QQuickItem* up = item; up != nullptr; up = up->parentItem()) opacity *= up->opacity();
  return opacity;
}

inline void collectFaintTexts(QQuickItem* item, const QColor& background, QStringList& faint) {
  const bool text = item->inherits("QQuickText") || item->inherits("QQuickTextEdit");
  // Disabled controls need no contrast; button labels sit on the buttons' own fill, checked on their own.
  if (text && item->isVisible() && item->isEnabled() && !item->property("text").toString().isEmpty() &&
      !insideKind(item, "QQuickAbstractButton") && !insideKind(item, "QQuickPopupItem")) {
    const QColor drawn = blended(item->property("color").value<QColor>(), sceneOpacity(item), background);
    const double ratio = contrastRatio(drawn, background);
    if (ratio < 4.5) {
      faint.append(QStringLiteral("%1 \"%2\": %3:1")
                       .arg(item->objectName(), item->property("text").toString().left(40))
                       .arg(ratio, 0, 'f', 2));
    }
  }
  for (QQuickItem* child : item->childItems()) collectFaintTexts(child, background, faint);
}

}  // namespace detail

// The shown, enabled texts under `root` that read below 4.5:1 when drawn over `background`, each as
// `name "text": ratio`. Texts of buttons and of popups are left out: they have backgrounds of their own.
inline QStringList faintTexts(QQuickItem* root, const QColor& background) {
  QStringList faint;
  if (root != nullptr) detail::collectFaintTexts(root, background, faint);
  return faint;
}

// The items under `root` named in `names` that are shown but not wholly inside `root` (the window's content).
inline QStringList cutOffParts(QQuickItem* root, const QStringList& names) {
  QStringList cut;
  if (root == nullptr) return cut;
  const QRectF window = root->mapRectToScene(QRectF(0, 0, root->width(), root->height()));
  for (const QString& name : names) {
    for (QQuickItem* item : root->findChildren<QQuickItem*>(name)) {
      if (!item->isVisible()) continue;
      const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
      if (!window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(scene)) {
        cut.append(QStringLiteral("%1 at %2,%3 %4x%5")
                       .arg(name)
                       .arg(scene.x())
                       .arg(scene.y())
                       .arg(scene.width())
                       .arg(scene.height()));
      }
    }
  }
  return cut;
}

}  // namespace orvane::testing
