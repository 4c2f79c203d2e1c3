/* Directory entries for newlib's <dirent.h>, read with Linux's getdents64 (src/directories.c); newlib has none of
 * its own on this target. */
#ifndef _SYS_DIRENT_H
#define _SYS_DIRENT_H

#include <sys/types.h>

#define DT_UNKNOWN 0
#define DT_FIFO 1
#define DT_CHR 2
#define DT_DIR 4
#define DT_BLK 6
#define DT_REG 8
#define DT_LNK 10
#define DT_SOCK 12

struct dirent {
    unsigned long long d_ino;
    unsigned char d_type;
    char d_name[256];
};

typedef struct orvane_directory DIR;

#endif
