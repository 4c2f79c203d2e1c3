// The runtime object for whole recompiled programs: Linux o32 system calls, registered functions and a run loop.
//
// The context, guest memory and emitted-code vocabulary come from the shared test headers. Their runtime object,
// which records services instead of performing them, is renamed and serves as the base: its memory accessors
// stay, and the services a whole program needs are replaced.
#pragma once

#define PS2Runtime Ps2RecordingRuntime
#include "../../../runtime/include/ps2_runtime.h"
#undef PS2Runtime

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class PS2Runtime;
using GuestFunction = void (*)(uint8_t* rdram, R5900Context* ctx, PS2Runtime* runtime);

namespace ps2_diff {

// The guest program ended through exit or exit_group.
struct ProgramExit {
    int status;
};

// The guest did something this runtime cannot carry out (a trap, a TLB operation, a jump to untranslated code).
struct GuestFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr uint32_t kStackTop = 0x01FF0000u;

}  // namespace ps2_diff

class PS2Runtime : public Ps2RecordingRuntime {
public:
    // Linux o32 calls: v0 holds the number, a0..a2 the arguments; v0 gets the result and a3 the error flag.
    void handleSyscall(uint8_t* rdram, R5900Context* ctx, uint32_t code);
    [[noreturn]] void SignalException(R5900Context* ctx, int code);
    [[noreturn]] void handleBreak(uint8_t* rdram, R5900Context* ctx);
    [[noreturn]] void handleTrap(uint8_t* rdram, R5900Context* ctx);
    [[noreturn]] void handleTLBR(uint8_t*, R5900Context* ctx) { unsupported(ctx, "TLBR"); }
    [[noreturn]] void handleTLBWI(uint8_t*, R5900Context* ctx) { unsupported(ctx, "TLBWI"); }
    [[noreturn]] void handleTLBWR(uint8_t*, R5900Context* ctx) { unsupported(ctx, "TLBWR"); }
    [[noreturn]] void handleTLBP(uint8_t*, R5900Context* ctx) { unsupported(ctx, "TLBP"); }
    [[noreturn]] void executeVU0Microprogram(uint8_t*, R5900Context* ctx, uint32_t) { unsupported(ctx, "VCALLMS"); }
    [[noreturn]] void vu0StartMicroProgram(uint8_t*, R5900Context* ctx, uint32_t) { unsupported(ctx, "VCALLMSR"); }
    // Reached by the shared headers' ps2_syscalls:: and ps2_stubs:: routines; a plain Linux program needs none.
    [[noreturn]] void recordRoutineCall(const char* qualifiedName);

    void gate3CheckpointV1(R5900Context*) {}
    void gate3BeginInstructionV1(R5900Context*) {}
    void gate3ChargeNamedHleV1(R5900Context*, const char*) {}
    bool shouldPreemptGuestExecution() { return false; }

    void registerFunction(uint32_t address, GuestFunction function);
    bool hasFunction(uint32_t address) const {
        const Slot* slot = slotOf(address);
        return slot != nullptr && slot->startsHere && address % 4 == 0;
    }
    // The function registered at the address, else the one containing it (its entry dispatch finds the label).
    GuestFunction lookupFunction(uint32_t address) const {
        const Slot* slot = slotOf(address);
        return slot != nullptr ? slot->function : noCodeAt(address);
    }

    // Sets the program break's first address (the page after the highest loaded byte).
    void setHeapStart(uint32_t address) { heapStart_ = programBreak_ = address; }
    // Runs from the entry until the program exits; returns its exit status. The stack starts as Linux leaves it
    // for a new o32 process: argc, the argv pointers, a null, an empty environment and an empty auxiliary vector.
    int run(uint8_t* rdram, R5900Context* ctx, uint32_t entry, const std::vector<std::string>& arguments);

private:
    // One slot per instruction word from the lowest function start to the highest: the function that holds it.
    struct Slot {
        GuestFunction function = nullptr;
        bool startsHere = false;
    };

    const Slot* slotOf(uint32_t address) const {
        if (address < firstStart_) {
            return nullptr;
        }
        const uint32_t index = (address - firstStart_) / 4;
        return &slots_[index < slots_.size() ? index : slots_.size() - 1];
    }
    [[noreturn]] static GuestFunction noCodeAt(uint32_t address);
    [[noreturn]] static void unsupported(const R5900Context* ctx, const char* what);
    static uint32_t pushStartupStack(uint8_t* rdram, const std::vector<std::string>& arguments);
    uint32_t setBreak(uint32_t requested);

    std::vector<Slot> slots_;
    uint32_t firstStart_ = UINT32_MAX;
    uint32_t heapStart_ = 0;
    uint32_t programBreak_ = 0;
};
