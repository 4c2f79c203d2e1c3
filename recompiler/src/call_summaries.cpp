// What the functions of a whole program may do with the general registers when called: each function's flow, the
// way the fast mode emits it, then a fixed point over all of them.
//
// A function reads a register before writing it when some way from its start reaches a read of the value it
// started with: by one of its instructions, by a function it calls or jumps to, or by the runtime, which may look at
// the whole context at any service (a fault, a trap, a system call) and where code the translation does not know
// runs (a call through a register, a jump it could not follow). The ways that leave for the runtime in the middle of
// a function need nothing: the caller stores what it kept in locals before it returns as well.
#include "eegen/call_summaries.h"

#include <algorithm>
#include <optional>

#include "branch_kinds.h"
#include "fast_function_plan.h"
#include "instruction_fields.h"

namespace eegen {

namespace {

constexpr uint32_t kEveryRegister = CallSummary::kEveryRegister;

// Builds one function's steps: a step per word at twice the word's index, and after a branch's step the delay slot as
// run with the branch, so that a pass backwards over the steps sees a slot's successors before it, and the slot
// before its branch.
class FlowBuilder {
public:
    FlowBuilder(const CodeGenerator& generator, const Function& function, const std::vector<Instruction>& instructions,
                const AnalysisResult& analysis, const FastPlan& plan)
        : generator_(generator), function_(function), instructions_(instructions), analysis_(analysis), plan_(plan) {
        flow_.start = function.start;
        flow_.steps.resize(instructions.size() * 2);
    }

    FunctionFlow build() {
        for (std::size_t k = 0; k < instructions_.size(); ++k) {
            FlowStep& step = flow_.steps[2 * k];
            flow_.writes |= setOperands(step, instructions_[k]) ? kEveryRegister : step.writes;
        }
        for (std::size_t k = 0; k < instructions_.size(); ++k) {
            const Instruction& i = instructions_[k];
            if (i.hasDelaySlot && k + 1 < instructions_.size()) {
                addPair(k, i, instructions_[k + 1]);
                ++k;
            } else {
                addSuccessor(flow_.steps[2 * k], i.address + 4);
            }
        }
        std::sort(flow_.callees.begin(), flow_.callees.end());
        flow_.callees.erase(std::unique(flow_.callees.begin(), flow_.callees.end()), flow_.callees.end());
        return std::move(flow_);
    }

private:
    std::optional<uint32_t> indexOf(uint32_t address) const {
        if (address < function_.start || address % 4 != 0) {
            return std::nullopt;
        }
        const std::size_t index = (address - function_.start) / 4;
        if (index >= instructions_.size()) {
            return std::nullopt;
        }
        return static_cast<uint32_t>(2 * index);
    }

    // What an instruction reads and writes; a service of the runtime reads every register. Returns whether the
    // service may write any register.
    bool setOperands(FlowStep& step, const Instruction& i) const {
        const orvane::mips::Facts& facts = factsOf(i);
        step.reads = generator_.runtimeUse(i) != RuntimeUse::none ? kEveryRegister
                                                                   : orvane::mips::registersOf(i.raw, facts.gpr.read);
        const bool writesAny = facts.hasNeed(orvane::mips::kRuntimeWritesAny);
        step.writes = writesAny ? 0u : writtenOrLinked(i);
        return writesAny;
    }

    // A step's successors must be added one step at a time, right after each other.
    void addSuccessor(FlowStep& step, uint32_t address) {
        if (const auto index = indexOf(address)) {
            if (step.successorCount == 0) {
                step.firstSuccessor = static_cast<uint32_t>(flow_.successors.size());
            }
            flow_.successors.push_back(*index);
            ++step.successorCount;
        }
    }

    // A label of the function; anything else leaves for the runtime, which needs nothing of the caller's locals.
    void addLabel(FlowStep& step, uint32_t target) {
        if (plan_.labels().contains(target)) {
            addSuccessor(step, target);
        }
    }

    // The branch's step reads the condition and links; the slot apart is the step at its own address (entered
    // alone, it runs on past the branch); the slot as run with the branch is a step of its own that ends in the
    // transfer.
    void addPair(std::size_t k, const Instruction& b, const Instruction& slot) {
        const uint32_t after = slot.address + 4;
        FlowStep& alone = flow_.steps[2 * (k + 1)];
        addSuccessor(alone, after);

        const auto runIndex = static_cast<uint32_t>(2 * k + 1);
        FlowStep& run = flow_.steps[runIndex];
        run.reads = alone.reads;
        run.writes = alone.writes;
        addTransfer(run, b, after);

        FlowStep& branch = flow_.steps[2 * k];
        branch.firstSuccessor = static_cast<uint32_t>(flow_.successors.size());
        flow_.successors.push_back(runIndex);
        branch.successorCount = 1;
        if (b.isBranch && isLikelyBranch(b) && !isAlwaysTaken(b)) {
            addSuccessor(branch, after);  // not taken, without the slot
        }
    }

    void addTransfer(FlowStep& step, const Instruction& b, uint32_t after) {
        if (isRegisterJump(b)) {
            addRegisterJump(step, b);
        } else if (isDirectJump(b)) {
            addDirectJump(step, b, after);
        } else if (b.isBranch) {
            if (!isAlwaysTaken(b) && !isLikelyBranch(b)) {
                addSuccessor(step, after);
            }
            addLabel(step, branchTarget(b));
        } else {
            addSuccessor(step, after);
        }
    }

    // A return leaves for the caller. Any other jump through a register goes to the labels of its table, if any, and
    // else to whatever code its address holds, which the runtime runs before the function returns.
    void addRegisterJump(FlowStep& step, const Instruction& b) {
        if (!isIndirectJump(b)) {
            return;
        }
        if (const auto table = analysis_.jumpTableTargets.find(b.address); table != analysis_.jumpTableTargets.end()) {
            for (uint32_t target : table->second) {
                addLabel(step, target);
            }
        }
        unknownCode(step);
    }

    void addDirectJump(FlowStep& step, const Instruction& b, uint32_t after) {
        const uint32_t target = jumpTarget(b);
        if (plan_.jumpsToLabel(b)) {
            addSuccessor(step, target);
        } else if (generator_.callsEmittedFunction(function_, target)) {
            step.calls = true;
            step.callee = target;
            flow_.callees.push_back(target);
        } else {
            unknownCode(step);  // the runtime's lookup of the address, or one of its routines
            return;
        }
        if (isDirectCall(b)) {
            addSuccessor(step, after);
        }
    }

    void unknownCode(FlowStep& step) {
        step.runsUnknownCode = true;
        flow_.writes = kEveryRegister;
    }

    const CodeGenerator& generator_;
    const Function& function_;
    const std::vector<Instruction>& instructions_;
    const AnalysisResult& analysis_;
    const FastPlan& plan_;
    FunctionFlow flow_;
};

class Solver {
public:
    explicit Solver(const std::vector<FunctionFlow>& flows) : flows_(flows) {
        for (std::size_t f = 0; f < flows.size(); ++f) {
            indexByStart_.emplace(flows[f].start, f);
        }
        summaries_.resize(flows.size(), CallSummary{0, 0});
    }

    std::unordered_map<uint32_t, CallSummary> solve() {
        solveWrites();
        solveReads();
        std::unordered_map<uint32_t, CallSummary> summaries;
        for (std::size_t f = 0; f < flows_.size(); ++f) {
            summaries.emplace(flows_[f].start, summaries_[f]);
        }
        return summaries;
    }

private:
    // What the callee may do; every register for a function without a flow.
    CallSummary calleeSummary(uint32_t start) const {
        const auto found = indexByStart_.find(start);
        return found == indexByStart_.end() ? CallSummary{} : summaries_[found->second];
    }

    // The writes of each function and of all it reaches.
    void solveWrites() {
        for (std::size_t f = 0; f < flows_.size(); ++f) {
            summaries_[f].writes = flows_[f].writes;
        }
        for (bool grew = true; grew;) {
            grew = false;
            for (std::size_t f = 0; f < flows_.size(); ++f) {
                uint32_t writes = summaries_[f].writes;
                for (uint32_t callee : flows_[f].callees) {
                    writes |= calleeSummary(callee).writes;
                }
                grew = grew || writes != summaries_[f].writes;
                summaries_[f].writes = writes;
            }
        }
    }

    // Starting from nothing read, a function is worked out again whenever one it calls reads more.
    void solveReads() {
        std::vector<std::vector<std::size_t>> callers(flows_.size());
        for (std::size_t f = 0; f < flows_.size(); ++f) {
            for (uint32_t callee : flows_[f].callees) {
                if (const auto found = indexByStart_.find(callee); found != indexByStart_.end()) {
                    callers[found->second].push_back(f);
                }
            }
        }
        std::vector<std::size_t> pending = calleesFirst();
        std::reverse(pending.begin(), pending.end());
        std::vector<bool> queued(flows_.size(), true);
        std::vector<uint32_t> live;
        while (!pending.empty()) {
            const std::size_t f = pending.back();
            pending.pop_back();
            queued[f] = false;
            const uint32_t reads = readsBeforeWriting(flows_[f], live);
            if (reads == summaries_[f].reads) {
                continue;
            }
            summaries_[f].reads = reads;
            for (std::size_t caller : callers[f]) {
                if (!queued[caller]) {
                    queued[caller] = true;
                    pending.push_back(caller);
                }
            }
        }
    }

    // Every function after the ones it calls, but where they call each other: most are then worked out once.
    std::vector<std::size_t> calleesFirst() const {
        std::vector<std::size_t> order;
        order.reserve(flows_.size());
        std::vector<bool> seen(flows_.size(), false);
        std::vector<std::pair<std::size_t, std::size_t>> path;  // function, callees visited
        for (std::size_t root = 0; root < flows_.size(); ++root) {
            if (seen[root]) {
                continue;
            }
            seen[root] = true;
            path.emplace_back(root, 0);
            while (!path.empty()) {
                auto& [f, next] = path.back();
                if (next == flows_[f].callees.size()) {
                    order.push_back(f);
                    path.pop_back();
                    continue;
                }
                const auto callee = indexByStart_.find(flows_[f].callees[next++]);
                if (callee != indexByStart_.end() && !seen[callee->second]) {
                    seen[callee->second] = true;
                    path.emplace_back(callee->second, 0);
                }
            }
        }
        return order;
    }

    // The registers live at the function's start, backwards over its steps until nothing changes.
    uint32_t readsBeforeWriting(const FunctionFlow& flow, std::vector<uint32_t>& live) const {
        if (flow.steps.empty()) {
            return 0;
        }
        live.assign(flow.steps.size(), 0);
        for (bool grew = true; grew;) {
            grew = false;
            for (std::size_t s = flow.steps.size(); s-- > 0;) {
                const FlowStep& step = flow.steps[s];
                uint32_t out = step.runsUnknownCode ? kEveryRegister : 0u;
                if (step.calls) {
                    out |= calleeSummary(step.callee).reads;
                }
                for (uint32_t k = 0; k < step.successorCount; ++k) {
                    out |= live[flow.successors[step.firstSuccessor + k]];
                }
                const uint32_t in = (step.reads | (out & ~step.writes)) & kEveryRegister;
                grew = grew || in != live[s];
                live[s] = in;
            }
        }
        return live.front();
    }

    const std::vector<FunctionFlow>& flows_;
    std::unordered_map<uint32_t, std::size_t> indexByStart_;
    std::vector<CallSummary> summaries_;
};

}  // namespace

FunctionFlow CodeGenerator::describeFlow(const Function& function, const std::vector<Instruction>& instructions) const {
    const AnalysisResult analysis = analyseForEmission(function, instructions);
    const auto resume = resumeEntryTargets.find(function.start);
    const FastPlan plan(*this, function, analysis, instructions, LocalSet{},
                        resume == resumeEntryTargets.end() ? std::vector<uint32_t>{} : resume->second);
    return FlowBuilder(*this, function, instructions, analysis, plan).build();
}

void CodeGenerator::setCallSummaries(std::unordered_map<uint32_t, CallSummary> summaries) {
    callSummaries = std::move(summaries);
}

bool CodeGenerator::callsEmittedFunction(const Function& caller, uint32_t target) const {
    return target == caller.start || !getFunctionName(target).empty();
}

CallSummary CodeGenerator::callSummary(const Function& caller, uint32_t target) const {
    const auto found = callSummaries.find(target);
    return found != callSummaries.end() && callsEmittedFunction(caller, target) ? found->second : CallSummary{};
}

std::unordered_map<uint32_t, CallSummary> summarizeCalls(const std::vector<FunctionFlow>& flows) {
    return Solver(flows).solve();
}

}  // namespace eegen
