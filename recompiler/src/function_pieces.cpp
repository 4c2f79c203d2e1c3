// Where a huge function is cut into pieces, and the loop that runs them.
#include "function_pieces.h"

#include <algorithm>

#include <fmt/compile.h>

#include "branch_kinds.h"
#include "instruction_fields.h"

namespace eegen {

namespace {

// Whether the function may be cut before instruction `j`: not between a branch and its delay slot, and not inside a
// table jump's instructions (the fast mode notes the index and the base on the way to the jump).
bool mayCutBefore(const std::vector<Instruction>& instructions, const AnalysisResult& analysis, std::size_t j) {
    if (j == 0 || j >= instructions.size() || instructions[j - 1].hasDelaySlot) {
        return false;
    }
    const uint32_t address = instructions[j].address;
    return std::none_of(analysis.tableJumps.begin(), analysis.tableJumps.end(), [&](const auto& table) {
        return table.second.shiftAddress < address && address <= table.first;
    });
}

// Whether the code before instruction `j` never runs on into it: a jump or an always-taken branch that does not link,
// with its delay slot.
bool nothingRunsInto(const std::vector<Instruction>& instructions, std::size_t j) {
    if (j < 2 || !instructions[j - 2].hasDelaySlot) {
        return false;
    }
    const Instruction& b = instructions[j - 2];
    const bool links = factsOf(b).has(orvane::mips::kLinks);
    return !links && (factsOf(b).has(orvane::mips::kEndsBlock) || (b.isBranch && isAlwaysTaken(b)));
}

// The cut for a piece that should end near `aim`: the last place before it where nothing runs on, within a quarter of
// a piece; else the last place the function may be cut; else the first after it.
std::size_t cutNear(const std::vector<Instruction>& instructions, const AnalysisResult& analysis, std::size_t first,
                    std::size_t aim, std::size_t size) {
    const std::size_t lowest = first + std::max<std::size_t>(1, size - size / 4);
    for (std::size_t j = aim; j >= lowest; --j) {
        if (nothingRunsInto(instructions, j) && mayCutBefore(instructions, analysis, j)) {
            return j;
        }
    }
    for (std::size_t j = aim; j > first; --j) {
        if (mayCutBefore(instructions, analysis, j)) {
            return j;
        }
    }
    std::size_t j = aim + 1;
    while (j < instructions.size() && !mayCutBefore(instructions, analysis, j)) {
        ++j;
    }
    return j;
}

}  // namespace

std::vector<FunctionPiece> cutIntoPieces(const Function& function, const std::vector<Instruction>& instructions,
                                         const AnalysisResult& analysis, std::size_t most) {
    const std::size_t count = instructions.size();
    if (most == 0 || count <= most) {
        return {FunctionPiece{0, count, function.start, function.end, true, function.start, function.end}};
    }
    const std::size_t pieces = (count + most - 1) / most;
    const std::size_t size = (count + pieces - 1) / pieces;
    std::vector<FunctionPiece> cut;
    for (std::size_t first = 0; first < count;) {
        const std::size_t end = count - first <= size + size / 4 ? count
                                                                 : cutNear(instructions, analysis, first, first + size, size);
        cut.push_back({first, end, first == 0 ? function.start : instructions[first].address, 0, first == 0,
                       function.start, function.end});
        first = end;
    }
    for (std::size_t k = 0; k + 1 < cut.size(); ++k) {
        cut[k].stop = cut[k + 1].start;
    }
    cut.back().stop = function.end;
    return cut;
}

std::string pieceName(const std::string& name, std::size_t index) { return fmt::format("{}__piece{}", name, index); }

void appendPieceOpening(fmt::memory_buffer& out, const std::string& name, std::size_t index) {
    fmt::format_to(fmt::appender(out),
                   "[[gnu::noinline]] static void {}(uint8_t* rdram, R5900Context* ctx, PS2Runtime *runtime, bool& onward) {{\n",
                   pieceName(name, index));
}

void appendPieceLoop(fmt::memory_buffer& out, const std::string& name, const std::vector<FunctionPiece>& pieces) {
    const auto to = fmt::appender(out);
    out.append(std::string_view("    bool onward = false;\n    do {\n"));
    for (std::size_t k = pieces.size() - 1; k > 0; --k) {
        fmt::format_to(to, FMT_COMPILE("        if (ctx->pc - 0x{:x}u < 0x{:x}u) {}(rdram, ctx, runtime, onward);\n"
                                       "        else\n"),
                       pieces[k].start, pieces[k].stop - pieces[k].start, pieceName(name, k));
    }
    fmt::format_to(to, FMT_COMPILE("        {}(rdram, ctx, runtime, onward);\n    }} while (onward);\n}}\n"),
                   pieceName(name, 0));
}

}  // namespace eegen
