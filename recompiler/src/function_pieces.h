// A huge guest function as several C++ functions ("pieces"), each over one stretch of its instructions.
//
// The compiler's cost for one C++ function grows faster than its size (at -O1, GCC's clean-up of the control-flow
// graph and its incremental SSA updates): SQLite's bytecode interpreter, 12,000 guest instructions, took it more than
// ten minutes in the exact mode. Pieces of a bounded size cost it time in proportion to their size. The function keeps
// its name and becomes a loop that runs the piece owning ctx->pc while a piece hands control on:
//
//     void name(...) { bool onward = false; do { <the piece owning ctx->pc>(..., onward); } while (onward); }
//
// A transfer to an address of another piece sets ctx->pc to it, sets `onward` and returns; the piece that owns the
// address then enters at its label, so the native stack never grows. Every other way out of a piece is a way out of
// the function, with the text it has in a function of one piece. Each piece begins with an entry dispatch over its
// own labels; its first address is entered only when the piece before runs into it, so the runtime's entries are
// the same as before and every address without one faults alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "eegen/code_generator.h"

namespace eegen {

// The instructions [first, end) of a function, at the addresses [start, stop): a piece owns the addresses from its
// first instruction to the next piece's first, the last piece up to the function's end.
// Piece 0 also owns every address outside the function's range [functionStart, functionEnd).
struct FunctionPiece {
    std::size_t first = 0;
    std::size_t end = 0;
    uint32_t start = 0;
    uint32_t stop = 0;
    bool ownsOutside = false;
    uint32_t functionStart = 0;
    uint32_t functionEnd = 0;

    bool contains(uint32_t address) const {
        return address - start < stop - start ||
               (ownsOutside && address - functionStart >= functionEnd - functionStart);
    }
};

// The pieces of a function, ascending, of at most `most` instructions each where the instructions allow; one piece
// when the function is no longer than that. A cut never parts a branch from its delay slot nor a table jump from
// the instructions its dispatch reads values at, and falls after a transfer that never runs on where one is near.
std::vector<FunctionPiece> cutIntoPieces(const Function& function, const std::vector<Instruction>& instructions,
                                         const AnalysisResult& analysis, std::size_t most);

// The C++ name of piece `index` of the function emitted as `name`.
std::string pieceName(const std::string& name, std::size_t index);

// The opening of a piece's definition; its body follows, then "}\n".
void appendPieceOpening(fmt::memory_buffer& out, const std::string& name, std::size_t index);

// The function itself: the loop that runs the piece owning ctx->pc while one hands control on. Piece 0, which holds
// the function's start, also takes every address outside the function, which its dispatch refuses.
void appendPieceLoop(fmt::memory_buffer& out, const std::string& name, const std::vector<FunctionPiece>& pieces);

// The statement that hands control to the piece owning ctx->pc.
inline constexpr std::string_view kHandOn = "onward = true; return;";

}  // namespace eegen
