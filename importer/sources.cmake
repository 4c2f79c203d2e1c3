# The importer's image sources: ZSO images and the choice of format for any image path.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)

add_library(orvane_image_sources STATIC
  src/open_source.cpp
  src/zso_source.cpp)
target_include_directories(orvane_image_sources PUBLIC include)
target_link_libraries(orvane_image_sources PUBLIC tessrin_disc PRIVATE PkgConfig::LZ4)
orvane_target_defaults(orvane_image_sources)
