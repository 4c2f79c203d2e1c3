// Reading files by absolute offset, the one way the image readers (disc library, CHD reader) read their files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orvane::io {

// Opens `path` read-only and close-on-exec, without ever waiting: a FIFO, which a plain open would block on until a
// writer comes, opens at once and is left to the caller's check of the file type. -1 on failure.
int openForReading(const std::string& path);

// Reads exactly out.size() bytes at `offset` with positioned reads (no shared file position), resuming after
// interruptions and short reads; false on an error or at the end of the file.
bool readFullyAt(int descriptor, std::span<uint8_t> out, uint64_t offset);

}  // namespace orvane::io
