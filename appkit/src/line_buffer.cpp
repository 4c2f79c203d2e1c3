/*
 * Cuts incoming bytes at line feeds and keeps the unfinished tail for the next call.
 */
#include "orvane/line_buffer.h"

namespace orvane {

QStringList LineBuffer::feed(QByteArrayView chunk) {
  pending_.append(chunk);
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype feed = pending_.indexOf('\n'); feed >= 0; feed = pending_.indexOf('\n', start)) {
    lines.append(QString::fromUtf8(pending_.constData() + start, feed - start));
    start = feed + 1;
  }
  // Removing once after the loop drops everything handed out: "a\nb" yields "a" and leaves "b"
  // pending.
  pending_.remove(0, start);
  return lines;
}

std::optional<QString> LineBuffer::finish() {
  if (pending_.isEmpty()) return std::nullopt;
  const QString last = QString::fromUtf8(pending_);
  pending_.clear();
  return last;
}

}  // namespace orvane
