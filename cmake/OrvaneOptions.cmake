# Warnings and sanitizer flags shared by every target of the project.

add_library(orvane_warnings INTERFACE)
target_compile_options(orvane_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)

if(ORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every library and program links this for the common warning set.
function(orvane_target_defaults target)
  target_link_libraries(${target} PRIVATE orvane_warnings)
endfunction()
