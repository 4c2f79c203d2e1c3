/* newlib's <sys/stat.h>, with lstat, which it declares only for a few systems; this C library has it
 * (src/linux_system.c). */
#ifndef ORVANE_SYS_STAT_H
#define ORVANE_SYS_STAT_H

#include_next <sys/stat.h>

int lstat(const char* __restrict path, struct stat* __restrict buffer);

#endif
