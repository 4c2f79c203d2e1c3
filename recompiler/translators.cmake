# The instruction translators of the code generator: integer, COP0/FPU, MMI and VU0 statement templates.
if(TARGET eegen)
  target_sources(eegen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/src/translate_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/translate_integer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/translate_cop0_fpu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/translate_mmi.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/translate_vu.cpp)
endif()
