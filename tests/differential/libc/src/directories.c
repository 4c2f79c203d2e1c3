/* opendir, readdir and closedir over Linux's getdents64, whose records (64-bit inode and offset, length, type,
 * name) the kernel lays out the same for every ABI. */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "linux_o32.h"

/* From linux_system.c: -1 with errno set on failure. */
long __orvane_system_call(long number, long a, long b, long c, long d);

struct orvane_directory {
    int fd;
    int used;
    int filled;
    struct dirent entry;
    char records[4096] __attribute__((aligned(8)));
};

DIR* opendir(const char* path) {
    DIR* directory;
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return NULL;
    }
    directory = calloc(1, sizeof *directory);
    if (directory == NULL) {
        close(fd);
        errno = ENOMEM;
        return NULL;
    }
    directory->fd = fd;
    return directory;
}

struct dirent* readdir(DIR* directory) {
    const char* record;
    unsigned short length;
    if (directory->used >= directory->filled) {
        const long got = __orvane_system_call(LINUX_O32_GETDENTS64, directory->fd, (long)directory->records,
                                              sizeof directory->records, 0);
        if (got <= 0) {
            return NULL; /* the end, or an error with errno set */
        }
        directory->filled = (int)got;
        directory->used = 0;
    }
    record = directory->records + directory->used;
    memcpy(&directory->entry.d_ino, record, sizeof directory->entry.d_ino);
    memcpy(&length, record + 16, sizeof length);
    directory->entry.d_type = (unsigned char)record[18];
    strncpy(directory->entry.d_name, record + 19, sizeof directory->entry.d_name - 1);
    directory->entry.d_name[sizeof directory->entry.d_name - 1] = '\0';
    directory->used += length;
    return &directory->entry;
}

void rewinddir(DIR* directory) {
    lseek(directory->fd, 0, SEEK_SET);
    directory->used = directory->filled = 0;
}

int dirfd(DIR* directory) { return directory->fd; }

int closedir(DIR* directory) {
    const int result = close(directory->fd);
    free(directory);
    return result;
}
