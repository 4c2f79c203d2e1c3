// The guest CPU context and guest memory as emitted code sees them: kept free of the standard library's
// containers and strings, because every emitted file includes it.
#pragma once

#include <cstdint>
#include <cstring>

// 128-bit values as the compiler's own vector types: the very types <xmmintrin.h> and <emmintrin.h> name __m128 and
// __m128i, spelled here so that a file using no intrinsic (the registration) need not parse those headers.
typedef float ps2_m128 __attribute__((vector_size(16), may_alias));
typedef long long ps2_m128i __attribute__((vector_size(16), may_alias));

// For the helpers every guest access and register use goes through. Emitted functions are large, so the compiler's
// inlining limits would otherwise leave many of these as calls, and the calls, not the accesses, cost the time.
#define PS2_ALWAYS_INLINE inline __attribute__((always_inline))

struct R5900Context;
class PS2Runtime;

using RecompiledFunction = void (*)(uint8_t* rdram, R5900Context* ctx, PS2Runtime* runtime);

// The R5900 state the emitted code names. General registers are 128 bits: gpr[n][0] holds bits 63..0.
struct R5900Context {
    alignas(16) uint64_t gpr[32][2] = {};

    uint32_t pc = 0;
    bool in_delay_slot = false;
    uint32_t branch_pc = 0;
    uint32_t sa = 0;

    uint64_t hi = 0;
    uint64_t lo = 0;
    uint64_t hi1 = 0;
    uint64_t lo1 = 0;

    uint32_t llbit = 0;
    uint32_t lladdr = 0;

    float f[32] = {};
    uint32_t fcr31 = 0;

    uint32_t cop0_index = 0, cop0_random = 47, cop0_entrylo0 = 0, cop0_entrylo1 = 0, cop0_context = 0,
             cop0_pagemask = 0, cop0_wired = 0, cop0_badvaddr = 0, cop0_count = 0, cop0_entryhi = 0,
             cop0_compare = 0, cop0_status = 0, cop0_cause = 0, cop0_epc = 0, cop0_prid = 0x2E20,
             cop0_config = 0, cop0_badpaddr = 0, cop0_debug = 0, cop0_perf = 0, cop0_taglo = 0, cop0_taghi = 0,
             cop0_errorepc = 0;

    ps2_m128 vu0_vf[32] = {};
    ps2_m128 vu0_acc = {};
    float vu0_q = 0.0f;
    float vu0_i = 0.0f;
    ps2_m128 vu0_r = {};
    uint16_t vi[16] = {};
    uint32_t vu0_status = 0, vu0_mac_flags = 0, vu0_clip_flags = 0, vu0_tpc = 0, vu0_cmsar0 = 0, vu0_fbrst = 0,
             vu0_vpu_stat = 0, vu0_cmsar1 = 0;
};

namespace ps2_test {

inline constexpr uint32_t kMainMemorySize = 32u * 1024u * 1024u;
inline constexpr uint32_t kVuMemoryBase = 0x11000000u;
inline constexpr uint32_t kVuMemorySize = 0x10000u;
// Bytes past the end of each memory, so that an access of up to 16 bytes at its last address stays inside.
inline constexpr uint32_t kAccessSlack = 16u;

#if PS2_FLAT_GUEST_MEMORY

// rdram is the base of a window over the whole 32-bit guest address space (see GuestMemory): main memory repeats
// at every 32 MiB and the VU memory sits at its address, so an address needs neither a mask nor a test.
PS2_ALWAYS_INLINE uint8_t* guestPointer(uint8_t* rdram, uint32_t address) { return rdram + address; }

#else

// VU micro and data memory (0x11000000..0x1100FFFF) lives beside main memory; everything else wraps into the
// 32 MiB of main memory behind rdram, which must be allocated with kAccessSlack spare bytes (see GuestMemory).
inline uint8_t* vuMemory() {
    alignas(16) static uint8_t memory[kVuMemorySize + kAccessSlack];
    return memory;
}

// The VU window is one 64 KiB page, so one compare of the page number finds it, kept off the common path.
PS2_ALWAYS_INLINE uint8_t* guestPointer(uint8_t* rdram, uint32_t address) {
    static_assert(kVuMemorySize == 0x10000u && (kVuMemoryBase & 0xFFFFu) == 0);
    if (__builtin_expect((address >> 16) == (kVuMemoryBase >> 16), 0)) {
        return vuMemory() + (address & 0xFFFFu);
    }
    return rdram + (address & (kMainMemorySize - 1u));
}

#endif

template <typename T>
PS2_ALWAYS_INLINE T readGuest(uint8_t* rdram, uint32_t address) {
    T value;
    std::memcpy(&value, guestPointer(rdram, address), sizeof(T));
    return value;
}

template <typename T>
PS2_ALWAYS_INLINE void writeGuest(uint8_t* rdram, uint32_t address, T value) {
    std::memcpy(guestPointer(rdram, address), &value, sizeof(T));
}

// The device-register accesses emitted code makes through the runtime object, as plain memory: the test runtimes
// model no devices.
struct PlainDeviceAccess {
    uint8_t Load8(uint8_t* rdram, R5900Context*, uint32_t a) { return readGuest<uint8_t>(rdram, a); }
    uint16_t Load16(uint8_t* rdram, R5900Context*, uint32_t a) { return readGuest<uint16_t>(rdram, a); }
    uint32_t Load32(uint8_t* rdram, R5900Context*, uint32_t a) { return readGuest<uint32_t>(rdram, a); }
    uint64_t Load64(uint8_t* rdram, R5900Context*, uint32_t a) { return readGuest<uint64_t>(rdram, a); }
    ps2_m128i Load128(uint8_t* rdram, R5900Context*, uint32_t a) { return readGuest<ps2_m128i>(rdram, a); }
    void Store8(uint8_t* rdram, R5900Context*, uint32_t a, uint8_t v) { writeGuest(rdram, a, v); }
    void Store16(uint8_t* rdram, R5900Context*, uint32_t a, uint16_t v) { writeGuest(rdram, a, v); }
    void Store32(uint8_t* rdram, R5900Context*, uint32_t a, uint32_t v) { writeGuest(rdram, a, v); }
    void Store64(uint8_t* rdram, R5900Context*, uint32_t a, uint64_t v) { writeGuest(rdram, a, v); }
    void Store128(uint8_t* rdram, R5900Context*, uint32_t a, ps2_m128i v) { writeGuest(rdram, a, v); }
};

}  // namespace ps2_test
