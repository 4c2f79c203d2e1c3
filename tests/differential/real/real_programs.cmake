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
