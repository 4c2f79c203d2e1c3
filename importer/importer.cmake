# The importer: ISO9660 reading, disc verification, the staged copy, and the orvane-disc-import program.

set(ORVANE_BOOT_SIZE "" CACHE STRING "Length in bytes of the genuine boot executable SLUS_298.76")
set(ORVANE_BOOT_SHA256 "" CACHE STRING "SHA-256 of the genuine boot executable SLUS_298.76 (64 hex digits)")
if(NOT ORVANE_BOOT_SIZE MATCHES "^[0-9]+$" OR NOT ORVANE_BOOT_SHA256 MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "Set ORVANE_BOOT_SIZE (decimal byte count) and ORVANE_BOOT_SHA256 (64 hex digits) to the "
                      "length and digest of SLUS_298.76 on the supported disc, e.g. "
                      "-DORVANE_BOOT_SIZE=... -DORVANE_BOOT_SHA256=...")
endif()
string(LENGTH "${ORVANE_BOOT_SHA256}" _orvane_digest_length)
if(NOT _orvane_digest_length EQUAL 64)
  message(FATAL_ERROR "ORVANE_BOOT_SHA256 must be 64 hex digits, got ${_orvane_digest_length}")
endif()
string(TOLOWER "${ORVANE_BOOT_SHA256}" _orvane_boot_sha256)

find_package(OpenSSL REQUIRED COMPONENTS Crypto)

add_library(orvane_importer STATIC
  ${CMAKE_CURRENT_LIST_DIR}/src/sha256.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/iso9660.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/installed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/disc_import.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/command_line.cpp)
target_include_directories(orvane_importer PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
target_compile_definitions(orvane_importer PRIVATE
  ORVANE_BOOT_SIZE=${ORVANE_BOOT_SIZE}ULL
  ORVANE_BOOT_SHA256="${_orvane_boot_sha256}")
target_link_libraries(orvane_importer PUBLIC orvane_image_sources PRIVATE OpenSSL::Crypto)
orvane_target_defaults(orvane_importer)

add_executable(orvane-disc-import ${CMAKE_CURRENT_LIST_DIR}/src/main.cpp)
target_link_libraries(orvane-disc-import PRIVATE orvane_importer)
orvane_target_defaults(orvane-disc-import)
