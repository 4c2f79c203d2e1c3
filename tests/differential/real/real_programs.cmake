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
