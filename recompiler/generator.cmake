# The code generator library: settings, naming, analysis, branch emission and function emission.
find_package(fmt REQUIRED)

add_library(eegen
  ${CMAKE_CURRENT_LIST_DIR}/src/branch_emitter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/code_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/control_flow_analysis.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ee_recompiler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/function_emitter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/instruction_comment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ps2_runtime_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/registration.cpp)
target_include_directories(eegen PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
target_link_libraries(eegen PUBLIC fmt::fmt eegen_decoder)
orvane_target_defaults(eegen)
