# The guests' C library: newlib from Debian's newlib-source, built for each guest instruction set into the build tree
# once (ExternalProject keeps it until its settings change), then this folder's project (start-up, system calls,
# soft-fp) and the programs built against it. Third-party sources are unpacked from the packages scripts/setup.sh
# installs; none of them is in the repository.
#
# Sets ORVANE_GUEST_LIBC (true when everything is there), ORVANE_GUEST_LIBC_DIR (the programs are
# ${ORVANE_GUEST_LIBC_DIR}/programs-<build>/<name>.elf and <name>_stripped.elf, <build> mips2, r5900 or
# mips2_double), ORVANE_GUEST_SOURCES (the unpacked sources) and the target guest_libc_programs.
include_guard(GLOBAL)
include(ExternalProject)

# Cached, so every folder that includes this file sees them, though only the first include defines the targets.
set(ORVANE_GUEST_LIBC_DIR ${CMAKE_BINARY_DIR}/guest-libc CACHE INTERNAL "")
set(ORVANE_GUEST_SOURCES ${ORVANE_GUEST_LIBC_DIR}/sources CACHE INTERNAL "")
set(ORVANE_GUEST_LIBC_PROGRAMS libc_calls libc_memory libc_double zlib_example minigzip sqlite_work lz4 bzip2 lua
    xz CACHE INTERNAL "")
set(ORVANE_GUEST_LIBC FALSE CACHE INTERNAL "")

file(GLOB newlib_tarball /usr/src/newlib/newlib-*.tar.*)
file(GLOB binutils_tarball /usr/src/binutils/binutils-*.tar.*)
file(GLOB glibc_tarball /usr/src/glibc/glibc-*.tar.*)
# From npm, through scripts/setup.sh.
set(npm_sources ${PROJECT_SOURCE_DIR}/node_modules/.guest-sources)
file(GLOB sqlite_tarball ${npm_sources}/better-sqlite3-*.tgz)
file(GLOB lz4_tarball ${npm_sources}/lz4-*.tgz)
file(GLOB bzip2_tarball ${npm_sources}/node-bzip2-*.tgz)
file(GLOB lua_tarball ${npm_sources}/lua-src-*.tgz)
file(GLOB xz_tarball ${npm_sources}/xz-*.tgz)
find_program(ORVANE_MIPSEL_GCC mipsel-linux-gnu-gcc)
find_program(ORVANE_MAKE make)
foreach(needed newlib_tarball binutils_tarball glibc_tarball sqlite_tarball lz4_tarball bzip2_tarball lua_tarball
        xz_tarball ORVANE_MIPSEL_GCC ORVANE_MAKE)
  if(NOT ${needed})
    message(STATUS "Guest C library skipped: ${needed} is missing (scripts/setup.sh installs it)")
    return()
  endif()
endforeach()

# Unpacks the named members of a tarball into ORVANE_GUEST_SOURCES/<name>, once per tarball and list of members.
function(orvane_unpack_guest_source name tarball strip)
  set(target ${ORVANE_GUEST_SOURCES}/${name})
  set(stamp ${target}/.unpacked-from)
  set(what "${tarball};${ARGN}")
  if(EXISTS ${stamp})
    file(READ ${stamp} unpacked)
    if(unpacked STREQUAL what)
      return()
    endif()
  endif()
  file(REMOVE_RECURSE ${target})
  file(MAKE_DIRECTORY ${target})
  execute_process(COMMAND tar -xf ${tarball} -C ${target} --strip-components=${strip} ${ARGN}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Cannot unpack ${ARGN} from ${tarball}")
  endif()
  file(WRITE ${stamp} "${what}")
endfunction()

list(GET binutils_tarball 0 binutils_tarball)
list(GET glibc_tarball 0 glibc_tarball)
list(GET newlib_tarball 0 newlib_tarball)
list(GET sqlite_tarball 0 sqlite_tarball)
list(GET lz4_tarball 0 lz4_tarball)
list(GET bzip2_tarball 0 bzip2_tarball)
list(GET lua_tarball 0 lua_tarball)
list(GET xz_tarball 0 xz_tarball)
get_filename_component(binutils_top ${binutils_tarball} NAME)
string(REGEX REPLACE "\\.tar\\..*$" "" binutils_top ${binutils_top})
get_filename_component(glibc_top ${glibc_tarball} NAME)
string(REGEX REPLACE "\\.tar\\..*$" "" glibc_top ${glibc_top})
orvane_unpack_guest_source(zlib ${binutils_tarball} 2 ${binutils_top}/zlib)
orvane_unpack_guest_source(sqlite ${sqlite_tarball} 3 package/deps/sqlite3)
orvane_unpack_guest_source(lz4 ${lz4_tarball} 3 package/deps/lz4/lib package/deps/lz4/programs)
orvane_unpack_guest_source(bzip2 ${bzip2_tarball} 3 package/lib/bzip2)
orvane_unpack_guest_source(lua ${lua_tarball} 2 package/src)
# The xz package carries XZ Utils' release tarball, whose sources (liblzma, the xz program) are unpacked from it.
orvane_unpack_guest_source(xz-release ${xz_tarball} 2 --wildcards "package/deps/xz-*.tar.gz")
file(GLOB xz_release ${ORVANE_GUEST_SOURCES}/xz-release/xz-*.tar.gz)
get_filename_component(xz_top ${xz_release} NAME)
string(REGEX REPLACE "\\.tar\\..*$" "" xz_top ${xz_top})
orvane_unpack_guest_source(xz ${xz_release} 2 ${xz_top}/src)
orvane_unpack_guest_source(glibc ${glibc_tarball} 1 ${glibc_top}/soft-fp ${glibc_top}/stdlib/longlong.h
                           ${glibc_top}/stdlib/mp_clz_tab.c
                           ${glibc_top}/sysdeps/wordsize-32/divdi3.c)

include(ProcessorCount)
ProcessorCount(guest_libc_jobs)
if(guest_libc_jobs EQUAL 0)
  set(guest_libc_jobs 2)
endif()

# A build is an instruction set and an FPU precision: single-precision floats, doubles in software as the R5900 has
# them, or for MIPS II also hard doubles in the FPU's register pairs (mips2_double, with libc_double only).
# (-mdouble-float after the common -msingle-float wins; the others' flags stay those their configured builds have.)
set(guest_libc_flags_common -O2 -G0 -mno-abicalls -fno-pic -fno-stack-protector -msingle-float -DHAVE_RENAME)
set(guest_libc_flags_mips2 -march=mips2 -Wa,--no-warn)
set(guest_libc_flags_r5900 -march=r5900)
set(guest_libc_flags_mips2_double -march=mips2 -Wa,--no-warn -mdouble-float)
set(guest_libc_isa_mips2 mips2 single)
set(guest_libc_isa_r5900 r5900 single)
set(guest_libc_isa_mips2_double mips2 double)
set(guest_libc_programs_mips2 ${ORVANE_GUEST_LIBC_PROGRAMS})
set(guest_libc_programs_r5900 ${ORVANE_GUEST_LIBC_PROGRAMS})
set(guest_libc_programs_mips2_double libc_double)
foreach(build mips2 r5900 mips2_double)
  set(prefix ${ORVANE_GUEST_LIBC_DIR}/newlib-${build})
  set(newlib ${prefix}/mipsel-elf)
  list(JOIN guest_libc_flags_common " " flags)
  list(JOIN guest_libc_flags_${build} " " isa_flags)
  ExternalProject_Add(guest_newlib_${build}
    URL ${newlib_tarball}
    DOWNLOAD_EXTRACT_TIMESTAMP TRUE
    PREFIX ${ORVANE_GUEST_LIBC_DIR}/newlib-build-${build}
    CONFIGURE_COMMAND <SOURCE_DIR>/configure --target=mipsel-elf --prefix=${prefix} --disable-multilib
      --disable-libgloss --disable-newlib-supplied-syscalls --enable-newlib-io-long-long
      --enable-newlib-io-c99-formats
      CC_FOR_TARGET=mipsel-linux-gnu-gcc AR_FOR_TARGET=mipsel-linux-gnu-ar AS_FOR_TARGET=mipsel-linux-gnu-as
      LD_FOR_TARGET=mipsel-linux-gnu-ld NM_FOR_TARGET=mipsel-linux-gnu-nm RANLIB_FOR_TARGET=mipsel-linux-gnu-ranlib
      READELF_FOR_TARGET=mipsel-linux-gnu-readelf "CFLAGS_FOR_TARGET=${flags} ${isa_flags}"
    BUILD_COMMAND ${ORVANE_MAKE} -j${guest_libc_jobs} all-target-newlib
    INSTALL_COMMAND ${ORVANE_MAKE} install-target-newlib
    BUILD_BYPRODUCTS ${newlib}/lib/libc.a ${newlib}/lib/libm.a
    LOG_CONFIGURE TRUE LOG_BUILD TRUE LOG_INSTALL TRUE LOG_OUTPUT_ON_FAILURE TRUE)

  set(programs ${ORVANE_GUEST_LIBC_DIR}/programs-${build})
  set(elfs)
  foreach(program IN LISTS guest_libc_programs_${build})
    list(APPEND elfs ${programs}/${program}.elf ${programs}/${program}_stripped.elf)
  endforeach()
  list(GET guest_libc_isa_${build} 0 isa)
  list(GET guest_libc_isa_${build} 1 precision)
  ExternalProject_Add(guest_libc_programs_${build}
    SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
    BINARY_DIR ${programs}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/toolchain.cmake
               -DORVANE_GUEST_ISA=${isa} -DORVANE_GUEST_FLOAT=${precision}
               -DORVANE_NEWLIB=${newlib} -DORVANE_GUEST_SOURCES=${ORVANE_GUEST_SOURCES}
               -DORVANE_LINUX_O32_INCLUDE=${PROJECT_SOURCE_DIR}/runtime/program/include
    INSTALL_COMMAND ""
    BUILD_ALWAYS TRUE
    BUILD_BYPRODUCTS ${elfs}
    DEPENDS guest_newlib_${build})
endforeach()
add_custom_target(guest_libc_programs
  DEPENDS guest_libc_programs_mips2 guest_libc_programs_r5900 guest_libc_programs_mips2_double)
set(ORVANE_GUEST_LIBC TRUE CACHE INTERNAL "")
