// Emission of one complete guest function: includes, header, entry dispatch, labels and per-instruction text.
#include <algorithm>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string_view>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "eegen/code_generator.h"
#include "function_layout.h"
#include "function_pieces.h"
#include "instruction_comment.h"

namespace eegen {

namespace {

// The exception code of an address error on a load or an instruction fetch (AdEL).
constexpr int kAddressErrorOnFetch = 4;

}  // namespace

// The format string uses `{2}` twice, so the definition and the PS_LOG_ENTRY argument carry the
// same emitted name, while the leading comment shows `function.name` as it stands. The doubled
// brace prints a single one, which opens the body that appendFunction closes with its last append.
void appendFunctionOpening(fmt::memory_buffer& out, const Function& function, const std::string& name) {
    out.append(std::string_view("// Function: "));
    out.append(function.name);
    fmt::format_to(fmt::appender(out),
                   "\n// Address: 0x{0:x} - 0x{1:x}\n"
                   "void {2}(uint8_t* rdram, R5900Context* ctx, PS2Runtime *runtime) {{\n"
                   "#ifdef PS2_FUNCTION_LOG_TRACKER\n"
                   "    PS_LOG_ENTRY(\"{2}\");\n"
                   "#endif\n"
                   "\n",
                   function.start, function.end, name);
}

// An empty result from getFunctionName falls back to a name built from the start address, so a
// start of 0x1000 gives Errorfunc_1000 and the definition still has a valid identifier.
std::string emittedName(const CodeGenerator& generator, uint32_t start) {
    std::string name = generator.getFunctionName(start);
    return name.empty() ? fmt::format("Errorfunc_{:x}", start) : name;
}

// Sorting makes the case lines come out in ascending address order, whatever order the label
// container iterates in.
std::vector<uint32_t> sortedEntries(const AnalysisResult& analysis) {
    std::vector<uint32_t> entries(analysis.labels.begin(), analysis.labels.end());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Only reports: the caller still has to rethrow.
void reportTranslationError(const Function& function, const Instruction& instruction, const std::exception& error) {
    std::cerr << "Error in CodeGenerator::generateFunction while translating instruction\n"
              << "  Function: " << function.name << "\n"
              << fmt::format("  Start: 0x{:x}\n", function.start)
              << fmt::format("  Instruction address: 0x{:x}\n", instruction.address)
              << fmt::format("  Raw: 0x{:x}\n", instruction.raw) << "  What: " << error.what() << std::endl;
}

// Resume targets registered under this function's start address are merged into the branch
// targets, so the entry switch and the label lines work from one set. Each address in it needs a
// decoded instruction, or the generated goto names a label that is not there.
AnalysisResult CodeGenerator::analyseForEmission(const Function& function,
                                                 const std::vector<Instruction>& instructions) const {
    AnalysisResult analysis = collectInternalBranchTargets(function, instructions, nullptr);
    if (const auto resume = resumeEntryTargets.find(function.start); resume != resumeEntryTargets.end()) {
        analysis.labels.insert(resume->second.begin(), resume->second.end());
    }
    return analysis;
}

std::string CodeGenerator::generateFunction(const Function& function, const std::vector<Instruction>& instructions,
                                            bool includeHeaders) const {
    fmt::memory_buffer out;
    appendFunction(out, function, instructions, includeHeaders);
    return fmt::to_string(out);
}

void CodeGenerator::appendFunction(fmt::memory_buffer& out, const Function& function,
                                   const std::vector<Instruction>& instructions, bool includeHeaders) const {
    if (emissionMode == EmissionMode::Fast) {
        appendFastFunction(out, function, instructions, includeHeaders);
        return;
    }
    // Emitted text runs to about 300 bytes per instruction; reserving it up front avoids repeated regrowth.
    constexpr std::size_t kBytesPerInstruction = 320;
    out.reserve(out.size() + 1024 + instructions.size() * kBytesPerInstruction);
    if (includeHeaders) {
        out.append(kIncludeBlock);
    }

    const AnalysisResult analysis = analyseForEmission(function, instructions);
    const std::string name = emittedName(*this, function.start);
    const std::vector<FunctionPiece> pieces = cutIntoPieces(function, instructions, analysis, pieceSize());
    if (pieces.size() == 1) {
        appendFunctionOpening(out, function, name);
        appendExactPiece(out, function, instructions, analysis, pieces[0], false);
        out.append(std::string_view("}\n"));
        return;
    }
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        appendPieceOpening(out, name, k);
        appendExactPiece(out, function, instructions, analysis, pieces[k], true);
        out.append(std::string_view("}\n\n"));
    }
    appendFunctionOpening(out, function, name);
    appendPieceLoop(out, name, pieces);
}

// The entry dispatch and the instructions of one piece; of the whole function when it is not split. A later piece's
// first address is entered only from the piece before it.
void CodeGenerator::appendExactPiece(fmt::memory_buffer& out, const Function& function,
                                     const std::vector<Instruction>& instructions, const AnalysisResult& analysis,
                                     const FunctionPiece& piece, bool split) const {
    const auto to = fmt::appender(out);
    const bool later = split && piece.first != 0;
    if (later) {
        out.append(std::string_view("    const bool handedOver = onward;\n    onward = false;\n"));
    } else if (split) {
        out.append(std::string_view("    onward = false;\n"));
    }
    std::vector<uint32_t> entries = sortedEntries(analysis);
    std::erase_if(entries, [&](uint32_t entry) { return !piece.contains(entry); });
    if (!entries.empty()) {
        out.append(std::string_view("    switch (ctx->pc) {\n"));
        for (uint32_t entry : entries) {
            fmt::format_to(to, FMT_COMPILE("        case 0x{:x}u: goto label_{:x};\n"), entry, entry);
        }
        out.append(std::string_view("        default: break;\n    }\n"));
    }
    // Any other address is a jump the translation did not foresee (into the middle of the function, or through a
    // pointer that holds no code): running the function from its start would give a wrong answer. The runtime hears
    // of it as an address error on fetch, at ctx->pc.
    fmt::format_to(to,
                   "    if ({2}ctx->pc != 0x{0:x}u) {{ runtime->SignalException(ctx, {1}); return; }}\n\n"
                   "    ctx->pc = 0x{0:x}u;\n\n",
                   piece.start, kAddressErrorOnFetch, later ? "!handedOver || " : "");

    bool lastHadDelaySlot = false;
    for (std::size_t j = piece.first; j < piece.end;) {
        const Instruction& instruction = instructions[j];
        if (analysis.labels.contains(instruction.address)) {
            fmt::format_to(to, FMT_COMPILE("label_{:x}:\n"), instruction.address);
        }
        if (emitInstructionComments) {
            appendInstructionComment(out, instruction);
            out.push_back('\n');
        }
        try {
            lastHadDelaySlot = instruction.hasDelaySlot;
            if (instruction.hasDelaySlot) {
                if (j + 1 >= instructions.size() || instructions[j + 1].address != instruction.address + 4) {
                    throw std::runtime_error("Gate-3 accounting requires a decoded delay slot");
                }
                const Instruction& delaySlot = instructions[j + 1];
                if (analysis.labels.contains(delaySlot.address)) {
                    fmt::format_to(to, FMT_COMPILE("label_{:x}:\n"), delaySlot.address);
                }
                out.append(handleBranchDelaySlots(instruction, delaySlot, function, analysis, split ? &piece : nullptr));
                j += 2;
                continue;
            }
            fmt::format_to(to,
                           FMT_COMPILE("    ctx->pc = 0x{:x}u;\n"
                                       "    runtime->gate3CheckpointV1(ctx);\n"
                                       "    runtime->gate3BeginInstructionV1(ctx);\n"
                                       "    "),
                           instruction.address);
            out.append(translateInstruction(instruction));
            if (instruction.isMmio) {
                fmt::format_to(to, FMT_COMPILE(" // MMIO: 0x{:x}"), instruction.mmioAddress);
            }
            out.push_back('\n');
            ++j;
        } catch (const std::exception& error) {
            reportTranslationError(function, instruction, error);
            throw;
        }
    }
    if (piece.end < instructions.size()) {
        fmt::format_to(to, "    ctx->pc = 0x{:x}u; {}\n", piece.stop, kHandOn);
    } else if (!instructions.empty() && !lastHadDelaySlot) {
        fmt::format_to(to, "    ctx->pc = 0x{:x}u;\n", function.end);
    }
}

}  // namespace eegen
