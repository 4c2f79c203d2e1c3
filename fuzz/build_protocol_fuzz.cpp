// Fuzz target: the build script's output as the installer reads it: the bytes cut into lines in chunks, the last
// line without a line feed, and every line read as a step, progress, log, done, error or other line.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "installer/build_protocol.h"
#include "line_chunks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvane_fuzz::forEachLineInChunks(data, size, [](const QString& line) {
        const orvane::installer::BuildLine parsed = orvane::installer::parseBuildLine(line);
        // A progress fraction is a number the progress bar can show: never NaN or infinite.
        if (const auto* progress = std::get_if<orvane::installer::ProgressLine>(&parsed)) {
            if (progress->fraction && !std::isfinite(*progress->fraction)) std::abort();
        }
    });
    return 0;
}
