// The runtime object for whole recompiled programs: Linux o32 system calls, registered functions and a run loop.
//
// Every emitted file includes this header, so it names nothing from the standard library beyond fixed-width
// integers: what the emitted code calls on the hot path is inline here, the rest lives in guest_runtime.cpp.
#pragma once

// Guest memory is a window over the whole guest address space where the system can map one memory object many times.
#if defined(__linux__) && !defined(PS2_FLAT_GUEST_MEMORY)
#define PS2_FLAT_GUEST_MEMORY 1
#endif

// One guest thread runs to its end, so the fast mode's code needs no preemption checks.
#define PS2_RUNTIME_NEVER_PREEMPTS 1

#include <cstdint>

#include "../../include/ps2_context.h"

using GuestFunction = RecompiledFunction;

// How a program starts: its entry, where its program headers were loaded, its command line and its environment.
struct ProgramStart {
    uint32_t entry = 0;
    uint32_t programHeaders = 0;  // guest address, 0 when no loaded segment holds them
    uint32_t programHeaderSize = 0;
    uint32_t programHeaderCount = 0;
    int argumentCount = 0;
    const char* const* arguments = nullptr;
    const char* const* environment = nullptr;  // ends with a null pointer; null for none
};

class PS2Runtime : public ps2_test::PlainDeviceAccess {
public:
    // The main memory's size: the stack starts 64 KiB below its end, the break may grow up to 1 MiB below that.
    explicit PS2Runtime(uint32_t memorySize = ps2_test::kMainMemorySize);
    ~PS2Runtime();
    PS2Runtime(const PS2Runtime&) = delete;
    PS2Runtime& operator=(const PS2Runtime&) = delete;

    // Linux o32 calls: v0 holds the number, a0..a3 and the stack the arguments; v0 gets the result and a3 the error
    // flag. A call this runtime does not carry out ends the run with a fault naming it and its address.
    void handleSyscall(uint8_t* rdram, R5900Context* ctx, uint32_t code);
    // What a plain Linux program cannot do here ends the run with a fault naming the guest address.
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
    // A function entered at an address inside it where it has no entry: a jump the translation did not foresee.
    [[noreturn]] void noEntryAt(R5900Context* ctx, uint32_t function);
    void clearLLBit(R5900Context* ctx) { ctx->llbit = 0; }

    void gate3CheckpointV1(R5900Context*) {}
    void gate3BeginInstructionV1(R5900Context*) {}
    void gate3ChargeNamedHleV1(R5900Context*, const char*) {}
    bool shouldPreemptGuestExecution() { return false; }

    // Notes a function; the index lookups use is built once, when run() starts.
    void registerFunction(uint32_t address, GuestFunction function);
    bool hasFunction(uint32_t address) const {
        const Start* start = containing(address);
        return start != nullptr && start->address == address;
    }
    // The function registered at the address, else the one containing it (its entry dispatch finds the label).
    GuestFunction lookupFunction(uint32_t address) const {
        const Start* start = containing(address);
        return start != nullptr ? start->function : noCodeAt(address);
    }

    // A jump through a register out of a function, which compilers make of `return f(...)` through a pointer: runs
    // the function that holds ctx->pc from here, as the run loop would, so that the callers on the host's stack go
    // on where it returns to instead of each leaving for the run loop. Such jumps take no guest stack, so a chain of
    // them may never end: past a depth of open ones the jump leaves for the run loop, which the callers return to.
    void jumpToFunction(uint8_t* rdram, R5900Context* ctx) {
        if (openJumps_ == kOpenJumpLimit) {
            return;
        }
        ++openJumps_;
        lookupFunction(ctx->pc)(rdram, ctx, this);
        --openJumps_;
    }

    // Sets the program break's first address (the page after the highest loaded byte).
    void setHeapStart(uint32_t address) { heapStart_ = programBreak_ = address; }
    // Runs from the entry until the program exits; returns its exit status. The stack starts as Linux leaves it
    // for a new o32 process: argc, the argv pointers, a null, the environment's pointers, a null and the auxiliary
    // vector, with the strings above them.
    int run(uint8_t* rdram, R5900Context* ctx, const ProgramStart& start);

private:
    // The functions by ascending start. The code from a start up to the next start belongs to that function; code
    // past the highest start belongs to the last function.
    struct Start {
        uint32_t address;
        GuestFunction function;
    };
    // The registrations and the index's storage, which only guest_runtime.cpp needs to see.
    struct FunctionTable;
    // The index has one entry per block of guest code from the lowest start: the last start at or before the block.
    static constexpr uint32_t kBlockShift = 8;
    // Open jumps out of functions, each a few host frames: a small part of the host stack at most.
    static constexpr uint32_t kOpenJumpLimit = 4096;

    // The function whose code holds the address: the block's entry, then the few starts inside the block.
    const Start* containing(uint32_t address) const {
        if (address < firstStart_) {
            return nullptr;
        }
        const uint32_t block = (address - firstStart_) >> kBlockShift;
        uint32_t index = blocks_[block < blockCount_ ? block : blockCount_ - 1];
        while (index + 1 < startCount_ && starts_[index + 1].address <= address) {
            ++index;
        }
        return &starts_[index];
    }
    void buildIndex();
    [[noreturn]] static GuestFunction noCodeAt(uint32_t address);
    [[noreturn]] static void unsupported(const R5900Context* ctx, const char* what);
    uint32_t pushStartupStack(uint8_t* rdram, const ProgramStart& start) const;
    uint32_t setBreak(uint32_t requested);

    FunctionTable* functions_;
    const Start* starts_ = nullptr;
    uint32_t startCount_ = 0;
    const uint32_t* blocks_ = nullptr;
    uint32_t blockCount_ = 0;
    uint32_t firstStart_ = UINT32_MAX;
    uint32_t openJumps_ = 0;
    uint32_t stackTop_;
    uint32_t heapStart_ = 0;
    uint32_t programBreak_ = 0;
};
