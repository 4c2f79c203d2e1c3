# CHD support of the disc library (placeholder until the CHD reader is built).
target_sources(tessrin_disc PRIVATE src/chd_source.cpp)
