// Cutting a child program's output into lines as it arrives.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// Collects output bytes and hands out each complete line once its line feed has arrived. Lines are decoded as
// UTF-8 only when complete, so a character split across two reads stays whole.
class LineBuffer {
 public:
  QStringList feed(QByteArrayView chunk);
  // What is left once the program has ended: a last line without a line feed, if any.
  std::optional<QString> finish();

 private:
  QByteArray pending_;
};

}  // namespace orvane
