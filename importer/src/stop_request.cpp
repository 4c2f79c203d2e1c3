// The stop request and the untouched stretch of an import, in lock-free atomics a signal handler may use.
#include "stop_request.h"

#include <atomic>

namespace orvane::importer {
namespace {

std::atomic<bool> stopFlag{false};
std::atomic<bool> untouchedFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void requestStop() noexcept { stopFlag.store(true); }
bool stopRequested() noexcept { return stopFlag.load(); }
bool diskUntouched() noexcept { return untouchedFlag.load(); }

UntouchedDisk::UntouchedDisk() noexcept { untouchedFlag.store(true); }
UntouchedDisk::~UntouchedDisk() { touchDisk(); }
void UntouchedDisk::touchDisk() noexcept { untouchedFlag.store(false); }

}  // namespace orvane::importer
