// The code generator: turns the decoded instructions of one guest function into the text of one C++ function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "eegen/instruction.h"

namespace eegen {

// A symbol of the program, as found in the ELF or supplied by the caller.
struct Symbol {
    std::string name;
    uint32_t address = 0;
    uint32_t size = 0;
    bool isFunction = false;  // only function symbols give function names
    bool auxFlag1 = false;    // carried for outside drivers
    bool auxFlag2 = false;    // carried for outside drivers
};

// A loaded section of the program; the generator borrows the caller's list.
struct Section {
    std::string name;
    uint32_t address = 0;
    uint32_t size = 0;
    uint32_t auxValue = 0;  // carried for outside drivers
    bool isCode = false;
    bool auxFlags[3] = {false, false, false};  // carried for outside drivers
    const uint8_t* data = nullptr;              // the bytes as loaded, null without file data
    bool readOnly = false;  // the program cannot write the section, so its bytes stay as loaded
};

// One guest function to emit: [start, end) and its decoded words in address order.
struct Function {
    std::string name;
    uint32_t start = 0;
    uint32_t end = 0;
    std::vector<Instruction> instructions;
    std::vector<uint32_t> auxListA;  // carried for outside drivers
    std::vector<uint32_t> auxListB;  // carried for outside drivers
    bool isRecompiled = false;
    bool isStub = false;
    bool isLibraryStub = false;
};

// ELF entry information used when writing the registration file.
struct BootstrapInfo {
    bool valid = false;
    uint32_t entry = 0;
    uint32_t auxValue1 = 0;
    uint32_t auxValue2 = 0;
    uint32_t auxValue3 = 0;
    std::string entryName;
};

struct JumpTableEntry {
    uint32_t index = 0;   // case value
    uint32_t target = 0;  // guest address the case jumps to
};

struct JumpTable {
    uint32_t address = 0;
    std::vector<JumpTableEntry> entries;
};

// A jump through a table of addresses in read-only memory, in straight-line code:
//   SLL scaled, index, 2; ADDU address, scaled, base (either order); LW target, offset(address); JR target.
// Whenever the base holds one of the tables' baseValue at the ADDU and the index held at the SLL is below that
// table's size, the jump goes to its entries[index].
struct TableJump {
    struct Table {
        uint32_t baseValue = 0;
        std::vector<uint32_t> entries;  // the table's words in order
    };
    uint32_t shiftAddress = 0;
    uint32_t addAddress = 0;
    uint32_t indexRegister = 0;
    uint32_t baseRegister = 0;
    std::vector<Table> tables;  // one, unless the analysis had to guess the base among several
};

// What the control-flow analysis learned about one function.
struct AnalysisResult {
    std::unordered_set<uint32_t> labels;                // addresses that get a label
    std::unordered_set<uint32_t> crossFunctionEntries;  // targets strictly inside other recompiled functions
    std::unordered_set<uint32_t> reentryPoints;         // backward targets and call return addresses
    std::unordered_set<uint32_t> fallbackEntries;       // every address, when an indirect jump stays unresolved
    std::unordered_map<uint32_t, std::vector<uint32_t>> jumpTableTargets;  // indirect jump -> table targets
    std::unordered_map<uint32_t, TableJump> tableJumps;  // indirect jump -> its read of a read-only table
};

// Adds to `entries` the targets of one function's direct jumps and branches that lie strictly inside another of
// `functions` (sorted by start), under the start of the function that holds them: the entries a whole program needs
// besides function starts, for CodeGenerator::setResumeEntryTargets.
void addCrossFunctionTargets(const std::vector<Function>& functions, const Function& function,
                             const std::vector<Instruction>& instructions,
                             std::unordered_map<uint32_t, std::vector<uint32_t>>& entries);

// How the statement of an instruction reaches the runtime, which reads the registers in the context: not at all,
// always, or as the one call of a block under a condition (the conditional traps).
enum class RuntimeUse : uint8_t { none, always, guarded };

// The statement of a guarded service in two: the condition up to the opening of its block, and the call with the
// block's end.
struct GuardedStatement {
    std::string guard;
    std::string call;
};

// What a call to a function may do with the general registers, one bit per register ($zero has none): the ones it may
// read before writing them, itself or through anything it calls or jumps to (their values must be in the context when
// it starts), and the ones it may write. A call whose callee is not known may do anything.
struct CallSummary {
    static constexpr uint32_t kEveryRegister = ~1u;
    uint32_t reads = kEveryRegister;
    uint32_t writes = kEveryRegister;

    // The registers the call needs in the context before it starts: the ones it may read, and the ones it may write
    // (a register it may leave unwritten is read again after it all the same).
    uint32_t touched() const { return reads | writes; }
    bool operator==(const CallSummary&) const = default;
};

// What one function does with the registers apart from the functions it calls: made for every function of a program
// by CodeGenerator::describeFlow, then solved together by summarizeCalls.
struct FunctionFlow;

// Prints a single-precision constant as C++ source text ("16.0f", "-INFINITY").
std::string formatFloatLiteral(float value);

// Applies the VU0 destination mask of the instruction to a statement that writes the accumulator.
std::string accDestMask(const Instruction& instruction, std::string statement);

// How generateFunction lays out a function.
//   Exact: ctx->pc and the accounting calls at every instruction, registers in the context, calls through the
//          runtime's function table; the text duskvane-effects emits for the game runtime.
//   Fast:  for whole programs: registers in locals, ctx->pc stored only where it can be observed, direct calls to
//          known functions and dense entry dispatch. Needs "ps2_gpr_locals.h" after the runtime's macros.
enum class EmissionMode : uint8_t { Exact, Fast };

// Whose rules the translation follows where the R5900 and the MIPS instruction sets it runs differ: the R5900's own
// floating point (SQRT.S reads ft, division by zero gives the largest magnitude, no infinities or NaNs, conversions
// saturate, no doubles), or that of MIPS I to III (SQRT.S reads fs, IEEE infinities and the MIPS FPU's default NaN,
// conversions of what a word cannot hold give 0x7fffffff, CVT.W rounds as the control register says, doubles in
// even/odd register pairs).
enum class InstructionSet : uint8_t { R5900, MipsIToIII };

struct FunctionPiece;

// How many instructions a function may have before it is emitted in pieces, by mode, unless
// CodeGenerator::setPieceInstructions says otherwise. Measured with GCC at -O1 on SQLite's bytecode interpreter
// (12,000 instructions): its exact-mode text took 755 CPU-s whole, 47 in pieces of 4000, 19 in pieces of 2000; its
// fast-mode text 14 CPU-s whole, 11 in pieces of 2000, where each handover between pieces stores and loads the
// locals and made its run 1.45 times as long. The fast mode splits only where its cost would be minutes.
inline constexpr std::size_t kExactPieceInstructions = 2000;
inline constexpr std::size_t kFastPieceInstructions = 20000;

class CodeGenerator {
public:
    // The section list is borrowed and must outlive the generator.
    CodeGenerator(const std::vector<Symbol>& symbols, const std::vector<Section>& sections);

    void setRenamedFunctions(const std::unordered_map<uint32_t, std::string>& names);
    void setRelocationCallNames(const std::unordered_map<uint32_t, std::string>& names);
    void setConfiguredJumpTables(const std::vector<JumpTable>& tables);
    void setResumeEntryTargets(const std::unordered_map<uint32_t, std::vector<uint32_t>>& targets);
    void setBootstrapInfo(const BootstrapInfo& info);
    void setEmitInstructionComments(bool emit);
    void setEmissionMode(EmissionMode mode);
    // Whether a switch's table base may come from a LUI farther back than the 20 instructions before its add (a
    // compiler builds it once ahead of the loop around the switch). Always so in the fast mode; the exact mode
    // follows it when this is set, as ee-recompile does for whole programs, where an interpreter's one big switch
    // would otherwise make every word of its function a label (and its compile take minutes).
    void setFollowHoistedTableBases(bool follow);
    // Whether the fast mode's analysis takes a switch's table from the addresses its function builds when it cannot
    // follow the base (on by default; function discovery, which has its own reading of such tables, turns it off).
    void setGuessTableBases(bool guess);
    void setInstructionSet(InstructionSet set);
    // Whether an instruction the translators have no statement for raises the reserved-instruction exception at its
    // address instead of standing as a comment. ee-recompile sets it for whole programs, where a silent comment would
    // compute a wrong result (a double in R5900 code, say); the game's routines keep the
    // comment their text is specified with.
    void setStopAtUntranslated(bool stop);
    // What the program's functions do with the registers, by start (from summarizeCalls). The fast mode's calls to
    // them then store before the call only the registers the callee may read or write and read again after it only
    // the ones it may write; calls to any other function store and read every register.
    void setCallSummaries(std::unordered_map<uint32_t, CallSummary> summaries);
    // The summary of a direct call or jump from `caller` to `target`: every register unless the target is a
    // function emitted as a C++ function with a summary.
    CallSummary callSummary(const Function& caller, uint32_t target) const;
    // Whether a J or JAL from `caller` to `target`, when it is no jump inside the caller, calls the C++ function
    // emitted for the target (else the runtime looks the address up).
    bool callsEmittedFunction(const Function& caller, uint32_t target) const;
    // The flow of registers through one function, as the fast mode emits it, for summarizeCalls.
    FunctionFlow describeFlow(const Function& function, const std::vector<Instruction>& instructions) const;
    // A function of more instructions than this is emitted as several C++ functions of about this many instructions
    // each, whose compile cost grows with their size where one function's grows faster; 0 never splits. The
    // defaults (above) suit GCC at -O1 and leave every routine of the game whole.
    void setPieceInstructions(std::size_t instructions);

    const Symbol* findSymbolByAddress(uint32_t address) const;
    std::string getFunctionName(uint32_t address) const;
    std::string sanitizeFunctionName(const std::string& name) const;

    // The complete text of one emitted function; throws std::runtime_error on a missing delay slot.
    std::string generateFunction(const Function& function, const std::vector<Instruction>& instructions,
                                 bool includeHeaders) const;
    // The same text appended to `out`, so a caller emitting many functions reuses one buffer.
    void appendFunction(fmt::memory_buffer& out, const Function& function,
                        const std::vector<Instruction>& instructions, bool includeHeaders) const;

    // The text standing for a branch or jump together with its delay slot, in the piece of a split function that
    // holds it (null: the function is whole).
    std::string handleBranchDelaySlots(const Instruction& branch, const Instruction& delaySlot,
                                       const Function& function, const AnalysisResult& analysis,
                                       const FunctionPiece* piece = nullptr) const;

    // Labels and jump tables of one function; `functions` may be null.
    AnalysisResult collectInternalBranchTargets(const Function& function, const std::vector<Instruction>& instructions,
                                                const std::vector<Function>* functions) const;

    std::string generateJumpTableSwitch(const Instruction& instruction, uint32_t address,
                                        const std::vector<JumpTableEntry>& entries) const;

    // The registration file defining registerAllFunctions; throws when the entry has no name.
    std::string generateFunctionRegistration(const std::vector<Function>& functions,
                                             const std::unordered_map<uint32_t, std::string>& stubNames) const;

    // ---- Instruction translators -------------------------------------------------------------------------------
    // Pure functions of the instruction record returning one statement text without indentation or trailing line
    // feed. Implemented in the translator sources; declarations in this block may be adjusted by their authors.
    std::string translateInstruction(const Instruction& instruction) const;
    // How the statement translateInstruction writes for the instruction calls the runtime.
    RuntimeUse runtimeUse(const Instruction& instruction) const;
    // The statement of an instruction whose runtime use is guarded, split where its block opens.
    GuardedStatement translateGuardedService(const Instruction& instruction) const;
    std::string translateSpecialInstruction(const Instruction& instruction) const;
    std::string translateRegimmInstruction(const Instruction& instruction) const;

    std::string translateCOP0Instruction(const Instruction& instruction) const;
    std::string translateFPUInstruction(const Instruction& instruction) const;

    std::string translateMMIInstruction(const Instruction& instruction) const;
    std::string translateMMI0Instruction(const Instruction& instruction) const;
    std::string translateMMI1Instruction(const Instruction& instruction) const;
    std::string translateMMI2Instruction(const Instruction& instruction) const;
    std::string translateMMI3Instruction(const Instruction& instruction) const;
    std::string translatePMFHLInstruction(const Instruction& instruction) const;

    std::string translateVUInstruction(const Instruction& instruction) const;
    std::string translateVU_VADD_Field(const Instruction& instruction) const;
    std::string translateVU_VSUB_Field(const Instruction& instruction) const;
    std::string translateVU_VMUL_Field(const Instruction& instruction) const;
    std::string translateVU_VMADD_Field(const Instruction& instruction) const;
    std::string translateVU_VMSUB_Field(const Instruction& instruction) const;
    std::string translateVU_VMAX_Field(const Instruction& instruction) const;
    std::string translateVU_VMINI_Field(const Instruction& instruction) const;
    std::string translateVU_VADDA_Field(const Instruction& instruction) const;
    std::string translateVU_VSUBA_Field(const Instruction& instruction) const;
    std::string translateVU_VMADDA_Field(const Instruction& instruction) const;
    std::string translateVU_VMSUBA_Field(const Instruction& instruction) const;
    std::string translateVU_VMULA_Field(const Instruction& instruction) const;
    std::string translateVU_VADD(const Instruction& instruction) const;
    std::string translateVU_VSUB(const Instruction& instruction) const;
    std::string translateVU_VMUL(const Instruction& instruction) const;
    std::string translateVU_VMADD(const Instruction& instruction) const;
    std::string translateVU_VMSUB(const Instruction& instruction) const;
    std::string translateVU_VMAX(const Instruction& instruction) const;
    std::string translateVU_VMINI(const Instruction& instruction) const;
    std::string translateVU_VOPMSUB(const Instruction& instruction) const;
    std::string translateVU_VADDq(const Instruction& instruction) const;
    std::string translateVU_VSUBq(const Instruction& instruction) const;
    std::string translateVU_VMULq(const Instruction& instruction) const;
    std::string translateVU_VMADDq(const Instruction& instruction) const;
    std::string translateVU_VMSUBq(const Instruction& instruction) const;
    std::string translateVU_VADDi(const Instruction& instruction) const;
    std::string translateVU_VSUBi(const Instruction& instruction) const;
    std::string translateVU_VMULi(const Instruction& instruction) const;
    std::string translateVU_VMADDi(const Instruction& instruction) const;
    std::string translateVU_VMSUBi(const Instruction& instruction) const;
    std::string translateVU_VMAXi(const Instruction& instruction) const;
    std::string translateVU_VMINIi(const Instruction& instruction) const;
    std::string translateVU_VADDA(const Instruction& instruction) const;
    std::string translateVU_VSUBA(const Instruction& instruction) const;
    std::string translateVU_VMULA(const Instruction& instruction) const;
    std::string translateVU_VMADDA(const Instruction& instruction) const;
    std::string translateVU_VMSUBA(const Instruction& instruction) const;
    std::string translateVU_VADDAq(const Instruction& instruction) const;
    std::string translateVU_VSUBAq(const Instruction& instruction) const;
    std::string translateVU_VMULAq(const Instruction& instruction) const;
    std::string translateVU_VMADDAq(const Instruction& instruction) const;
    std::string translateVU_VMSUBAq(const Instruction& instruction) const;
    std::string translateVU_VADDAi(const Instruction& instruction) const;
    std::string translateVU_VSUBAi(const Instruction& instruction) const;
    std::string translateVU_VMULAi(const Instruction& instruction) const;
    std::string translateVU_VMADDAi(const Instruction& instruction) const;
    std::string translateVU_VMSUBAi(const Instruction& instruction) const;
    std::string translateVU_VIADDI(const Instruction& instruction) const;
    std::string translateVU_VCALLMS(const Instruction& instruction) const;
    std::string translateVU_VLQI(const Instruction& instruction) const;
    std::string translateVU_VSQI(const Instruction& instruction) const;
    std::string translateVU_VLQD(const Instruction& instruction) const;
    std::string translateVU_VSQD(const Instruction& instruction) const;
    std::string translateVU_VDIV(const Instruction& instruction) const;
    std::string translateVU_VRSQRT(const Instruction& instruction) const;
    std::string translateVU_VMTIR(const Instruction& instruction) const;
    std::string translateVU_VMFIR(const Instruction& instruction) const;
    std::string translateVU_VILWR(const Instruction& instruction) const;
    std::string translateVU_VISWR(const Instruction& instruction) const;
    std::string translateVU_VRGET(const Instruction& instruction) const;
    std::string translateVU_VITOF(const Instruction& instruction, int shift) const;
    std::string translateVU_VFTOI(const Instruction& instruction, int shift) const;
    // ---- End of instruction translators ------------------------------------------------------------------------

private:
    void appendFastFunction(fmt::memory_buffer& out, const Function& function,
                            const std::vector<Instruction>& instructions, bool includeHeaders) const;
    void appendExactPiece(fmt::memory_buffer& out, const Function& function,
                          const std::vector<Instruction>& instructions, const AnalysisResult& analysis,
                          const FunctionPiece& piece, bool split) const;
    // Labels of the function, with its resume entries.
    AnalysisResult analyseForEmission(const Function& function, const std::vector<Instruction>& instructions) const;

    std::vector<Symbol> symbolsByAddress;  // ascending, one per address
    std::unordered_map<uint32_t, std::string> renamedFunctions;
    std::unordered_map<uint32_t, std::string> relocationCallNames;
    std::unordered_map<uint32_t, std::vector<uint32_t>> configuredJumpTables;
    std::unordered_map<uint32_t, std::vector<uint32_t>> resumeEntryTargets;
    std::unordered_map<uint32_t, CallSummary> callSummaries;
    const std::vector<Section>& sections;
    BootstrapInfo bootstrapInfo;
    bool emitInstructionComments = true;
    EmissionMode emissionMode = EmissionMode::Exact;
    bool followHoistedTableBases = false;
    bool guessTableBases = true;
    InstructionSet instructionSet = InstructionSet::R5900;
    bool stopAtUntranslated = false;
    std::optional<std::size_t> pieceInstructions;
    std::size_t pieceSize() const;

    // translateInstruction's statement before the stop at untranslated instructions.
    std::string translateStatement(const Instruction& instruction) const;
    bool stopsAsUntranslated(const Instruction& instruction) const;
};

}  // namespace eegen
