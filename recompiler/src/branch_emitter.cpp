// Emission of a branch or jump together with its delay slot: condition, delay slot, transfer and fall-through.
#include <algorithm>
#include <string_view>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "eegen/code_generator.h"
#include "branch_kinds.h"
#include "function_pieces.h"
#include "instruction_comment.h"
#include "instruction_fields.h"

namespace eegen {

namespace {

// Turns a branch or jump and the instruction in its delay slot into C++ text that runs them in
// guest order. handleBranchDelaySlots renders the slot once, then has BranchWriter append an entry
// for reaching the slot alone, the prologue, the form that fits the branch, and the fall-through.
// That order matters: the entry tests ctx->pc before the prologue overwrites it, and conditions
// and register targets are read before the slot can change them. ctx->pc carries the destination
// between the emitted text, the functions it calls and the runtime, so it is set before control
// moves on.
constexpr std::string_view kIndent4 = "    ";
constexpr std::string_view kIndent8 = "        ";
constexpr std::string_view kIndent12 = "            ";

// Appends the text of one branch; holds the addresses and texts shared by its parts.
class BranchWriter {
public:
    // The other two addresses derive from the branch's: a branch at 0x1000 has its slot at 0x1004
    // and its return or fall-through address at 0x1008.
    BranchWriter(fmt::memory_buffer& out, const Instruction& branch, const AnalysisResult& analysis,
                 std::string_view delaySlotBody, const FunctionPiece* piece)
        : out_(out), branch_(branch), analysis_(analysis), delaySlotBody_(delaySlotBody), piece_(piece),
          a_(branch.address), d_(branch.address + 4), r_(branch.address + 8) {}

    uint32_t address() const { return a_; }
    uint32_t returnAddress() const { return r_; }
    bool hasLabel(uint32_t address) const { return analysis_.labels.contains(address); }

    // Templates are FMT_COMPILE strings: checked and turned into code at compile time, as this runs per branch.
    template <typename Template, typename... Args>
    void write(const Template& text, Args&&... args) {
        // Literal braces of the emitted C++ are doubled in these templates, while text given to
        // append() goes out unchanged and keeps them single.
        fmt::format_to(fmt::appender(out_), text, std::forward<Args>(args)...);
    }
    void append(std::string_view text) { out_.append(text); }
    void appendRoutineCall(const RuntimeRoutine& routine) { appendChargedRoutineCall(out_, kIndent8, routine); }

    // `before`, then the way to the label of `target`, which ctx->pc holds: a goto, or to the piece that owns it.
    void writeGoto(std::string_view before, uint32_t target) {
        // A C++ goto cannot leave its function, so a target outside the piece is handed on through
        // ctx->pc instead; without a piece the goto is used for every target.
        if (piece_ == nullptr || piece_->contains(target)) {
            write(FMT_COMPILE("{}goto label_{:x};\n"), before, target);
        } else {
            write(FMT_COMPILE("{}{}\n"), before, kHandOn);
        }
    }

    // A labelled slot can be reached without its branch. With the branch at 0x1000, arriving with
    // ctx->pc == 0x1004 runs the slot once as an ordinary instruction, in_delay_slot untouched,
    // and continues at 0x1008, past the branch.
    void writeDelaySlotEntry() {
        if (!hasLabel(d_)) {
            return;
        }
        write(FMT_COMPILE("    if (ctx->pc == 0x{:X}u) {{\n"), d_);
        write(FMT_COMPILE("        ctx->pc = 0x{:X}u;\n"), d_);
        append("        runtime->gate3CheckpointV1(ctx);\n"
               "        runtime->gate3BeginInstructionV1(ctx);\n"
               "        ");
        append(delaySlotBody_);
        write(FMT_COMPILE("\n        ctx->pc = 0x{:X}u;\n"), r_);
        // The else case needs the label that writeFallThrough defines under the same two
        // conditions; change both together, or the goto has no label.
        if (hasLabel(r_)) {
            writeGoto(kIndent8, r_);
        } else {
            write(FMT_COMPILE("        goto label_fallthrough_0x{:x};\n"), a_);
        }
        append("    }\n");
    }

    void writePrologue() {
        write(FMT_COMPILE("    ctx->pc = 0x{:X}u;\n"), a_);
        append("    runtime->gate3CheckpointV1(ctx);\n"
               "    runtime->gate3BeginInstructionV1(ctx);\n");
    }

    // Sets ctx->pc to the delay slot and runs it at the given indentation.
    void writeDelaySlot(std::string_view indent) {
        write(FMT_COMPILE("{}ctx->pc = 0x{:X}u;\n"), indent, d_);
        // While the slot runs, ctx->pc names the slot and branch_pc the branch. The flag is
        // cleared after the body, so the code at the target does not start with it set.
        write(FMT_COMPILE("{}ctx->in_delay_slot = true; ctx->branch_pc = 0x{:X}u;\n"
                          "        runtime->gate3BeginInstructionV1(ctx);\n        "),
              indent, a_);
        append(delaySlotBody_);
        append("\n        ctx->in_delay_slot = false;\n");
    }

    // ctx->pc is set first, so that a preempted function returns with the target as the place to
    // resume.
    void writeTransferToLabel(std::string_view indent, uint32_t target) {
        write(FMT_COMPILE("{}ctx->pc = 0x{:X}u;\n"), indent, target);
        const bool links = isDirectCall(branch_) || isJalr(branch_);
        // Only a transfer to the branch itself or backwards can close a loop, so only there is
        // preemption polled: from 0x1000, a target of 0x0FF0 or 0x1000 gets the check and 0x1010
        // does not. JAL and JALR are exempt.
        if (!links && target <= a_) {
            write(FMT_COMPILE("{}if (runtime->shouldPreemptGuestExecution()) {{\n"), indent);
            write(FMT_COMPILE("{}    return;\n"), indent);
            write(FMT_COMPILE("{}}}\n"), indent);
        }
        writeGoto(indent, target);
    }

    void writeFallThrough() {
        // Defined only when writeDelaySlotEntry jumps to it: the slot has a label and the address
        // after it has none.
        if (hasLabel(d_) && !hasLabel(r_)) {
            write(FMT_COMPILE("label_fallthrough_0x{:x}:\n"), a_);
        }
        write(FMT_COMPILE("    ctx->pc = 0x{:X}u;\n"), r_);
    }

    // The call-return check after a called function came back.
    void writeReturnCheck(std::string_view indent) {
        // A callee that left ctx->pc as it was on entry counts as having returned normally. Any
        // other address but the return address means control went elsewhere, so this function
        // returns too and leaves ctx->pc for its caller. The emitted text must have declared
        // __entryPc before the call.
        write(FMT_COMPILE("{}if (ctx->pc == __entryPc) {{ ctx->pc = 0x{:X}u; }}\n"), indent, r_);
        write(FMT_COMPILE("{}if (ctx->pc != 0x{:X}u) {{ return; }}\n"), indent, r_);
    }

private:
    fmt::memory_buffer& out_;
    const Instruction& branch_;
    const AnalysisResult& analysis_;
    // A view only: the buffer with the slot's text must stay alive and unchanged while the writer
    // is in use.
    std::string_view delaySlotBody_;
    const FunctionPiece* piece_;
    uint32_t a_;
    uint32_t d_;
    uint32_t r_;
};

// The table targets of an indirect jump, ascending; empty for returns and jumps without a table.
std::vector<uint32_t> indirectJumpTargets(const Instruction& b, const AnalysisResult& analysis) {
    if (!isIndirectJump(b) || analysis.labels.empty()) {
        return {};
    }
    const auto found = analysis.jumpTableTargets.find(b.address);
    if (found == analysis.jumpTableTargets.end()) {
        return {};
    }
    // Sorts a copy, as the analysis is shared and const; the emitted cases then do not depend on
    // the table's order.
    std::vector<uint32_t> targets = found->second;
    std::sort(targets.begin(), targets.end());
    return targets;
}

void writeRegisterJump(BranchWriter& w, const Instruction& b, const AnalysisResult& analysis) {
    const bool jalr = isJalr(b);
    // The target is read before the link and the slot, since either may overwrite rs, as in a JALR
    // whose rd equals rs. The enclosing braces keep gotos elsewhere in the function from crossing
    // this initialization.
    w.write(FMT_COMPILE("    {{\n        uint32_t jumpTarget = GPR_U32(ctx, {});\n"), b.rs);
    // A link to register 0 is dropped, because $zero cannot be written.
    if (jalr && b.rd != 0) {
        w.write(FMT_COMPILE("        SET_GPR_U32(ctx, {}, 0x{:X}u);\n"), b.rd, w.returnAddress());
    }
    w.writeDelaySlot(kIndent8);
    // Replaces the slot's address left by writeDelaySlot; the gotos, the call and the plain return
    // below all rely on it.
    w.append("        ctx->pc = jumpTarget;\n");
    const std::vector<uint32_t> targets = indirectJumpTargets(b, analysis);
    if (!targets.empty()) {
        w.append("        switch (jumpTarget) {\n");
        for (uint32_t target : targets) {
            w.writeGoto(fmt::format(FMT_COMPILE("            case 0x{:X}u: "), target), target);
        }
        // A target outside the table leaves the switch and takes the general way below: a lookup
        // for JALR, a return to the runtime's dispatch for the rest.
        w.append("            default: break;\n        }\n");
    }
    if (jalr) {
        // A call through a null pointer is the runtime's to refuse, as any other address without code.
        w.append("        {\n"
                 "            auto targetFn = runtime->lookupFunction(jumpTarget);\n"
                 "            const uint32_t __entryPc = ctx->pc;\n"
                 "            targetFn(rdram, ctx, runtime);\n");
        w.writeReturnCheck(kIndent12);
        w.append("        }\n");
    } else {
        w.append("        return;\n");
    }
    w.append("    }\n");
}

// A call of `callee` (an emitted function or the looked-up `targetFn`); J never comes back, JAL checks its return.
void writeCall(BranchWriter& w, bool jal, std::string_view callee) {
    // Whatever ctx->pc the callee leaves is passed up unchanged, for this function's own caller to
    // check.
    if (!jal) {
        w.write(FMT_COMPILE("        {}(rdram, ctx, runtime); return;\n"), callee);
        return;
    }
    w.append("        const uint32_t __entryPc = ctx->pc;\n");
    w.write(FMT_COMPILE("        {}(rdram, ctx, runtime);\n"), callee);
    w.writeReturnCheck(kIndent8);
}

// A call of the runtime's native system call or stub named by a relocation; false when the name is neither.
bool writeRuntimeRoutineCall(BranchWriter& w, const std::string* relocationName) {
    const RuntimeRoutine routine = findRuntimeRoutine(relocationName);
    if (routine.name.empty()) {
        return false;
    }
    w.append("    {\n        const uint32_t __entryPc = ctx->pc;\n");
    w.appendRoutineCall(routine);
    // A routine that did not move ctx->pc is taken to have returned through $ra. For JAL that is
    // the link written before the slot; for J it is the return address of this function's caller.
    w.append("        if (ctx->pc == __entryPc) { ctx->pc = getRegU32(ctx, 31); }\n    }\n");
    return true;
}

// The destination is chosen in a fixed order: a label of this function, an emitted function, a
// runtime routine named by the relocation, and last a lookup by address.
void writeDirectJump(BranchWriter& w, const Instruction& b, const std::string& targetName,
                     const std::string* relocationName) {
    const bool jal = isDirectCall(b);
    const uint32_t target = jumpTarget(b);
    // The link comes before the slot, so an instruction there that reads $ra sees the new value.
    if (jal) {
        w.write(FMT_COMPILE("    SET_GPR_U32(ctx, 31, 0x{:X}u);\n"), w.returnAddress());
    }
    w.writeDelaySlot(kIndent4);
    if (w.hasLabel(target)) {
        w.writeTransferToLabel(kIndent4, target);
        return;
    }
    // Must precede the calls below, which take ctx->pc as __entryPc and compare against it
    // afterwards.
    w.write(FMT_COMPILE("    ctx->pc = 0x{:X}u;\n"), target);
    if (!targetName.empty()) {
        // Asked when the emitted code runs: a function registered with the runtime for this
        // address takes precedence over the direct call by name.
        w.write(FMT_COMPILE("    if (runtime->hasFunction(0x{:X}u)) {{\n"), target);
        w.write(FMT_COMPILE("        auto targetFn = runtime->lookupFunction(0x{:X}u);\n"), target);
        writeCall(w, jal, "targetFn");
        w.append("    } else {\n");
        writeCall(w, jal, targetName);
        w.append("    }\n");
        return;
    }
    if (writeRuntimeRoutineCall(w, relocationName)) {
        if (jal) {
            w.write(FMT_COMPILE("    if (ctx->pc != 0x{:X}u) {{ return; }}\n"), w.returnAddress());
        } else {
            w.append("    return;\n");
        }
        return;
    }
    w.write(FMT_COMPILE("    {{\n        auto targetFn = runtime->lookupFunction(0x{:X}u);\n"), target);
    w.append("        const uint32_t __entryPc = ctx->pc;\n"
             "        targetFn(rdram, ctx, runtime);\n");
    if (jal) {
        w.writeReturnCheck(kIndent8);
    } else {
        w.append("        return;\n");
    }
    w.append("    }\n");
}

// Inside the taken branch: a label of this function, or back to the runtime at the target.
void writeTakenTarget(BranchWriter& w, uint32_t target) {
    if (w.hasLabel(target)) {
        w.writeTransferToLabel(kIndent12, target);
    } else {
        w.write(FMT_COMPILE("            ctx->pc = 0x{:X}u;\n            return;\n"), target);
    }
}

void writeConditionalBranch(BranchWriter& w, const Instruction& b) {
    const uint32_t target = branchTarget(b);
    // The outcome is fixed in a local before the link and the slot, as both may change the
    // registers it tests. The address in the name keeps it distinct per branch.
    w.write(FMT_COMPILE("    {{\n        const bool branch_taken_0x{:x} = ({});\n"), w.address(),
            branchCondition(b, EmissionMode::Exact));
    if (isLinkingBranch(b)) {
        w.write(FMT_COMPILE("        SET_GPR_U32(ctx, 31, 0x{:X}u);\n"), w.returnAddress());
    }
    // A likely branch runs its slot only when taken, so the slot goes inside the if. Not taken at
    // 0x1000, it skips 0x1004 and falls through to 0x1008.
    if (isLikelyBranch(b)) {
        w.write(FMT_COMPILE("        if (branch_taken_0x{:x}) {{\n"), w.address());
        w.writeDelaySlot(kIndent12);
    } else {
        w.writeDelaySlot(kIndent8);
        w.write(FMT_COMPILE("        if (branch_taken_0x{:x}) {{\n"), w.address());
    }
    writeTakenTarget(w, target);
    w.append("        }\n    }\n");
}

}  // namespace

std::string CodeGenerator::handleBranchDelaySlots(const Instruction& branch, const Instruction& delaySlot,
                                                  const Function& /*function*/, const AnalysisResult& analysis,
                                                  const FunctionPiece* piece) const {
    fmt::memory_buffer body;
    if (emitInstructionComments) {
        appendInstructionComment(body, delaySlot);
        body.append(std::string_view(" (Delay Slot)\n        "));
    }
    // This text is a line comment, as is the one above, so whatever follows the body must start on
    // a new line; both places that insert it begin with one.
    if (isArchitecturalNop(delaySlot)) {
        body.append(std::string_view("// architectural NOP"));
    } else {
        body.append(translateInstruction(delaySlot));
    }

    fmt::memory_buffer out;
    BranchWriter w(out, branch, analysis, std::string_view(body.data(), body.size()), piece);
    w.writeDelaySlotEntry();
    w.writePrologue();
    if (isRegisterJump(branch)) {
        writeRegisterJump(w, branch, analysis);
    } else if (isDirectJump(branch)) {
        // Relocations are keyed by the address of the jump, not of its target; null stands for a
        // jump without one.
        const auto relocation = relocationCallNames.find(branch.address);
        writeDirectJump(w, branch, getFunctionName(jumpTarget(branch)),
                        relocation == relocationCallNames.end() ? nullptr : &relocation->second);
    } else if (branch.isBranch) {
        writeConditionalBranch(w, branch);
    } else {
        // An instruction with a slot but no transfer known here runs first, then its slot, and
        // control falls through.
        w.append("    ");
        w.append(translateInstruction(branch));
        w.append("\n");
        w.writeDelaySlot(kIndent4);
    }
    w.writeFallThrough();
    return fmt::to_string(out);
}

}  // namespace eegen
