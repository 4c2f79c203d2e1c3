// A test-only stand-in for the game runtime: the guest CPU context, guest memory and the runtime object.
#pragma once

#include <smmintrin.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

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

    __m128 vu0_vf[32] = {};
    __m128 vu0_acc = {};
    float vu0_q = 0.0f;
    float vu0_i = 0.0f;
    __m128 vu0_r = {};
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

// VU micro and data memory (0x11000000..0x1100FFFF) lives beside main memory; everything else wraps into the
// 32 MiB of main memory behind rdram, which must be allocated with kAccessSlack spare bytes (see GuestMemory).
inline uint8_t* vuMemory() {
    alignas(16) static uint8_t memory[kVuMemorySize + kAccessSlack];
    return memory;
}

// Main memory as the emitted code's rdram parameter expects it.
struct GuestMemory {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kMainMemorySize + kAccessSlack);
    uint8_t* rdram() { return bytes.data(); }
};

// The VU window is one 64 KiB page, so one compare of the page number finds it, kept off the common path.
inline uint8_t* guestPointer(uint8_t* rdram, uint32_t address) {
    static_assert(kVuMemorySize == 0x10000u && (kVuMemoryBase & 0xFFFFu) == 0);
    if (__builtin_expect((address >> 16) == (kVuMemoryBase >> 16), 0)) {
        return vuMemory() + (address & 0xFFFFu);
    }
    return rdram + (address & (kMainMemorySize - 1u));
}

template <typename T>
T readGuest(uint8_t* rdram, uint32_t address) {
    T value;
    std::memcpy(&value, guestPointer(rdram, address), sizeof(T));
    return value;
}

template <typename T>
void writeGuest(uint8_t* rdram, uint32_t address, T value) {
    std::memcpy(guestPointer(rdram, address), &value, sizeof(T));
}

}  // namespace ps2_test

// The runtime object the emitted code calls; every service records what it was asked so tests can check it.
class PS2Runtime {
public:
    uint8_t Load8(uint8_t* rdram, R5900Context*, uint32_t a) { return ps2_test::readGuest<uint8_t>(rdram, a); }
    uint16_t Load16(uint8_t* rdram, R5900Context*, uint32_t a) { return ps2_test::readGuest<uint16_t>(rdram, a); }
    uint32_t Load32(uint8_t* rdram, R5900Context*, uint32_t a) { return ps2_test::readGuest<uint32_t>(rdram, a); }
    uint64_t Load64(uint8_t* rdram, R5900Context*, uint32_t a) { return ps2_test::readGuest<uint64_t>(rdram, a); }
    __m128i Load128(uint8_t* rdram, R5900Context*, uint32_t a) { return ps2_test::readGuest<__m128i>(rdram, a); }
    void Store8(uint8_t* rdram, R5900Context*, uint32_t a, uint8_t v) { ps2_test::writeGuest(rdram, a, v); }
    void Store16(uint8_t* rdram, R5900Context*, uint32_t a, uint16_t v) { ps2_test::writeGuest(rdram, a, v); }
    void Store32(uint8_t* rdram, R5900Context*, uint32_t a, uint32_t v) { ps2_test::writeGuest(rdram, a, v); }
    void Store64(uint8_t* rdram, R5900Context*, uint32_t a, uint64_t v) { ps2_test::writeGuest(rdram, a, v); }
    void Store128(uint8_t* rdram, R5900Context*, uint32_t a, __m128i v) { ps2_test::writeGuest(rdram, a, v); }

    void SignalException(R5900Context*, int code) { exceptions.push_back(code); }
    void handleSyscall(uint8_t*, R5900Context*, uint32_t code) { syscalls.push_back(code); }
    void handleBreak(uint8_t*, R5900Context*) { ++breaks; }
    void handleTrap(uint8_t*, R5900Context*) { ++traps; }
    void handleTLBR(uint8_t*, R5900Context*) { tlbOperations.push_back("TLBR"); }
    void handleTLBWI(uint8_t*, R5900Context*) { tlbOperations.push_back("TLBWI"); }
    void handleTLBWR(uint8_t*, R5900Context*) { tlbOperations.push_back("TLBWR"); }
    void handleTLBP(uint8_t*, R5900Context*) { tlbOperations.push_back("TLBP"); }
    void clearLLBit(R5900Context* ctx) { ctx->llbit = 0; }
    void executeVU0Microprogram(uint8_t*, R5900Context*, uint32_t byteAddress) {
        microprogramCalls.push_back(byteAddress);
    }
    void vu0StartMicroProgram(uint8_t*, R5900Context*, uint32_t byteAddress) {
        microprogramStarts.push_back(byteAddress);
    }

    void gate3CheckpointV1(R5900Context*) { ++checkpoints; }
    void gate3BeginInstructionV1(R5900Context*) { ++instructionsBegun; }
    void gate3ChargeNamedHleV1(R5900Context*, const char* name) { chargedRoutines.emplace_back(name); }

    void registerFunction(uint32_t address, RecompiledFunction function) { functions[address] = function; }
    bool hasFunction(uint32_t address) const { return functions.count(address) != 0; }
    // An unknown address yields a function that only notes the miss, as a runtime would fall back to its dispatcher.
    RecompiledFunction lookupFunction(uint32_t address) {
        auto found = functions.find(address);
        if (found != functions.end()) {
            return found->second;
        }
        missedLookups.push_back(address);
        return [](uint8_t*, R5900Context*, PS2Runtime*) {};
    }

    // Returns true once the configured number of backward transfers has been spent (never, by default).
    bool shouldPreemptGuestExecution() {
        ++preemptionChecks;
        return preemptAfter >= 0 && preemptionChecks > preemptAfter;
    }

    void recordRoutineCall(const char* qualifiedName) { routineCalls.emplace_back(qualifiedName); }

    std::vector<int> exceptions;
    std::vector<uint32_t> syscalls;
    int breaks = 0;
    int traps = 0;
    std::vector<std::string> tlbOperations;
    std::vector<uint32_t> microprogramCalls;
    std::vector<uint32_t> microprogramStarts;
    long checkpoints = 0;
    long instructionsBegun = 0;
    std::vector<std::string> chargedRoutines;
    std::vector<std::string> routineCalls;
    std::vector<uint32_t> missedLookups;
    std::unordered_map<uint32_t, RecompiledFunction> functions;
    long preemptAfter = -1;
    long preemptionChecks = 0;
};
