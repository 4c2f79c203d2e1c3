// The CMake project that builds an output set with a runtime.
#pragma once

#include <string>
#include <string_view>

namespace eerecompile {

// The first line of the CMake project, by which an earlier output set is known.
inline constexpr std::string_view kProjectHeading =
    "# Written by ee-recompile: builds the recompiled program with a runtime.\n";

// A CMake project that builds the output set into one program with the runtime named by EE_RUNTIME.
std::string cmakeProject(unsigned sources);

}  // namespace eerecompile
