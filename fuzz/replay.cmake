# The fuzz targets' entry points built with the project's own compiler as regression programs, and one test per
# target that replays its seed corpus and its stored regression inputs (fuzz/regressions/<name>/).
include(${CMAKE_CURRENT_LIST_DIR}/seeds.cmake)

# orvane_add_fuzz_replay(<name> SOURCES <files...> LIBRARIES <targets...> [INCLUDES <folders...>] [INPUTS <paths...>])
function(orvane_add_fuzz_replay name)
  cmake_parse_arguments(REPLAY "" "" "SOURCES;LIBRARIES;INCLUDES;INPUTS" ${ARGN})
  set(program ${name}_fuzz_replay)
  add_executable(${program} ${ORVANE_FUZZ_SOURCE_DIR}/replay_main.cpp ${REPLAY_SOURCES})
  target_include_directories(${program} PRIVATE ${ORVANE_FUZZ_SOURCE_DIR} ${REPLAY_INCLUDES})
  target_link_libraries(${program} PRIVATE ${REPLAY_LIBRARIES})
  orvane_target_defaults(${program})
  add_dependencies(${program} orvane_fuzz_seeds orvane_test_data)
  set(regressions ${ORVANE_FUZZ_SOURCE_DIR}/regressions/${name})
  if(NOT EXISTS ${regressions})
    set(regressions "")
  endif()
  add_test(NAME Fuzz.Replay.${name} COMMAND ${program} ${REPLAY_INPUTS} ${regressions})
  set_tests_properties(Fuzz.Replay.${name} PROPERTIES LABELS fuzz)
endfunction()

set(ORVANE_FUZZ_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(seeds ${ORVANE_FUZZ_SEED_DIR})
orvane_add_fuzz_replay(iso9660 SOURCES ${ORVANE_FUZZ_SOURCE_DIR}/iso9660_fuzz.cpp LIBRARIES orvane_importer
  INPUTS ${seeds}/iso9660)
orvane_add_fuzz_replay(zso SOURCES ${ORVANE_FUZZ_SOURCE_DIR}/zso_fuzz.cpp LIBRARIES tessrin_disc
  INPUTS ${seeds}/zso)
orvane_add_fuzz_replay(cue SOURCES ${ORVANE_FUZZ_SOURCE_DIR}/cue_fuzz.cpp LIBRARIES tessrin_disc INPUTS ${seeds}/cue)
orvane_add_fuzz_replay(elf SOURCES ${ORVANE_FUZZ_SOURCE_DIR}/elf_fuzz.cpp LIBRARIES duskvane_effects_core
  INPUTS ${seeds}/elf)
orvane_add_fuzz_replay(ee_recompile SOURCES ${ORVANE_FUZZ_SOURCE_DIR}/ee_recompile_fuzz.cpp
  LIBRARIES ee_recompile_core INPUTS ${seeds}/ee_recompile)
orvane_add_fuzz_replay(r5900 SOURCES ${ORVANE_FUZZ_SOURCE_DIR}/r5900_fuzz.cpp LIBRARIES eegen_decoder
  INPUTS ${seeds}/r5900)
orvane_add_fuzz_replay(chd SOURCES ${ORVANE_FUZZ_SOURCE_DIR}/chd_fuzz.cpp LIBRARIES orvane_chd tessrin_disc
  INCLUDES ${PROJECT_SOURCE_DIR}/disc/src INPUTS ${ORVANE_TEST_DATA_DIR}/chd-v3.chd ${ORVANE_TEST_DATA_DIR}/chd-v4.chd)
foreach(part huffman codec)
  orvane_add_fuzz_replay(chd_${part} SOURCES ${ORVANE_FUZZ_SOURCE_DIR}/chd_${part}_fuzz.cpp LIBRARIES orvane_chd
    INCLUDES ${PROJECT_SOURCE_DIR}/chd/src)
endforeach()
orvane_add_fuzz_replay(chd_map SOURCES ${ORVANE_FUZZ_SOURCE_DIR}/chd_map_fuzz.cpp LIBRARIES orvane_chd
  INCLUDES ${PROJECT_SOURCE_DIR}/chd/src INPUTS ${seeds}/chd_map)
# The protocol readers come with the apps.
if(TARGET orvane_app_protocol)
  orvane_add_fuzz_replay(importer_protocol
    SOURCES ${ORVANE_FUZZ_SOURCE_DIR}/importer_protocol_fuzz.cpp ${PROJECT_SOURCE_DIR}/launcher/src/importer_protocol.cpp
    LIBRARIES orvane_app_protocol INCLUDES ${PROJECT_SOURCE_DIR}/launcher/include
    INPUTS ${seeds}/importer_protocol)
  orvane_add_fuzz_replay(build_protocol
    SOURCES ${ORVANE_FUZZ_SOURCE_DIR}/build_protocol_fuzz.cpp ${PROJECT_SOURCE_DIR}/installer/src/build_protocol.cpp
    LIBRARIES orvane_app_protocol INCLUDES ${PROJECT_SOURCE_DIR}/installer/include
    INPUTS ${seeds}/build_protocol)
endif()
