# The sources of the real programs that both their guest builds (real_programs.cmake) and the bench's native builds
# (bench/differential) compile, from the unpacked packages in ORVANE_GUEST_SOURCES. Sets <program>_sources,
# <program>_includes and <program>_definitions for bzip2, lua and xz, and liblzma_sources and liblzma_includes
# for the library xz is built on.

# bzip2 with its program (node-bzip2); bz_version.h is made from its own template by the including build.
set(bzip2 ${ORVANE_GUEST_SOURCES}/bzip2)
set(bzip2_sources ${bzip2}/bzip2.c ${bzip2}/blocksort.c ${bzip2}/huffman.c ${bzip2}/crctable.c ${bzip2}/randtable.c
    ${bzip2}/compress.c ${bzip2}/decompress.c ${bzip2}/bzlib.c)
set(bzip2_includes ${bzip2})
set(bzip2_definitions BZ_UNIX=1 BZ_LCCWIN32=0)

# Lua 5.3's interpreter (lua-src), as its makefile's generic target builds it (no POSIX extras).
set(lua ${ORVANE_GUEST_SOURCES}/lua)
file(GLOB lua_sources ${lua}/*.c)
list(REMOVE_ITEM lua_sources ${lua}/luac.c)
set(lua_includes ${lua})
set(lua_definitions LUA_COMPAT_5_2)

# XZ Utils' liblzma and xz program (from the release tarball inside the xz package), without threads, with the
# settings of xz_config.h as config.h. Table generators, the small-table checks and the threaded encoder are left
# out, as its configure script leaves them.
set(xz ${ORVANE_GUEST_SOURCES}/xz)
file(GLOB liblzma_sources ${xz}/liblzma/*/*.c)
list(FILTER liblzma_sources EXCLUDE REGEX "(_small|_tablegen|_mt|outqueue|cputhreads)\\.c$")
list(APPEND liblzma_sources ${xz}/common/tuklib_physmem.c)
set(liblzma_includes ${xz}/liblzma/common ${xz}/liblzma/check ${xz}/liblzma/lz ${xz}/liblzma/rangecoder
    ${xz}/liblzma/lzma ${xz}/liblzma/delta ${xz}/liblzma/simple)
file(GLOB xz_sources ${xz}/xz/*.c)
list(APPEND xz_sources ${xz}/common/tuklib_open_stdxxx.c ${xz}/common/tuklib_progname.c ${xz}/common/tuklib_exit.c
     ${xz}/common/tuklib_mbstr_width.c ${xz}/common/tuklib_mbstr_fw.c)
set(xz_includes ${xz}/common ${xz}/liblzma/api)
set(xz_definitions HAVE_CONFIG_H)
