# CHD images in the disc library, read with the project's own CHD reader.
if(TARGET tessrin_disc)
  target_sources(tessrin_disc PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/chd_source.cpp)
  target_link_libraries(tessrin_disc PRIVATE orvane_chd)
endif()
