# eegen_decoder: the R5900 decoder and its disassembly text, over the orvane_mips instruction table.
add_library(eegen_decoder STATIC src/r5900_decoder.cpp)
target_include_directories(eegen_decoder PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(eegen_decoder PUBLIC orvane_mips)
orvane_target_defaults(eegen_decoder)
