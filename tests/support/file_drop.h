// Synthetic file drops on a Qt Quick item, for the windows' tests.
#pragma once

#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QList>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace orvane::testing {

// Drags `urls` (or, when empty, a text that is no file) over the middle of `item` and, when `release` is true,
// drops them there. Answers whether the window accepted the drag or the drop.
inline bool dragFiles(QQuickItem* item, const QList<QUrl>& urls, bool release) {
  QQuickWindow* window = item->window();
  const QPoint middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
  QMimeData data;
  if (urls.isEmpty()) {
    data.setText(QStringLiteral("no files here"));
  } else {
    data.setUrls(urls);
  }
  QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QGuiApplication::sendEvent(window, &enter);
  if (!release) return enter.isAccepted();
  QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QGuiApplication::sendEvent(window, &drop);
  return drop.isAccepted();
}

}  // namespace orvane::testing
