# Reference data for the tests, fuzz replays and benchmarks: kept compressed in tests/data/ and unpacked into the
# build tree by the orvane_test_data target. ORVANE_TEST_DATA_DIR names the unpacked folder.
find_program(ORVANE_XZ xz REQUIRED)
set(ORVANE_TEST_DATA_DIR "${PROJECT_BINARY_DIR}/test-data")

set(unpacked_files)
foreach(name r5900-corpus.tsv chd-v3.chd chd-v4.chd chd-v3-v4-content.bin)
  set(packed "${PROJECT_SOURCE_DIR}/tests/data/${name}.xz")
  set(unpacked "${ORVANE_TEST_DATA_DIR}/${name}")
  add_custom_command(OUTPUT "${unpacked}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${ORVANE_TEST_DATA_DIR}"
    COMMAND "${ORVANE_XZ}" --decompress --stdout "${packed}" > "${unpacked}"
    DEPENDS "${packed}"
    COMMENT "Unpacking ${name}"
    VERBATIM)
  list(APPEND unpacked_files "${unpacked}")
endforeach()
add_custom_target(orvane_test_data DEPENDS ${unpacked_files})
