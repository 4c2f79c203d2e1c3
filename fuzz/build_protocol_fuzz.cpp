// Fuzz target: the build script's output as the installer reads it: the bytes cut into lines in chunks, the last
// line without a line feed, and every line read as a step, progress, log, done, error or other line.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "installer/build_protocol.h"
#include "orvane/line_buffer.h"

namespace {

void check(const QString& line) {
    const orvane::installer::BuildLine parsed = orvane::installer::parseBuildLine(line);
    // A progress fraction is a number the progress bar can show: never NaN or infinite.
    if (const auto* progress = std::get_if<orvane::installer::ProgressLine>(&parsed)) {
        if (progress->fraction && !std::isfinite(*progress->fraction)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the chunk length, so a character or a line can be split across reads.
    const size_t chunk = size_t{data[0]} % 17 + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    orvane::LineBuffer lines;
    for (size_t at = 0; at < length; at += chunk) {
        const size_t piece = length - at < chunk ? length - at : chunk;
        for (const QString& line : lines.feed(QByteArrayView(bytes + at, static_cast<qsizetype>(piece)))) check(line);
    }
    if (const auto last = lines.finish()) check(*last);
    return 0;
}
