#include "orvane/line_buffer.h"

namespace orvane {

QStringList LineBuffer::feed(QByteArrayView chunk) {
  QStringList lines;
  // The rest of an over-long line is dropped up to its line feed.
  if (skipping_) {
    const qsizetype feed = chunk.indexOf('\n');
    if (feed < 0) return lines;
    skipping_ = false;
    chunk = chunk.sliced(feed + 1);
  }
  pending_.append(chunk);
  qsizetype start = 0;
  // Only the new bytes are searched: a long line arriving in small pieces is scanned once.
  for (qsizetype feed = pending_.indexOf('\n', scanned_); feed >= 0; feed = pending_.indexOf('\n', start)) {
    if (feed - start <= kMaxLineBytes) lines.append(QString::fromUtf8(pending_.constData() + start, feed - start));
    start = feed + 1;
  }
  pending_.remove(0, start);
  scanned_ = pending_.size();
  if (pending_.size() > kMaxLineBytes) {
    pending_.clear();
    scanned_ = 0;
    skipping_ = true;
  }
  return lines;
}

std::optional<QString> LineBuffer::finish() {
  skipping_ = false;
  if (pending_.isEmpty()) return std::nullopt;
  const QString last = QString::fromUtf8(pending_);
  pending_.clear();
  scanned_ = 0;
  return last;
}

}  // namespace orvane
