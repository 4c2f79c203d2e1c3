# The MIPS cross compiler for the guests' C library and the programs built against it. ORVANE_GUEST_ISA (mips2 or
# r5900) and ORVANE_NEWLIB (the installed newlib of that ISA) come from the project that starts this build.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(CMAKE_C_COMPILER mipsel-linux-gnu-gcc)
set(CMAKE_ASM_COMPILER mipsel-linux-gnu-gcc)
set(CMAKE_AR mipsel-linux-gnu-ar)
set(CMAKE_RANLIB mipsel-linux-gnu-ranlib)
set(CMAKE_STRIP mipsel-linux-gnu-strip)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
