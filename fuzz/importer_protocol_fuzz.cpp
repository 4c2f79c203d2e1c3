// Fuzz target: the importer's output as the launcher reads it: the bytes cut into lines in chunks, and every line
// read as progress, result and installed answer.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "launcher/importer_protocol.h"
#include "line_chunks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvane_fuzz::forEachLineInChunks(data, size, [](const QString& line) {
        // A progress fraction is a number the progress bar can show: never NaN or infinite.
        if (const auto progress = orvane::parseProgressLine(line); progress && !std::isfinite(progress->fraction)) {
            std::abort();
        }
        if (orvane::isResultLine(line)) orvane::parseResultLine(line);
    });
    if (size == 0) return 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const auto length = static_cast<qsizetype>(size - 1);
    orvane::parseResultLine(QString::fromUtf8(bytes, length));
    orvane::reportsInstalled(QByteArray(bytes, length));
    return 0;
}
