// Guest memory for the test runtimes: what the rdram parameter of emitted code points at. Zero at first; the system
// supplies its pages on first touch, so an unused part costs nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "ps2_context.h"

#if PS2_FLAT_GUEST_MEMORY
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#endif

namespace ps2_test {

class GuestMemory {
public:
    // Main memory of the R5900's 32 MiB, or more for a Linux program that needs it (whole MiB, at most 2 GiB; where
    // memory is masked rather than mapped, only 32 MiB). Above the VU memory's address there is no VU memory.
    explicit GuestMemory(uint32_t mainMemorySize = kMainMemorySize);
    ~GuestMemory();
    GuestMemory(const GuestMemory&) = delete;
    GuestMemory& operator=(const GuestMemory&) = delete;

    uint8_t* rdram() const { return base_; }

private:
    uint8_t* base_ = nullptr;
};

#if PS2_FLAT_GUEST_MEMORY

namespace guest_memory_detail {

// The whole 32-bit guest address space and one page more, so that an access of up to 16 bytes at the last guest
// address stays inside: that page shows the start of main memory, as the next mirror would.
inline constexpr size_t kWindowSize = (size_t{1} << 32) + 4096;

[[noreturn]] inline void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

inline void mapAt(uint8_t* address, size_t length, int flags, int descriptor) {
    if (mmap(address, length, PROT_READ | PROT_WRITE, flags | MAP_FIXED, descriptor, 0) == MAP_FAILED) {
        fail("mapping guest memory");
    }
}

// Closes the descriptor however the mapping ends; the mappings keep main memory alive.
struct Descriptor {
    int value;
    ~Descriptor() { close(value); }
};

}  // namespace guest_memory_detail

// One shared memory object of main memory's size mapped at every multiple of that size in a reserved window, then the
// VU memory's own pages over its place, so guestPointer() is a plain addition.
inline GuestMemory::GuestMemory(uint32_t mainMemorySize) {
    using namespace guest_memory_detail;
    if (mainMemorySize < kMainMemorySize || mainMemorySize % (1u << 20) != 0 || mainMemorySize > (1u << 31)) {
        throw std::invalid_argument("guest main memory is whole MiB from 32 MiB to 2 GiB");
    }
    const Descriptor mainMemory{memfd_create("ps2-main-memory", MFD_CLOEXEC)};
    if (mainMemory.value < 0 || ftruncate(mainMemory.value, mainMemorySize) != 0) {
        fail("creating guest memory");
    }
    void* window = mmap(nullptr, kWindowSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (window == MAP_FAILED) {
        // The emitted code adds guest addresses to the base unmasked, so there is no smaller layout to fall back to.
        fail("cannot reserve the 4 GiB of address space that guest memory takes (a virtual memory limit, ulimit -v, "
             "must leave more than that)");
    }
    base_ = static_cast<uint8_t*>(window);
    try {
        for (size_t offset = 0; offset < kWindowSize; offset += mainMemorySize) {
            const size_t length = offset + mainMemorySize <= kWindowSize ? mainMemorySize : kWindowSize - offset;
            mapAt(base_ + offset, length, MAP_SHARED, mainMemory.value);
        }
        if (mainMemorySize <= kVuMemoryBase) {
            mapAt(base_ + kVuMemoryBase, kVuMemorySize, MAP_PRIVATE | MAP_ANONYMOUS, -1);
        }
    } catch (...) {
        munmap(base_, kWindowSize);
        throw;
    }
}

inline GuestMemory::~GuestMemory() { munmap(base_, guest_memory_detail::kWindowSize); }

#else

inline GuestMemory::GuestMemory(uint32_t mainMemorySize)
    : base_(static_cast<uint8_t*>(std::calloc(kMainMemorySize + kAccessSlack, 1))) {
    if (mainMemorySize != kMainMemorySize) {
        std::free(base_);
        throw std::invalid_argument("guest main memory is 32 MiB where it is masked");
    }
    if (base_ == nullptr) {
        throw std::bad_alloc();
    }
}

inline GuestMemory::~GuestMemory() { std::free(base_); }

#endif

}  // namespace ps2_test
