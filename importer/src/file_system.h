// The two file-system operations whose calls differ between Linux and macOS.
#pragma once

#include <filesystem>

namespace orvane::importer {

// Writes everything cached for the file system holding the open folder `folder` to stable storage.
bool flushFileSystem(int folder);

// Swaps two existing paths in one step, so there is no moment at which either name is missing. False when the
// file system or the system cannot; errno tells why.
bool exchangePaths(const std::filesystem::path& first, const std::filesystem::path& second);

}  // namespace orvane::importer
