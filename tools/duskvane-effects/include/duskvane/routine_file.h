// Writes the C++ source of the game's fixed battle and effect routines, translated from its main executable.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

namespace duskvane {

struct Routine {
    std::string_view name;
    uint32_t address;
    uint32_t size;
};

// The routines the file holds, in file order; each covers [address, address + size).
extern const std::array<Routine, 16> kRoutines;

// Exit statuses of the command line.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // output not written completely, or translation stopped
inline constexpr int kExitUsage = 2;    // wrong argument count, or an input that is not an ELF file

inline constexpr std::size_t kMinimumElfSize = 52;

// True when the bytes are at least an ELF file header long and start with the ELF magic.
bool looksLikeElf(std::span<const uint8_t> elf);

// Writes the whole routine file for the ELF image to `out`. Throws std::runtime_error with the message
// "address outside ELF load segment" when a routine word lies in no loadable segment of the file.
void writeRoutineFile(std::span<const uint8_t> elf, std::ostream& out);

// The command line: `duskvane-effects input-elf output-cpp`. Returns the exit status.
int runCommandLine(int argc, const char* const* argv, std::ostream& errors);

}  // namespace duskvane
