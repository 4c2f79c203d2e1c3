# Warnings and sanitizer flags shared by every target of the project.

add_library(orvane_warnings INTERFACE)
target_compile_options(orvane_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)

# The lists are kept for builds outside this project that link its libraries (ee-run's recompiled programs).
if(ORVANE_SANITIZE)
  set(ORVANE_SANITIZE_COMPILE_OPTIONS -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
  set(ORVANE_SANITIZE_LINK_OPTIONS -fsanitize=address,undefined)
  add_compile_options(${ORVANE_SANITIZE_COMPILE_OPTIONS})
  add_link_options(${ORVANE_SANITIZE_LINK_OPTIONS})
endif()

# Every library and program links this for the common warning set.
function(orvane_target_defaults target)
  target_link_libraries(${target} PRIVATE orvane_warnings)
endfunction()

# For a command-line tool started once per input: with the C++ runtime linked in, it starts without loading and
# relocating the shared libstdc++, which costs milliseconds a run. Sanitizer and fuzzing builds keep the shared
# runtime their sanitizers expect.
function(orvane_link_runtime_statically target)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT ORVANE_SANITIZE AND NOT ORVANE_FUZZ)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
