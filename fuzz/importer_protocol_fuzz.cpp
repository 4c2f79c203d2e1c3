// Fuzz target: the importer's output as the launcher reads it: the bytes cut into lines in chunks, and every line
// read as progress, result and installed answer.
#include <cstdint>

#include "launcher/importer_protocol.h"
#include "orvane/line_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the chunk length, so a character or a line can be split across reads.
    const size_t chunk = size_t{data[0]} % 17 + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    orvane::LineBuffer buffer;
    for (size_t at = 0; at < length; at += chunk) {
        const size_t piece = length - at < chunk ? length - at : chunk;
        for (const QString& line : buffer.feed(QByteArrayView(bytes + at, static_cast<qsizetype>(piece)))) {
            if (const auto progress = orvane::parseProgressLine(line)) {
                static_cast<void>(progress->name.size());
            }
            if (orvane::isResultLine(line)) orvane::parseResultLine(line);
        }
    }
    orvane::parseResultLine(QString::fromUtf8(bytes, static_cast<qsizetype>(length)));
    orvane::reportsInstalled(QByteArray(bytes, static_cast<qsizetype>(length)));
    return 0;
}
