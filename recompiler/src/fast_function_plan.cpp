// Works out what the fast mode needs to know of a function before it writes a word of it: where the runtime enters,
// which labels branches reach and the locals that may be dirty there, and which table jumps dispatch by index.
#include "fast_function_plan.h"

#include <algorithm>

#include "branch_kinds.h"

namespace eegen {

FastPlan::FastPlan(const CodeGenerator& generator, const Function& function, const AnalysisResult& analysis,
                   const std::vector<Instruction>& instructions, LocalSet named,
                   const std::vector<uint32_t>& resumeEntries)
    : generator_(generator), function_(function), analysis_(analysis), named_(named), labels_(function),
      branchTargets_(function) {
    labels_.insert(analysis_.labels);
    for (const auto& [jump, targets] : analysis_.jumpTableTargets) {
        branchTargets_.insert(targets);
    }
    noteEntries(instructions, resumeEntries);
    for (const auto& [jump, table] : analysis_.tableJumps) {
        noteTableJump(jump, table);
    }
    for (const Instruction& b : instructions) {
        if (!b.hasDelaySlot || isRegisterJump(b)) {
            continue;
        }
        if (!isDirectJump(b)) {
            if (b.isBranch) {
                branchTargets_.insert(branchTarget(b));
            }
        } else if (jumpsToLabel(b)) {
            branchTargets_.insert(jumpTarget(b));
        }
    }
    noteDirtyAtBranchTargets(instructions);
}

LocalSet FastPlan::storedBefore(const Instruction& b) const {
    LocalSet every{CallSummary::kEveryRegister, ~0u, 1u};
    if (isDirectCall(b)) {
        every.gpr = generator_.callSummary(function_, jumpTarget(b)).touched();
    }
    return every;
}

bool FastPlan::jumpsToLabel(const Instruction& b) const {
    const uint32_t target = jumpTarget(b);
    return labels_.contains(target) && !(isDirectCall(b) && target == function_.start);
}

// Besides the start, the runtime enters a function after each of its calls (a callee that returned through the
// runtime comes back there), at the entries the program's translation asked for, and at every label when an
// indirect jump stayed unresolved (its target may be any of them). A runtime that preempts also resumes at the
// targets of the backward transfers it left from. Other labels are reached from inside the function only, so
// the compiler sees every way into them.
void FastPlan::noteEntries(const std::vector<Instruction>& instructions, const std::vector<uint32_t>& resumeEntries) {
    std::vector<uint32_t> entries(resumeEntries);
    entries.insert(entries.end(), analysis_.fallbackEntries.begin(), analysis_.fallbackEntries.end());
    for (std::size_t j = 0; j + 2 < instructions.size(); ++j) {
        const Instruction& call = instructions[j];
        const bool links = isDirectCall(call) || isJalr(call) || isLinkingBranch(call);
        if (links && instructions[j + 2].address == call.address + 8) {
            entries.push_back(call.address + 8);
        }
    }
    labels_.insert(entries);
    entries_ = sortedAfterStart(std::move(entries));
    std::vector<uint32_t> preempted;
    for (const Instruction& b : instructions) {
        const auto target = directTarget(b);
        if (target && !isDirectCall(b) && *target <= b.address && labels_.contains(*target) &&
            !std::binary_search(entries_.begin(), entries_.end(), *target)) {
            preempted.push_back(*target);
        }
    }
    preemptionEntries_ = sortedAfterStart(std::move(preempted));
}

// The locals that may be dirty where branches arrive, for each label they reach: the union over every way in (the
// branches, the code before the label, the runtime's entries with none dirty), worked out before writing because
// a loop's way back comes after its label. Each set may hold more than the text will: calls and system calls are
// the only stores counted, a call's as its callee needs them.
void FastPlan::noteDirtyAtBranchTargets(const std::vector<Instruction>& instructions) {
    for (bool grew = true; grew;) {
        grew = false;
        const auto reach = [&](uint32_t target, LocalSet dirty) {
            if (!branchTargets_.contains(target)) {
                return;
            }
            LocalSet& at = dirtyAtBranchTargets_[target];
            grew = grew || (at | dirty) != at;
            at |= dirty;
        };
        LocalSet dirty;
        for (std::size_t j = 0; j < instructions.size(); ++j) {
            const Instruction& i = instructions[j];
            reach(i.address, dirty);
            dirty = branchTargets_.contains(i.address) ? dirtyAt(i.address) : dirty;
            if (!i.hasDelaySlot || j + 1 >= instructions.size()) {
                const LocalUse use = localUse(i);
                dirty = runtimeWritesAny(i) ? LocalSet{} : (dirty | (use.written & named_)).without(use.contextWrites);
                continue;
            }
            const Instruction& slot = instructions[++j];
            const LocalSet slotWritten = localUse(slot).written & named_;
            const LocalSet through = dirty | (localUse(i).written & named_) | slotWritten;
            dirty = fallThroughDirty(i, through, reach);
            if (branchTargets_.contains(slot.address)) {  // entered alone, then on past the branch
                dirty |= dirtyAt(slot.address) | slotWritten;
            }
        }
    }
}

// Hands `reach` the dirty locals a transfer takes to each label it reaches; returns those after it.
template <typename Reach>
LocalSet FastPlan::fallThroughDirty(const Instruction& b, LocalSet through, const Reach& reach) const {
    if (isRegisterJump(b)) {
        if (const auto table = analysis_.jumpTableTargets.find(b.address);
            isIndirectJump(b) && table != analysis_.jumpTableTargets.end()) {
            for (uint32_t target : table->second) {
                reach(target, through);
            }
        }
        return isJalr(b) ? through : LocalSet{};
    }
    if (isDirectJump(b)) {
        if (jumpsToLabel(b)) {
            reach(jumpTarget(b), through);
            return isDirectCall(b) ? through : LocalSet{};
        }
        return isDirectCall(b) ? through.without(storedBefore(b)) : LocalSet{};  // what a call did not store
    }
    if (b.isBranch && labels_.contains(branchTarget(b))) {
        reach(branchTarget(b), through);
    }
    return b.isBranch && isAlwaysTaken(b) ? LocalSet{} : through;
}

LocalSet FastPlan::dirtyAt(uint32_t label) const {
    const auto at = dirtyAtBranchTargets_.find(label);
    return at == dirtyAtBranchTargets_.end() ? LocalSet{} : at->second;
}

std::vector<uint32_t> FastPlan::sortedAfterStart(std::vector<uint32_t> addresses) const {
    std::erase(addresses, function_.start);
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    return addresses;
}

// A table jump goes straight from the index to its label when nothing can enter its code between the SLL and
// the JR: the values noted along the way are then the ones the jump's load used.
void FastPlan::noteTableJump(uint32_t jump, const TableJump& table) {
    for (uint32_t address = table.shiftAddress + 4; address <= jump; address += 4) {
        if (labels_.contains(address)) {
            return;
        }
    }
    tableJumps_.emplace(jump, &table);
    tableCaptures_.emplace(table.shiftAddress, TableCapture{"tableIndex", table.indexRegister});
    tableCaptures_.emplace(table.addAddress, TableCapture{"tableBase", table.baseRegister});
}

}  // namespace eegen
