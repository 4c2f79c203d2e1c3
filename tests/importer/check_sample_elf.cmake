# Fails when the generated sample boot executable differs from the configured genuine length and digest.
file(SIZE "${ELF}" actual_size)
file(SHA256 "${ELF}" actual_sha256)
string(TOLOWER "${SHA256}" expected_sha256)
if(NOT actual_size EQUAL SIZE OR NOT actual_sha256 STREQUAL expected_sha256)
  message(FATAL_ERROR "${ELF}: ${actual_size} bytes, SHA-256 ${actual_sha256}; "
                      "configured ${SIZE} bytes, ${expected_sha256}")
endif()
