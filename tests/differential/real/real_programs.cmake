# Programs that nobody here wrote, from the sources scripts/setup.sh installs, built against the guests' C library
# (included by ../libc/CMakeLists.txt). Each has a native twin in bench/differential.

# zlib (from binutils' sources): its own test program and minigzip.
set(zlib ${ORVANE_GUEST_SOURCES}/zlib)
add_library(guest_zlib STATIC ${zlib}/adler32.c ${zlib}/compress.c ${zlib}/crc32.c ${zlib}/deflate.c
            ${zlib}/gzclose.c ${zlib}/gzlib.c ${zlib}/gzread.c ${zlib}/gzwrite.c ${zlib}/infback.c ${zlib}/inffast.c
            ${zlib}/inflate.c ${zlib}/inftrees.c ${zlib}/trees.c ${zlib}/uncompr.c ${zlib}/zutil.c)
target_include_directories(guest_zlib PUBLIC ${zlib})
target_compile_definitions(guest_zlib PUBLIC HAVE_UNISTD_H)
orvane_libc_program(zlib_example SOURCES ${zlib}/test/example.c LIBRARIES guest_zlib)
orvane_libc_program(minigzip SOURCES ${zlib}/test/minigzip.c LIBRARIES guest_zlib)

# SQLite (the amalgamation inside better-sqlite3) without an operating-system layer, under sqlite_work.c's work.
set(ORVANE_SQLITE_DEFINITIONS SQLITE_OS_OTHER=1 SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_TEMP_STORE=3
    SQLITE_DEFAULT_MEMSTATUS=0)
add_library(guest_sqlite STATIC ${ORVANE_GUEST_SOURCES}/sqlite/sqlite3.c)
target_include_directories(guest_sqlite PUBLIC ${ORVANE_GUEST_SOURCES}/sqlite)
target_compile_definitions(guest_sqlite PUBLIC ${ORVANE_SQLITE_DEFINITIONS})
target_compile_options(guest_sqlite PRIVATE -w)
orvane_libc_program(sqlite_work SOURCES ${CMAKE_CURRENT_LIST_DIR}/sqlite_work.c LIBRARIES guest_sqlite)


# LZ4 (inside the lz4 package) with its command-line program.
set(lz4 ${ORVANE_GUEST_SOURCES}/lz4)
orvane_libc_program(lz4 SOURCES ${lz4}/programs/lz4cli.c ${lz4}/programs/lz4io.c ${lz4}/programs/bench.c
                    ${lz4}/programs/datagen.c ${lz4}/lib/lz4.c ${lz4}/lib/lz4hc.c ${lz4}/lib/lz4frame.c
                    ${lz4}/lib/xxhash.c INCLUDES ${lz4}/lib)

# bzip2, Lua and xz (real_sources.cmake); bzip2's version header and xz's config.h are made in this build.
include(${CMAKE_CURRENT_LIST_DIR}/real_sources.cmake)
file(STRINGS ${bzip2}/CMakeLists.txt bzip2_version REGEX "^ *VERSION [0-9.]+$" LIMIT_COUNT 1)
string(STRIP "${bzip2_version}" bzip2_version)
string(REPLACE "VERSION " "" BZ_VERSION "${bzip2_version}")
set(ORVANE_BZIP2_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/bzip2)
configure_file(${bzip2}/bz_version.h.in ${ORVANE_BZIP2_GENERATED}/bz_version.h @ONLY)
orvane_libc_program(bzip2 SOURCES ${bzip2_sources} INCLUDES ${bzip2_includes} ${ORVANE_BZIP2_GENERATED}
                    DEFINITIONS ${bzip2_definitions})

orvane_libc_program(lua SOURCES ${lua_sources} INCLUDES ${lua_includes} DEFINITIONS ${lua_definitions})

set(ORVANE_XZ_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/xz)
configure_file(${CMAKE_CURRENT_LIST_DIR}/xz_config.h ${ORVANE_XZ_GENERATED}/config.h COPYONLY)
add_library(guest_liblzma STATIC ${liblzma_sources})
target_include_directories(guest_liblzma PUBLIC ${ORVANE_XZ_GENERATED} ${xz_includes} PRIVATE ${liblzma_includes})
target_compile_definitions(guest_liblzma PUBLIC ${xz_definitions})
orvane_libc_program(xz SOURCES ${xz_sources} LIBRARIES guest_liblzma)
