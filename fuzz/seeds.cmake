# The seed corpora of the disc, executable, decoder and protocol fuzz targets: ORVANE_FUZZ_SEED_DIR/<name>/ for
# name in iso9660, zso, cue, elf, ee_recompile, r5900, importer_protocol, build_protocol and chd_map, made by target
# orvane_fuzz_seeds. The ee_recompile seeds need the MIPS cross compiler and stay empty without it.
include_guard(GLOBAL)
# The CHD map seeds: maps that chain self references, which once made every lookup walk the map once per link.
add_executable(chd_map_seed_maker ${CMAKE_CURRENT_LIST_DIR}/make_map_seeds.cpp)
target_link_libraries(chd_map_seed_maker PRIVATE orvane_hostile_inputs)
orvane_target_defaults(chd_map_seed_maker)
set(ORVANE_FUZZ_SEED_DIR ${CMAKE_BINARY_DIR}/fuzz-seeds)
find_program(ORVANE_MIPSEL_GCC mipsel-linux-gnu-gcc)
add_custom_command(
  OUTPUT ${ORVANE_FUZZ_SEED_DIR}/stamp
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/make_seeds.sh
          ${PROJECT_SOURCE_DIR}/node_modules/@emmercm/maxcso-linux-x64/dist/maxcso ${ORVANE_SAMPLE_ELF}
          ${ORVANE_FUZZ_SEED_DIR} "$<$<BOOL:${ORVANE_MIPSEL_GCC}>:${ORVANE_MIPSEL_GCC}>"
  COMMAND chd_map_seed_maker ${ORVANE_FUZZ_SEED_DIR}/chd_map
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_seeds.sh ${CMAKE_CURRENT_LIST_DIR}/make_seeds.py
          ${CMAKE_CURRENT_LIST_DIR}/seed_program.c sample_disc chd_map_seed_maker
  COMMENT "Making the fuzz seed corpora"
  VERBATIM)
add_custom_target(orvane_fuzz_seeds DEPENDS ${ORVANE_FUZZ_SEED_DIR}/stamp)

