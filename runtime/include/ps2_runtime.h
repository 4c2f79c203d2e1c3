// A test-only stand-in for the game runtime: the runtime object that records what emitted code asks of it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ps2_context.h"
#include "ps2_guest_memory.h"

// The runtime object the emitted code calls; every service records what it was asked so tests can check it.
class PS2Runtime : public ps2_test::PlainDeviceAccess {
public:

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

    // A jump out of a fast-mode function through a register: runs the function at ctx->pc, as the run loop would.
    void jumpToFunction(uint8_t* rdram, R5900Context* ctx) { lookupFunction(ctx->pc)(rdram, ctx, this); }

    // Returns true once the configured number of backward transfers has been spent (never, by default).
    bool shouldPreemptGuestExecution() {
        ++preemptionChecks;
        return preemptAfter >= 0 && preemptionChecks > preemptAfter;
    }

    void recordRoutineCall(const char* qualifiedName) { routineCalls.emplace_back(qualifiedName); }

    // A fast-mode function entered at an address where it has no entry.
    void noEntryAt(R5900Context* ctx, uint32_t) { missedEntries.push_back(ctx->pc); }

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
    std::vector<uint32_t> missedEntries;
    std::unordered_map<uint32_t, RecompiledFunction> functions;
    long preemptAfter = -1;
    long preemptionChecks = 0;
};
