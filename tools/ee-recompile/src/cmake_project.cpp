// The CMake project that builds an output set with a runtime.
#include "cmake_project.h"

#include "eerecompile/program_recompiler.h"

namespace eerecompile {

std::string cmakeProject(unsigned sources) {
    std::string text(kProjectHeading);
    text += R"(#
#   cmake -S <this folder> -B <build folder> -G Ninja -DEE_RUNTIME=<runtime.cmake>
#   cmake --build <build folder>
#
# EE_RUNTIME names a CMake file that defines the target ee_runtime: the runtime's headers (ps2_runtime.h and
# ps2_runtime_macros.h), the options the emitted code is compiled with, and the libraries that provide main().
# A project that adds this folder with add_subdirectory() may define ee_runtime itself instead. EE_PROGRAM_NAME
# names the program (default ee_program).
#
# Each source file compiles on its own and none grows past ee-recompile's --max-file-bytes, so the build spreads
# over every core with Ninja, caches with -DCMAKE_CXX_COMPILER_LAUNCHER=ccache, and spreads over machines with
# -DCMAKE_CXX_COMPILER_LAUNCHER=distcc (or icecc).
cmake_minimum_required(VERSION 3.16)
project(ee_program LANGUAGES CXX)

if(NOT TARGET ee_runtime)
  if(NOT EE_RUNTIME)
    message(FATAL_ERROR "Set EE_RUNTIME to the CMake file that defines the target ee_runtime.")
  endif()
  include(${EE_RUNTIME})
endif()
if(NOT EE_PROGRAM_NAME)
  set(EE_PROGRAM_NAME ee_program)
endif()

add_executable(${EE_PROGRAM_NAME}
)";
    fmt::format_to(std::back_inserter(text), "  {}\n", kRegistrationSource);
    for (unsigned index = 0; index < sources; ++index) {
        fmt::format_to(std::back_inserter(text), "  {}\n", functionSourceName(index));
    }
    text += R"()
target_include_directories(${EE_PROGRAM_NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(${EE_PROGRAM_NAME} PRIVATE ee_runtime)
)";
    return text;
}

}  // namespace eerecompile
