// The protocol targets' way of reading an input: the bytes after the first fed to the apps' line reader in pieces
// whose length the first byte chooses, so a character or a line can be split across reads, then the last line
// without a line feed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orvane/line_buffer.h"

namespace orvane_fuzz {

template <typename OnLine>
void forEachLineInChunks(const uint8_t* data, size_t size, OnLine onLine) {
    if (size == 0) return;
    const size_t chunk = size_t{data[0]} % 17 + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    orvane::LineBuffer lines;
    for (size_t at = 0; at < length; at += chunk) {
        const size_t piece = length - at < chunk ? length - at : chunk;
        for (const QString& line : lines.feed(QByteArrayView(bytes + at, static_cast<qsizetype>(piece)))) onLine(line);
    }
    if (const auto last = lines.finish()) onLine(*last);
}

}  // namespace orvane_fuzz
