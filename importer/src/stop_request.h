// A stop asked for by a termination signal: set by the command line's handler, looked at by the import between
// and inside its steps.
#pragma once

namespace orvane::importer {

// Async-signal-safe, like everything here.
void requestStop() noexcept;
bool stopRequested() noexcept;

// True while the import in progress has changed nothing on disk (opening the image, listing its tree, recognising
// the disc): a stop may then end the process at once, however long the step in progress would take.
bool diskUntouched() noexcept;

// Marks an import's stretch before its first change on disk; over when `touchDisk` is called (before that change)
// or the object goes.
class UntouchedDisk {
public:
    UntouchedDisk() noexcept;
    ~UntouchedDisk();
    UntouchedDisk(const UntouchedDisk&) = delete;
    UntouchedDisk& operator=(const UntouchedDisk&) = delete;
    void touchDisk() noexcept;
};

}  // namespace orvane::importer
