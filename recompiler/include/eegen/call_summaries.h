// What each function of a whole program may do with the general registers when it is called, worked out over all
// of them at once (calls, tail jumps and recursion included), for the fast mode's calls.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "eegen/code_generator.h"

namespace eegen {

// One step of a function's flow: an instruction, or the branch of a branch and its delay slot and the slot apart.
struct FlowStep {
    uint32_t reads = 0;   // what the step reads before it writes it
    uint32_t writes = 0;  // what it writes on every way through it
    bool calls = false;   // it ends in a call of or a jump to `callee`, before its successors
    bool runsUnknownCode = false;  // at its end code the translation does not know may read any register
    uint32_t callee = 0;
    uint32_t firstSuccessor = 0;   // into FunctionFlow::successors
    uint32_t successorCount = 0;
};

struct FunctionFlow {
    uint32_t start = 0;
    // What the function's own instructions may write, every register when it reaches code not known or a system
    // call; what its callees write comes on top.
    uint32_t writes = 0;
    std::vector<uint32_t> callees;  // the starts of the functions it calls or jumps to, once each
    std::vector<FlowStep> steps;    // the first is the function's start
    std::vector<uint32_t> successors;
};

// The summary of each function by start: the least fixed point of what the functions read before writing (through
// their callees) and may write. A callee without a flow of its own may do anything.
std::unordered_map<uint32_t, CallSummary> summarizeCalls(const std::vector<FunctionFlow>& flows);

}  // namespace eegen
