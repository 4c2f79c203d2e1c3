// The import's POSIX file-system steps: descriptors, complete writes, the folder lock, flushes and the swap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

namespace orvane::importer {

// An open descriptor closed on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();
    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Closes now and reports whether the close succeeded.
    bool close();

private:
    int fd_;
};

// Writes all `length` bytes, resuming after interruptions and short writes; false on an error.
bool writeAll(int fd, const uint8_t* data, std::size_t length);

// Takes the exclusive lock on `folder` that one import at a time holds, kept while the descriptor is; the kernel
// drops it when the process ends. Nothing when another process holds it; a folder that cannot be opened or locked
// for another reason gives a descriptor that is not open, and the later steps report what is wrong.
std::optional<Descriptor> lockFolder(const std::filesystem::path& folder);

// Writes everything cached for the file system holding the open folder `folder` to stable storage.
bool flushFileSystem(int folder);

// Flushes a folder's entries (renames in it, say) to stable storage; errors are ignored, as for every clean-up step
// that cannot be undone.
void flushFolder(const std::filesystem::path& folder);

// Swaps two existing paths in one step, so there is no moment at which either name is missing. False when the
// file system or the system cannot; errno tells why.
bool exchangePaths(const std::filesystem::path& first, const std::filesystem::path& second);

}  // namespace orvane::importer
