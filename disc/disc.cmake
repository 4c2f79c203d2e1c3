# The disc library's own sources: raw image files, cue sheets and the choice of format.
add_library(tessrin_disc STATIC
  src/bin_source.cpp
  src/cue_sheet.cpp
  src/open_image.cpp)
target_include_directories(tessrin_disc PUBLIC include PRIVATE src)
orvane_target_defaults(tessrin_disc)
