// Fuzz target: duskvane-effects' reading of the game's main executable and the translation of its routines.
#include <cstdint>
#include <span>
#include <sstream>
#include <stdexcept>

#include "duskvane/routine_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> elf(data, size);
    if (!duskvane::looksLikeElf(elf)) return 0;
    std::ostringstream out;
    try {
        duskvane::writeRoutineFile(elf, out);
    } catch (const std::runtime_error&) {
        // A routine outside the loaded segments, or a translation the generator refuses: reported, not a fault.
    }
    return 0;
}
