// What the fast mode knows of a function before it writes a word of it: where the runtime enters, which labels
// branches reach and the locals that may be dirty there, and which table jumps dispatch by index.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "address_set.h"
#include "eegen/code_generator.h"
#include "instruction_fields.h"
#include "local_registers.h"

namespace eegen {

// A register a table jump needs, noted in a local before the instruction at its address changes it.
struct TableCapture {
    std::string_view local;
    uint32_t reg;
};

class FastPlan {
public:
    // `named`: the registers the function keeps in locals. `resumeEntries`: the entries the program's translation
    // asked for. The generator tells what calls do with the general registers.
    FastPlan(const CodeGenerator& generator, const Function& function, const AnalysisResult& analysis,
             const std::vector<Instruction>& instructions, LocalSet named, const std::vector<uint32_t>& resumeEntries);

    // The analysis's labels and the runtime's entries.
    const AddressSet& labels() const { return labels_; }
    // The labels that branches inside the function reach.
    const AddressSet& branchTargets() const { return branchTargets_; }
    // The locals that may be dirty where branches arrive at the label.
    LocalSet dirtyAt(uint32_t label) const;
    // Where the runtime may enter besides the start, ascending.
    const std::vector<uint32_t>& entries() const { return entries_; }
    // Where only a runtime that preempts enters, ascending.
    const std::vector<uint32_t>& preemptionEntries() const { return preemptionEntries_; }
    // Whether a J or JAL goes to a label of this function. A JAL to the function's own start is a call like any
    // other: as a jump to the start, every return of the recursion would leave the function through the runtime.
    bool jumpsToLabel(const Instruction& b) const;
    // The locals a J or JAL that is no jump to a label stores before it: for a call the general registers its
    // callee may read or write and every other local; for a jump, after which the function returns, every local.
    LocalSet storedBefore(const Instruction& b) const;
    // The table jumps dispatched by index, by JR address.
    const std::unordered_map<uint32_t, const TableJump*>& tableJumps() const { return tableJumps_; }
    // The registers those table jumps need, by address of the SLL or ADDU.
    const std::unordered_map<uint32_t, TableCapture>& tableCaptures() const { return tableCaptures_; }

private:
    void noteEntries(const std::vector<Instruction>& instructions, const std::vector<uint32_t>& resumeEntries);
    void noteDirtyAtBranchTargets(const std::vector<Instruction>& instructions);
    template <typename Reach>
    LocalSet fallThroughDirty(const Instruction& b, LocalSet through, const Reach& reach) const;
    std::vector<uint32_t> sortedAfterStart(std::vector<uint32_t> addresses) const;
    void noteTableJump(uint32_t jump, const TableJump& table);

    const CodeGenerator& generator_;
    const Function& function_;
    const AnalysisResult& analysis_;
    LocalSet named_;
    AddressSet labels_;
    AddressSet branchTargets_;
    std::unordered_map<uint32_t, LocalSet> dirtyAtBranchTargets_;
    std::vector<uint32_t> entries_;
    std::vector<uint32_t> preemptionEntries_;
    std::unordered_map<uint32_t, const TableJump*> tableJumps_;
    std::unordered_map<uint32_t, TableCapture> tableCaptures_;
};

}  // namespace eegen
