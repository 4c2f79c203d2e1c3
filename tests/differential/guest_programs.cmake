# Builds guest C programs for MIPS, recompiles them with ee-recompile and links the result with the program runtime.
#
# orvane_guest_elf(<name> <isa> <output-variable> SOURCES <files...> [GUEST_FLAGS <flags...>])
#   <isa> is mips2 (what qemu-mipsel runs) or r5900 (the Emotion Engine's instruction set). Creates the ELF file
#   ${CMAKE_CURRENT_BINARY_DIR}/<name>_<isa>.elf (ee-run recompiles and runs it); <output-variable> receives its
#   path.
#
# orvane_guest_program(<name> <isa> <output-variable> SOURCES <files...> [OPTIMIZE <flag>] [FILES <n>]
#                      [GUEST_FLAGS <flags...>] [MODES <fast|exact>...])
#   The same ELF file, and also native program targets recompiled at build time that take that ELF file as their
#   argument, one per ee-recompile emission mode (default: fast): diffrun_<name>_<isa> for the fast mode and
#   diffrun_<name>_<isa>_exact for the exact mode.
find_program(ORVANE_MIPSEL_GCC mipsel-linux-gnu-gcc)
find_program(ORVANE_QEMU_MIPSEL qemu-mipsel)
# Programs built against a real C library.
include(${CMAKE_CURRENT_LIST_DIR}/libc/guest_libc.cmake)

set(ORVANE_GUEST_DIR "${CMAKE_CURRENT_LIST_DIR}/guest")
set(ORVANE_GUEST_FLAGS -O2 -G0 -mno-abicalls -fno-pic -static -nostdlib -ffreestanding -fno-stack-protector
    -fno-asynchronous-unwind-tables -fno-math-errno -msingle-float -Wl,-e,_start -Wl,--build-id=none)
# MIPS II keeps single-precision values in odd FPU registers too; qemu runs them, so the assembler's note is muted.
set(ORVANE_GUEST_ISA_FLAGS_mips2 -march=mips2 -Wa,--no-warn)
set(ORVANE_GUEST_ISA_FLAGS_r5900 -march=r5900)
include(${PROJECT_SOURCE_DIR}/runtime/recompiled_code.cmake)

function(orvane_guest_elf name isa out_elf)
  cmake_parse_arguments(PARSE_ARGV 3 guest "" "" "SOURCES;GUEST_FLAGS")
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${name}_${isa}.elf)
  set(minilib ${ORVANE_GUEST_DIR}/minilib.c ${ORVANE_GUEST_DIR}/minilib.h)
  add_custom_command(
    OUTPUT ${elf}
    COMMAND ${ORVANE_MIPSEL_GCC} ${ORVANE_GUEST_FLAGS} ${ORVANE_GUEST_ISA_FLAGS_${isa}} ${guest_GUEST_FLAGS}
            -I${ORVANE_GUEST_DIR}
            -o ${elf} ${guest_SOURCES} ${ORVANE_GUEST_DIR}/minilib.c
    DEPENDS ${guest_SOURCES} ${minilib}
    COMMENT "Building the guest program ${name} for ${isa}")
  set(${out_elf} ${elf} PARENT_SCOPE)
endfunction()

function(orvane_guest_program name isa out_elf)
  cmake_parse_arguments(PARSE_ARGV 3 guest "" "OPTIMIZE;FILES" "SOURCES;GUEST_FLAGS;MODES")
  if(NOT guest_OPTIMIZE)
    set(guest_OPTIMIZE ${ORVANE_RECOMPILED_OPTIMIZE})
  endif()
  if(NOT guest_FILES)
    set(guest_FILES 1)
  endif()
  if(NOT guest_MODES)
    set(guest_MODES fast)
  endif()
  orvane_guest_elf(${name} ${isa} elf SOURCES ${guest_SOURCES} GUEST_FLAGS ${guest_GUEST_FLAGS})

  foreach(mode IN LISTS guest_MODES)
    set(target diffrun_${name}_${isa})
    if(mode STREQUAL "exact")
      string(APPEND target _exact)
    endif()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/recompiled/${target})
    set(sources ${out}/ee_registration.cpp)
    math(EXPR last "${guest_FILES} - 1")
    foreach(i RANGE ${last})
      list(APPEND sources ${out}/ee_functions_${i}.cpp)
    endforeach()
    add_custom_command(
      OUTPUT ${sources} ${out}/ee_functions.h
      # The sources are named before the build, so the file count is fixed by FILES alone, never split by size.
      COMMAND ee-recompile --mode=${mode} --files ${guest_FILES} --max-file-bytes 4294967295 ${elf} ${out}
      DEPENDS ee-recompile ${elf}
      COMMENT "Recompiling ${name} for ${isa} in the ${mode} mode")
    set_source_files_properties(${sources} PROPERTIES
                                COMPILE_OPTIONS "-w;${guest_OPTIMIZE};${ORVANE_RECOMPILED_CODE_OPTIONS}")

    add_executable(${target} ${PROJECT_SOURCE_DIR}/runtime/program/src/run_main.cpp ${sources})
    target_include_directories(${target} PRIVATE ${out})
    target_link_libraries(${target} PRIVATE orvane_program_runtime)
    target_link_options(${target} PRIVATE ${ORVANE_RECOMPILED_LINK_OPTIONS})
  endforeach()
  set(${out_elf} ${elf} PARENT_SCOPE)
endfunction()
