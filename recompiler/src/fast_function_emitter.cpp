// The fast emission mode for whole programs: general registers in locals, ctx->pc stored only where it can be
// observed, direct calls to functions known when translating, and a dense entry dispatch.
//
// The emitter follows two sets of registers through the text. "Dirty" locals may differ from the context and are
// stored before every way out of the function and before anything that reads the context (calls, runtime services,
// system calls): registers an instruction wrote since the last store. "Stale" locals are older than the context, after a
// call or a system call, and are read again (PS2_GPR_LOAD) just before an instruction names them. A label that a branch
// reaches needs every local current, so the loads come before the branch and the label; its dirty locals are those of
// every way in, worked out before the text is written.
// Entries from the runtime find locals equal to the context, which suits either set. An indirect call reads them all
// again at once (EE_RELOAD, defined for the registers the function names and removed after its body). A direct call
// of a function with a summary stores only the general registers the callee may read or write and makes stale only
// the ones it may write; the rest stays dirty, and is stored on the way out when the callee did not return.
#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "branch_kinds.h"
#include "eegen/code_generator.h"
#include "fast_function_plan.h"
#include "formatted_text.h"
#include "function_layout.h"
#include "function_pieces.h"
#include "instruction_comment.h"
#include "instruction_fields.h"
#include "local_registers.h"
#include "local_spelling.h"

namespace eegen {

namespace {

// Encloses the checks at backward transfers, which only a runtime that preempts guest code needs. A runtime that
// never preempts defines PS2_RUNTIME_NEVER_PREEMPTS, and the compiler sees no check and no way out there.
constexpr std::string_view kNeedsPreemption = "#ifndef PS2_RUNTIME_NEVER_PREEMPTS";

// A register's bit in a set of locals; register 0 has no local.
uint32_t registerBit(uint32_t n) { return n == 0 ? 0u : 1u << n; }

// The registers a function may name: those of its instructions' fields and implicit registers, and $ra for links.
LocalSet namedRegisters(const std::vector<Instruction>& instructions) {
    LocalSet registers = LocalSet::generalRegisters(registerBit(kReturnAddressRegister));
    for (const Instruction& i : instructions) {
        registers |= localUse(i).named;
    }
    return registers;
}

class FastWriter {
public:
    FastWriter(const CodeGenerator& generator, const std::unordered_map<uint32_t, std::string>& relocations,
               fmt::memory_buffer& out, const Function& function, const AnalysisResult& analysis,
               const FastPlan& plan, LocalSet named, bool comments, const FunctionPiece& piece, bool split,
               const std::vector<uint32_t>& handovers)
        : generator_(generator), relocations_(relocations), out_(out), function_(function), analysis_(analysis),
          plan_(plan), piece_(piece), split_(split), handovers_(inPiece(handovers)), comments_(comments),
          named_(named) {}

    template <typename Template, typename... Args>
    void write(const Template& text, const Args&... args) {
        appendFormatted(out_, text, args...);
    }
    void append(std::string_view text) { appendText(out_, text); }

    void writeRegisterMacros(LocalSet registers) {
        append("#define EE_RELOAD");
        writeForEach(registers, kLoad);
        append("\n");
    }

    void writeRegisterLocals(LocalSet registers) {
        append("   ");
        writeForEach(registers, kLocal);
        append("\n");
        if (!plan_.tableJumps().empty()) {
            append("    uint32_t tableIndex = 0, tableBase = 0;\n");
        }
    }

    // The macros that declare, store and load each class's locals, one per register with its number.
    struct LocalMacros {
        std::string_view gpr;
        std::string_view fpr;
        std::string_view condition;
    };
    static constexpr LocalMacros kLocal{"PS2_GPR_LOCAL", "PS2_FPR_LOCAL", "PS2_FCC_LOCAL"};
    static constexpr LocalMacros kStore{"PS2_GPR_STORE", "PS2_FPR_STORE", "PS2_FCC_STORE"};
    static constexpr LocalMacros kLoad{"PS2_GPR_LOAD", "PS2_FPR_LOAD", "PS2_FCC_LOAD"};

    // One macro per register of the set, in ascending order of class and number, each after a blank but the
    // first, which follows `first`.
    void writeForEach(LocalSet registers, const LocalMacros& macros, std::string_view first = " ") {
        std::string_view separator = first;
        const auto each = [&](uint32_t set, std::string_view macro) {
            for (; set != 0; set &= set - 1) {
                write(FMT_COMPILE("{}{}({})"), separator, macro, std::countr_zero(set));
                separator = " ";
            }
        };
        each(registers.gpr, macros.gpr);
        each(registers.fpr, macros.fpr);
        if (registers.condition != 0) {
            write(FMT_COMPILE("{}{}"), separator, macros.condition);
        }
    }

    // A switch over addresses of this function, on their word offset from its start rotated right by two bits:
    // the cases are dense, and a misaligned or outside address becomes large and misses every case, which goes to
    // the default text. The cases of `preempted` are there only for a runtime that preempts.
    // In a piece of a split function, the cases of `handedOver` are taken only when another piece handed control
    // on to them; from the runtime they are no entries.
    void writeDispatch(std::string_view indent, std::string_view value, const std::vector<uint32_t>& targets,
                       std::string_view otherwise, const std::vector<uint32_t>& preempted = {},
                       const std::vector<uint32_t>& handedOver = {}) {
        write(FMT_COMPILE("{}switch (({} - 0x{:x}u) >> 2 | ({} - 0x{:x}u) << 30) {{\n"), indent, value,
              function_.start, value, function_.start);
        writeCases(indent, targets);
        // A label a runtime that preempts enters is handed on to alike where no runtime preempts.
        std::vector<uint32_t> handedOverOnly;
        std::vector<uint32_t> handedOverUnlessPreempted;
        for (uint32_t target : handedOver) {
            (std::binary_search(preempted.begin(), preempted.end(), target) ? handedOverUnlessPreempted
                                                                              : handedOverOnly)
                .push_back(target);
        }
        if (!preempted.empty()) {
            write(FMT_COMPILE("{}\n"), kNeedsPreemption);
            writeCases(indent, preempted);
            if (!handedOverUnlessPreempted.empty()) {
                append("#else\n");
                writeHandedOverCases(indent, handedOverUnlessPreempted);
            }
            append("#endif\n");
        }
        writeHandedOverCases(indent, handedOverOnly);
        write(FMT_COMPILE("{}    default: {}\n{}}}\n"), indent, otherwise, indent);
    }

    // Cases taken only when another piece handed control on; else on to the next case, and at last the default.
    void writeHandedOverCases(std::string_view indent, const std::vector<uint32_t>& targets) {
        for (uint32_t target : targets) {
            write(FMT_COMPILE("{}    case {}u: if (handedOver) goto label_{:x}; [[fallthrough]];\n"), indent,
                  dispatchCase(target), target);
        }
    }

    // A target of another piece is handed on to it, with the locals stored.
    void writeCases(std::string_view indent, const std::vector<uint32_t>& targets) {
        for (uint32_t target : targets) {
            if (piece_.contains(target)) {
                write(FMT_COMPILE("{}    case {}u: goto label_{:x};\n"), indent, dispatchCase(target), target);
            } else {
                write(FMT_COMPILE("{}    case {}u:"), indent, dispatchCase(target));
                writeExitTo(" ", target, kHandOn);
            }
        }
    }

    uint32_t dispatchCase(uint32_t target) const {
        const uint32_t offset = target - function_.start;
        return offset >> 2 | offset << 30;
    }

    // Where the runtime enters the function: at its start, or at one of the entries noted by the scan. Every jump
    // and call the program makes goes to one of those, so any other address is a jump the translation did not
    // foresee (an indirect jump into the middle of another function): the runtime hears of it instead of the
    // function running from its start.
    //
    // When a jump through a register stayed unresolved, every word is an entry, and that jump comes back here
    // instead of leaving for the runtime (which would look the function up and enter it here all the same); an
    // address outside the function then goes to the function that holds it, as any jump out does.
    //
    // A piece of a split function dispatches over its own entries and the labels other pieces hand control on to;
    // a later piece's first address is entered only from the piece before it, and such a jump to another piece's
    // address hands control on to it.
    void writeEntryDispatch() {
        std::string noEntry = formatted(FMT_COMPILE("runtime->noEntryAt(ctx, 0x{:x}u); return;"), function_.start);
        const bool later = split_ && piece_.start != function_.start;
        if (split_) {
            append("    const bool handedOver = onward;\n    onward = false;\n");
        }
        if (jumpsWithin()) {
            append("    bool jumpedWithin = false;\nentry_dispatch:\n");
            noEntry = formatted(FMT_COMPILE("if (jumpedWithin) {{ {}runtime->jumpToFunction(rdram, ctx); return; }} "),
                                split_ ? formatted(FMT_COMPILE("if (ctx->pc - 0x{:x}u < 0x{:x}u) {{ {} }} "),
                                                   function_.start, function_.end - function_.start, kHandOn)
                                       : std::string()) +
                      noEntry;
        }
        write(FMT_COMPILE("    if ({}ctx->pc != 0x{:x}u) {{\n"), later ? "!handedOver || " : "", piece_.start);
        const std::vector<uint32_t> entries = inPiece(plan_.entries());
        const std::vector<uint32_t> preempted = inPiece(plan_.preemptionEntries());
        std::vector<uint32_t> handedOver;
        std::set_difference(handovers_.begin(), handovers_.end(), entries.begin(), entries.end(),
                            std::back_inserter(handedOver));
        if (entries.empty() && preempted.empty() && handedOver.empty()) {
            write(FMT_COMPILE("        {}\n"), noEntry);
        } else {
            writeDispatch("        ", "ctx->pc", entries, noEntry, preempted, handedOver);
        }
        append("    }\n");
    }

    // The addresses among `addresses` (ascending) that this piece owns.
    std::vector<uint32_t> inPiece(const std::vector<uint32_t>& addresses) const {
        std::vector<uint32_t> owned;
        std::copy_if(addresses.begin(), addresses.end(), std::back_inserter(owned),
                     [&](uint32_t address) { return piece_.contains(address); });
        return owned;
    }

    void writeLabel(uint32_t address) {
        if (plan_.branchTargets().contains(address)) {
            writeLoads(named_, "    ");
            dirty_ = plan_.dirtyAt(address);
        }
        if (plan_.labels().contains(address)) {
            write(FMT_COMPILE("label_{:x}:\n"), address);
        }
    }

    void writeComment(const Instruction& i) {
        if (comments_) {
            appendInstructionComment(out_, i);
            out_.push_back('\n');
        }
    }

    // One instruction that is not a branch; the context holds the registers whenever the runtime looks at it.
    void writeInstruction(const Instruction& i) {
        writeComment(i);
        if (isArchitecturalNop(i)) {
            return;
        }
        // The instruction's fields and implicit registers cover every register it reads or writes.
        const LocalUse locals = localUse(i);
        writeLoads(locals.named & named_, "    ");
        writeContextStores(locals.contextReads);
        writeTableCapture(i.address);
        // Only the statements of instructions that name FPU state need their spelling over the locals.
        const bool namesFpu = (locals.named.fpr | locals.named.condition) != 0;
        const auto spelled = [namesFpu](std::string statement) {
            return namesFpu ? spelledWithLocals(std::move(statement)) : statement;
        };
        const RuntimeUse use = generator_.runtimeUse(i);
        if (use == RuntimeUse::guarded) {
            // The registers are stored on the way into the service only, inside its block; the way past it keeps
            // them in locals.
            const GuardedStatement statement = generator_.translateGuardedService(i);
            write(FMT_COMPILE("    {} ctx->pc = 0x{:x}u;"), statement.guard, i.address);
            writeStores();
            write(FMT_COMPILE("{}\n"), statement.call);
        } else if (use == RuntimeUse::always) {
            write(FMT_COMPILE("    ctx->pc = 0x{:x}u;"), i.address);
            writeStores();
            dirty_ = {};
            write(FMT_COMPILE("\n    {}\n"), spelled(generator_.translateInstruction(i)));
        } else {
            write(FMT_COMPILE("    {}\n"), spelled(generator_.translateInstruction(i)));
        }
        dirty_ |= locals.written & named_;
        const LocalSet overwritten = locals.contextWrites & named_;
        dirty_ = dirty_.without(overwritten);
        stale_ |= overwritten;
        if (runtimeWritesAny(i)) {
            stale_ = named_;
            dirty_ = {};
        }
    }

    // Reads again the stale locals among `registers`, on a line of their own.
    void writeLoads(LocalSet registers, std::string_view indent) {
        const LocalSet loading = stale_ & registers;
        if (loading.empty()) {
            return;
        }
        writeForEach(loading, kLoad, indent);
        append("\n");
        stale_ = stale_.without(loading);
    }

    // Stores the dirty locals among `registers` before a statement reads the context's form of them.
    void writeContextStores(LocalSet registers) {
        const LocalSet storing = dirty_ & registers;
        if (storing.empty()) {
            return;
        }
        writeForEach(storing, kStore, "    ");
        append("\n");
        dirty_ = dirty_.without(storing);
    }

    // A register the emitter itself writes whole: a link address.
    void noteWritten(uint32_t n) {
        const LocalSet written = LocalSet::generalRegisters(registerBit(n)) & named_;
        dirty_ |= written;
        stale_ = stale_.without(written);
    }

    // Stores the locals that may differ from the context, on the current line.
    void writeStores() { writeForEach(dirty_, kStore); }

    // Leaves the function for the runtime, which continues at `pc` (a C++ expression); or, by `leave`, the piece
    // for the one that owns `pc`.
    void writeExit(std::string_view indent, std::string_view pc, std::string_view leave = "return;") {
        write(FMT_COMPILE("{}ctx->pc = {};"), indent, pc);
        writeStores();
        write(FMT_COMPILE(" {}\n"), leave);
    }

    void writeExitTo(std::string_view indent, uint32_t pc, std::string_view leave = "return;") {
        writeExit(indent, formatted(FMT_COMPILE("0x{:x}u"), pc), leave);
    }

    // The end of a piece that is not the last: on into the next.
    void writePieceEnd() { writeExitTo("    ", piece_.stop, kHandOn); }

    // Running past the last instruction leaves for the runtime at the function's end, unless nothing gets there: a
    // jump or an always-taken branch that does not link ends the function, and its delay slot is no entry.
    void writeEnd(const std::vector<Instruction>& instructions) {
        const std::size_t n = instructions.size();
        const Instruction* last = n >= 2 ? &instructions[n - 2] : nullptr;
        const bool jumpsAway = last != nullptr && last->hasDelaySlot &&
                               (factsOf(*last).has(orvane::mips::kEndsBlock) ||
                                (last->isBranch && isAlwaysTaken(*last))) &&
                               !plan_.labels().contains(instructions[n - 1].address);
        if (!jumpsAway) {
            writeExitTo("    ", function_.end);
        }
    }

    // A transfer inside the function goes to its label; a backward one first lets the runtime preempt.
    void writeTransfer(std::string_view indent, const Instruction& b, uint32_t target, bool links) {
        if (!plan_.labels().contains(target)) {
            writeExitTo(indent, target);
            return;
        }
        if (!links && target <= b.address) {
            write(FMT_COMPILE("{}\n{}if (runtime->shouldPreemptGuestExecution()) {{\n"), kNeedsPreemption, indent);
            writeExitTo(formatted(FMT_COMPILE("{}    "), indent), target);
            write(FMT_COMPILE("{}}}\n#endif\n"), indent);
        }
        if (!piece_.contains(target)) {
            writeExitTo(indent, target, kHandOn);
            return;
        }
        // The loads belong to this path only; the code after a conditional transfer keeps its stale locals.
        const SidePath path(*this, SidePath::End::leaves);
        writeLoads(named_, indent);
        write(FMT_COMPILE("{}goto label_{:x};\n"), indent, target);
    }

    // After a call: carry on only when the callee returned here, with the locals it may have written in the context
    // (`written`). Otherwise the function leaves for the runtime, with the locals the call did not store.
    void writeCallReturn(const Instruction& b, LocalSet written) {
        write(FMT_COMPILE("    if (ctx->pc != 0x{:x}u)"), b.address + 8);
        if (!dirty_.empty()) {
            append(" {");
            writeStores();
            append(" return; }\n");
        } else {
            append(" return;\n");
        }
        stale_ |= written & named_;
    }

    void writeBranch(const Instruction& b, const Instruction& slot) {
        writeComment(b);
        if (isRegisterJump(b)) {
            writeRegisterJump(b, slot);
        } else if (isDirectJump(b)) {
            writeDirectJump(b, slot);
        } else if (b.isBranch) {
            writeConditionalBranch(b, slot);
        } else {
            writeInstruction(b);
            writeInstruction(slot);
        }
        writeDelaySlotEntry(slot);
    }

private:
    // A stretch of the text that only some ways through the function run. One that leaves (a branch's taken way,
    // which ends in a transfer) hands the code after it the sets it found; one that joins (a delay slot entered at its
    // own label, which falls into the code after the branch) hands on what either way may leave: the union.
    class SidePath {
    public:
        enum class End : uint8_t { leaves, joins };

        SidePath(FastWriter& writer, End end)
            : writer_(writer), end_(end), dirty_(writer.dirty_), stale_(writer.stale_) {}
        SidePath(const SidePath&) = delete;
        SidePath& operator=(const SidePath&) = delete;
        ~SidePath() {
            if (end_ == End::leaves) {
                writer_.dirty_ = dirty_;
                writer_.stale_ = stale_;
            } else {
                writer_.dirty_ |= dirty_;
                writer_.stale_ |= stale_;
            }
        }

    private:
        FastWriter& writer_;
        End end_;
        LocalSet dirty_;
        LocalSet stale_;
    };

    // Notes the register a table jump needs before the instruction at the address changes it.
    void writeTableCapture(uint32_t address) {
        if (plan_.tableCaptures().empty()) {
            return;  // most functions have no table jump; this runs for every instruction
        }
        if (const auto capture = plan_.tableCaptures().find(address); capture != plan_.tableCaptures().end()) {
            write(FMT_COMPILE("    {} = LOCAL_U32({});\n"), capture->second.local, capture->second.reg);
        }
    }

    // While the base is the one the analysis read a table through, the index picks the entry's label from a table
    // of labels made when translating, skipping the mapping of the loaded address. Any other base, and entries that
    // name no label of this function, go on to the dispatch on the loaded address.
    void writeTableJumpDispatch(uint32_t jump, const TableJump& read) {
        append("    {\n");
        const std::string miss = formatted(FMT_COMPILE("&&table_miss_{:x},"), jump);
        for (std::size_t n = 0; n < read.tables.size(); ++n) {
            const TableJump::Table& table = read.tables[n];
            write(FMT_COMPILE("    static void* const tableLabels{}[] = {{"), n);
            for (uint32_t entry : table.entries) {
                // A label of another piece is handed on to by the dispatch on the loaded address.
                if (plan_.labels().contains(entry) && piece_.contains(entry)) {
                    write(FMT_COMPILE("&&label_{:x},"), entry);
                } else {
                    append(miss);
                }
            }
            write(FMT_COMPILE("}};\n    if (tableBase == 0x{:x}u && tableIndex < {}u) "
                              "goto *tableLabels{}[tableIndex];\n"),
                  table.baseValue, table.entries.size(), n);
        }
        write(FMT_COMPILE("    }}\n    table_miss_{:x}:;\n"), jump);
    }

    // Entering at the delay slot runs it alone and continues after the branch; normal flow steps over it.
    void writeDelaySlotEntry(const Instruction& slot) {
        if (!plan_.labels().contains(slot.address)) {
            return;
        }
        // The slot's own entry finds every local current, so the path that steps over it must have them current too.
        writeLoads(named_, "    ");
        write(FMT_COMPILE("    if (false) {{\nlabel_{:x}:;\n"), slot.address);
        {
            const SidePath entered(*this, SidePath::End::joins);
            dirty_ = plan_.dirtyAt(slot.address);
            writeInstruction(slot);
        }
        append("    }\n");
    }

    // The condition is read before the link and the delay slot run. It is copied only when one of them may change
    // what it reads: a link, or a slot that runs on both ways and writes one of its registers (or anything else, for
    // a coprocessor's condition flag).
    void writeConditionalBranch(const Instruction& b, const Instruction& slot) {
        if (isAlwaysTaken(b)) {
            writeInstruction(slot);
            writeTransfer("    ", b, branchTarget(b), false);
            return;
        }
        writeLoads(localUse(b).named & named_, "    ");
        // A likely branch runs its slot only on the way to the target.
        const bool likely = isLikelyBranch(b);
        const bool copied = isLinkingBranch(b) || (!likely && (!testsGeneralRegisters(b) ||
                                                                (generalRegisters(b) & writtenRegisters(slot)) != 0));
        const bool testsCondition = localUse(b).named.condition != 0;
        std::string condition = branchCondition(b, EmissionMode::Fast);
        if (testsCondition) {
            condition = spelledWithLocals(std::move(condition));
        }
        if (copied) {
            write(FMT_COMPILE("    {{\n    const bool taken = {};\n"), condition);
        }
        if (isLinkingBranch(b)) {
            write(FMT_COMPILE("    SET_LOCAL_U32(31, 0x{:X}u);\n"), b.address + 8);
            noteWritten(kReturnAddressRegister);
        }
        if (!likely) {
            writeInstruction(slot);
        }
        write(FMT_COMPILE("    if ({}) {{\n"), copied ? std::string_view("taken") : std::string_view(condition));
        {
            const SidePath taken(*this, SidePath::End::leaves);
            if (likely) {
                writeInstruction(slot);
            }
            writeTransfer("        ", b, branchTarget(b), false);
        }
        append(copied ? "    }\n    }\n" : "    }\n");
    }

    void writeDirectJump(const Instruction& b, const Instruction& slot) {
        const bool jal = isDirectCall(b);
        const uint32_t target = jumpTarget(b);
        if (jal) {
            write(FMT_COMPILE("    SET_LOCAL_U32(31, 0x{:X}u);\n"), b.address + 8);
            noteWritten(kReturnAddressRegister);
        }
        writeInstruction(slot);
        if (plan_.jumpsToLabel(b)) {
            writeTransfer("    ", b, target, jal);
            return;
        }
        write(FMT_COMPILE("    ctx->pc = 0x{:x}u;"), target);
        const LocalSet kept = dirty_.without(plan_.storedBefore(b));
        dirty_ &= plan_.storedBefore(b);
        writeStores();
        append("\n");
        dirty_ = kept;
        const std::string name =
            target == function_.start ? emittedName(generator_, target) : generator_.getFunctionName(target);
        const auto relocation = relocations_.find(b.address);
        const RuntimeRoutine routine =
            findRuntimeRoutine(relocation == relocations_.end() ? nullptr : &relocation->second);
        if (!name.empty()) {
            write(FMT_COMPILE("    {}(rdram, ctx, runtime);\n"), name);
        } else if (!routine.name.empty()) {
            appendChargedRoutineCall(out_, "    ", routine);
            write(FMT_COMPILE("    if (ctx->pc == 0x{:x}u) ctx->pc = getRegU32(ctx, 31);\n"), target);
        } else {
            write(FMT_COMPILE("    runtime->lookupFunction(0x{:x}u)(rdram, ctx, runtime);\n"), target);
        }
        if (jal) {
            writeCallReturn(b, {generator_.callSummary(function_, target).writes, ~0u, 1u});
        } else {
            append("    return;\n");
        }
    }

    void writeRegisterJump(const Instruction& b, const Instruction& slot) {
        writeLoads(LocalSet::generalRegisters(registerBit(b.rs)) & named_, "    ");
        write(FMT_COMPILE("    {{\n    const uint32_t jumpTarget = LOCAL_U32({});\n"), b.rs);
        const bool jalr = isJalr(b);
        if (jalr && b.rd != 0) {
            write(FMT_COMPILE("    SET_LOCAL_U32({}, 0x{:X}u);\n"), b.rd, b.address + 8);
            noteWritten(b.rd);
        }
        writeInstruction(slot);
        if (const auto table = analysis_.jumpTableTargets.find(b.address);
            isIndirectJump(b) && table != analysis_.jumpTableTargets.end()) {
            std::vector<uint32_t> targets = table->second;
            std::sort(targets.begin(), targets.end());
            targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
            writeLoads(named_, "    ");
            if (const auto read = plan_.tableJumps().find(b.address); read != plan_.tableJumps().end()) {
                writeTableJumpDispatch(b.address, *read->second);
            }
            writeDispatch("    ", "jumpTarget", targets, "break;");
        }
        if (jalr) {
            // A call through a null pointer is the runtime's to refuse, as any other address without code. The call
            // reads every local again.
            append("    ctx->pc = jumpTarget;");
            writeStores();
            append("\n    runtime->lookupFunction(jumpTarget)(rdram, ctx, runtime);\n");
            write(FMT_COMPILE("    if (ctx->pc != 0x{:x}u) return;\n    EE_RELOAD\n"), b.address + 8);
            dirty_ = {};
            stale_ = {};
        } else if (jumpsWithin() && isIndirectJump(b)) {
            // The entry dispatch finds the locals equal to the context, as an entry from the runtime does.
            writeLoads(named_, "    ");
            append("    ctx->pc = jumpTarget;");
            writeStores();
            write(FMT_COMPILE("\n{}\n    if (runtime->shouldPreemptGuestExecution()) return;\n#endif\n"
                              "    jumpedWithin = true;\n    goto entry_dispatch;\n"),
                  kNeedsPreemption);
        } else if (isIndirectJump(b)) {
            append("    ctx->pc = jumpTarget;");
            writeStores();
            append("\n    runtime->jumpToFunction(rdram, ctx);\n    return;\n");
        } else {
            writeExit("    ", "jumpTarget");
        }
        append("    }\n");
    }

    // Whether the function's unresolved jumps through registers go to its entry dispatch.
    bool jumpsWithin() const { return !analysis_.fallbackEntries.empty(); }

    const CodeGenerator& generator_;
    const std::unordered_map<uint32_t, std::string>& relocations_;
    fmt::memory_buffer& out_;
    const Function& function_;
    const AnalysisResult& analysis_;
    const FastPlan& plan_;
    const FunctionPiece& piece_;
    bool split_;                       // whether the function is emitted in pieces
    std::vector<uint32_t> handovers_;  // the labels of this piece that other pieces hand control on to, ascending
    bool comments_;
    LocalSet named_;  // the registers the function keeps in locals
    LocalSet dirty_;  // locals that may be newer than the context at this point of the text
    LocalSet stale_;  // locals older than the context at this point of the text
};

// The labels that a transfer of one piece reaches in another, ascending.
std::vector<uint32_t> handoverTargets(const std::vector<FunctionPiece>& pieces,
                                      const std::vector<Instruction>& instructions, const AnalysisResult& analysis,
                                      const FastPlan& plan) {
    std::vector<uint32_t> targets;
    for (const FunctionPiece& piece : pieces) {
        const auto note = [&](uint32_t target) {
            if (plan.labels().contains(target) && !piece.contains(target)) {
                targets.push_back(target);
            }
        };
        for (std::size_t j = piece.first; j < piece.end; ++j) {
            const Instruction& b = instructions[j];
            if (!b.hasDelaySlot) {
                continue;
            }
            if (isRegisterJump(b)) {
                if (const auto table = analysis.jumpTableTargets.find(b.address);
                    table != analysis.jumpTableTargets.end()) {
                    std::for_each(table->second.begin(), table->second.end(), note);
                }
            } else if (isDirectJump(b)) {
                if (plan.jumpsToLabel(b)) {
                    note(jumpTarget(b));
                }
            } else if (b.isBranch) {
                note(branchTarget(b));
            }
        }
    }
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    return targets;
}

}  // namespace

void CodeGenerator::appendFastFunction(fmt::memory_buffer& out, const Function& function,
                                       const std::vector<Instruction>& instructions, bool includeHeaders) const {
    // Most instructions take 40 to 70 bytes; reserving avoids regrowing the buffer.
    constexpr std::size_t kBytesPerInstruction = 80;
    out.reserve(out.size() + 1024 + instructions.size() * kBytesPerInstruction);
    if (includeHeaders) {
        out.append(kIncludeBlock);
        out.append(std::string_view("#include \"ps2_gpr_locals.h\"\n\n"));
    }
    const AnalysisResult analysis = analyseForEmission(function, instructions);
    const LocalSet registers = namedRegisters(instructions);
    const auto resume = resumeEntryTargets.find(function.start);
    const FastPlan plan(*this, function, analysis, instructions, registers,
                        resume == resumeEntryTargets.end() ? std::vector<uint32_t>{} : resume->second);
    const std::string name = emittedName(*this, function.start);
    const std::vector<FunctionPiece> pieces = cutIntoPieces(function, instructions, analysis, pieceSize());
    const bool split = pieces.size() > 1;
    const std::vector<uint32_t> handovers = split ? handoverTargets(pieces, instructions, analysis, plan)
                                                  : std::vector<uint32_t>{};
    for (const FunctionPiece& piece : pieces) {
        FastWriter w(*this, relocationCallNames, out, function, analysis, plan, registers, emitInstructionComments,
                     piece, split, handovers);
        if (piece.first == 0) {
            w.writeRegisterMacros(registers);
        }
        if (split) {
            appendPieceOpening(out, name, static_cast<std::size_t>(&piece - pieces.data()));
        } else {
            appendFunctionOpening(out, function, name);
        }
        w.writeRegisterLocals(registers);
        w.writeEntryDispatch();
        for (std::size_t j = piece.first; j < piece.end;) {
            const Instruction& instruction = instructions[j];
            try {
                w.writeLabel(instruction.address);
                if (!instruction.hasDelaySlot) {
                    w.writeInstruction(instruction);
                    ++j;
                    continue;
                }
                if (j + 1 >= instructions.size() || instructions[j + 1].address != instruction.address + 4) {
                    throw std::runtime_error("Gate-3 accounting requires a decoded delay slot");
                }
                w.writeBranch(instruction, instructions[j + 1]);
                j += 2;
            } catch (const std::exception& error) {
                reportTranslationError(function, instruction, error);
                throw;
            }
        }
        if (piece.end < instructions.size()) {
            w.writePieceEnd();
            out.append(std::string_view("}\n\n"));
        } else {
            w.writeEnd(instructions);
            out.append(std::string_view("}\n"));
        }
    }
    if (split) {
        appendFunctionOpening(out, function, name);
        appendPieceLoop(out, name, pieces);
    }
    out.append(std::string_view("#undef EE_RELOAD\n"));
}

}  // namespace eegen
