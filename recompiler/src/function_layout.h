// The parts of an emitted function that both emission modes write alike: includes, opening lines, entry list.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "eegen/code_generator.h"

namespace eegen {

inline constexpr std::string_view kIncludeBlock =
    "#include \"ps2_runtime_macros.h\"\n"
    "#include \"ps2_runtime.h\"\n"
    "#include \"ps2_recompiled_functions.h\"\n"
    "#include \"ps2_recompiled_stubs.h\"\n"
    "\n"
    "#include \"ps2_syscalls.h\"\n"
    "#include \"ps2_stubs.h\"\n"
    "\n"
    "#ifdef PS2_FUNCTION_LOG_TRACKER\n"
    "#include \"ps2_log.h\"\n"
    "#endif\n"
    "\n";

// The C++ name of the function starting at the address, "Errorfunc_" and the address when it has none.
std::string emittedName(const CodeGenerator& generator, uint32_t start);

// The header comment, the signature and the optional entry log of a function named `name`.
void appendFunctionOpening(fmt::memory_buffer& out, const Function& function, const std::string& name);

// The labels in ascending order.
std::vector<uint32_t> sortedEntries(const AnalysisResult& analysis);

// The multi-line report written to the error stream before a translation error is passed on.
void reportTranslationError(const Function& function, const Instruction& instruction, const std::exception& error);

}  // namespace eegen
