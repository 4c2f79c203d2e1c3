/* newlib's <utime.h> leaves the function to each system's own header; this C library has it
 * (src/linux_system.c). */
#ifndef _UTIME_H
#define _UTIME_H

#include <sys/utime.h>

int utime(const char* path, const struct utimbuf* times);

#endif
