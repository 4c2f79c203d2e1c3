# The code generator library: settings, naming, analysis, branch emission and function emission.
find_package(fmt REQUIRED)

add_library(eegen
  ${CMAKE_CURRENT_LIST_DIR}/src/code_generator.cpp)
target_include_directories(eegen PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
target_link_libraries(eegen PUBLIC fmt::fmt)
if(TARGET eegen_decoder)
  target_link_libraries(eegen PUBLIC eegen_decoder)
endif()
orvane_target_defaults(eegen)
