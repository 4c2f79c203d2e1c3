// Cutting a child program's output into lines as it arrives.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// Collects output bytes and hands out each complete line once its line feed has arrived. Lines are decoded as
// UTF-8 only when complete, so a character split across two reads stays whole. A line longer than kMaxLineBytes
// does not fit and is dropped whole, so memory stays bounded and every byte is looked at once.
class LineBuffer {
 public:
  static constexpr qsizetype kMaxLineBytes = 1 << 20;

  QStringList feed(QByteArrayView chunk);
  // What is left once the program has ended: a last line without a line feed, if any.
  std::optional<QString> finish();

 private:
  QByteArray pending_;
  qsizetype scanned_ = 0;  // bytes of pending_ known to hold no line feed
  bool skipping_ = false;  // inside a line that did not fit
};

}  // namespace orvane
