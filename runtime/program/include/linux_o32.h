/* The Linux o32 interface between a MIPS program and the kernel, as qemu-mipsel's user mode carries it out: system
 * call numbers, error numbers, open flags and the records the calls fill in. Plain C, so that the runtime (which
 * carries the calls out) and the guests' C library (which makes them) share one description. */
#ifndef LINUX_O32_H
#define LINUX_O32_H

#include <stdint.h>

/* Call numbers (v0). */
#define LINUX_O32_EXIT 4001
#define LINUX_O32_FORK 4002
#define LINUX_O32_READ 4003
#define LINUX_O32_WRITE 4004
#define LINUX_O32_OPEN 4005
#define LINUX_O32_CLOSE 4006
#define LINUX_O32_LINK 4009
#define LINUX_O32_UNLINK 4010
#define LINUX_O32_EXECVE 4011
#define LINUX_O32_TIME 4013
#define LINUX_O32_CHMOD 4015
#define LINUX_O32_LSEEK 4019
#define LINUX_O32_GETPID 4020
#define LINUX_O32_GETUID 4024
#define LINUX_O32_ALARM 4027
#define LINUX_O32_UTIME 4030
#define LINUX_O32_ACCESS 4033
#define LINUX_O32_KILL 4037
#define LINUX_O32_RENAME 4038
#define LINUX_O32_MKDIR 4039
#define LINUX_O32_RMDIR 4040
#define LINUX_O32_TIMES 4043
#define LINUX_O32_BRK 4045
#define LINUX_O32_GETGID 4047
#define LINUX_O32_GETEUID 4049
#define LINUX_O32_GETEGID 4050
#define LINUX_O32_IOCTL 4054
#define LINUX_O32_FCNTL 4055
#define LINUX_O32_GETTIMEOFDAY 4078
#define LINUX_O32_FTRUNCATE 4093
#define LINUX_O32_FCHMOD 4094
#define LINUX_O32_FCHOWN 4095
#define LINUX_O32_FSTAT 4108
#define LINUX_O32_WAIT4 4114
#define LINUX_O32_LLSEEK 4140
#define LINUX_O32_NANOSLEEP 4166
#define LINUX_O32_POLL 4188
#define LINUX_O32_CHOWN 4202
#define LINUX_O32_GETCWD 4203
#define LINUX_O32_STAT64 4213
#define LINUX_O32_LSTAT64 4214
#define LINUX_O32_FSTAT64 4215
#define LINUX_O32_GETDENTS64 4219
#define LINUX_O32_EXIT_GROUP 4246
#define LINUX_O32_CLOCK_GETTIME 4263
#define LINUX_O32_OPENAT 4288
#define LINUX_O32_PIPE2 4328

/* Clocks. */
#define LINUX_O32_CLOCK_REALTIME 0
#define LINUX_O32_CLOCK_MONOTONIC 1
#define LINUX_O32_CLOCK_PROCESS_CPUTIME_ID 2
#define LINUX_O32_CLOCK_THREAD_CPUTIME_ID 3

/* AT_FDCWD for openat. */
#define LINUX_O32_AT_FDCWD (-100)

/* Open flags (the access mode is the low two bits, as everywhere). */
#define LINUX_O32_O_ACCMODE 0x0003
#define LINUX_O32_O_APPEND 0x0008
#define LINUX_O32_O_DSYNC 0x0010
#define LINUX_O32_O_NONBLOCK 0x0080
#define LINUX_O32_O_CREAT 0x0100
#define LINUX_O32_O_TRUNC 0x0200
#define LINUX_O32_O_EXCL 0x0400
#define LINUX_O32_O_NOCTTY 0x0800
#define LINUX_O32_O_LARGEFILE 0x2000
#define LINUX_O32_O_SYNC 0x4010
#define LINUX_O32_O_DIRECTORY 0x10000
#define LINUX_O32_O_NOFOLLOW 0x20000
#define LINUX_O32_O_CLOEXEC 0x80000

/* fcntl commands and the descriptor flag. */
#define LINUX_O32_F_DUPFD 0
#define LINUX_O32_F_GETFD 1
#define LINUX_O32_F_SETFD 2
#define LINUX_O32_F_GETFL 3
#define LINUX_O32_F_SETFL 4
#define LINUX_O32_F_DUPFD_CLOEXEC 1030
#define LINUX_O32_FD_CLOEXEC 1

/* poll events: the ones o32 numbers as every Linux does. */
#define LINUX_O32_POLLIN 0x0001
#define LINUX_O32_POLLPRI 0x0002
#define LINUX_O32_POLLOUT 0x0004
#define LINUX_O32_POLLERR 0x0008
#define LINUX_O32_POLLHUP 0x0010
#define LINUX_O32_POLLNVAL 0x0020

/* ioctl requests. */
#define LINUX_O32_TCGETS 0x540D

/* Signals a program may send itself. */
#define LINUX_O32_SIGABRT 6

/* Error numbers above 34 (1 to 34 are the same on every Linux): X(host or library name, o32 number). */
#define LINUX_O32_ERRNOS(X)                                                                                          \
    X(ENOMSG, 35) X(EIDRM, 36) X(ECHRNG, 37) X(EL2NSYNC, 38) X(EL3HLT, 39) X(EL3RST, 40) X(ELNRNG, 41)              \
    X(EUNATCH, 42) X(ENOCSI, 43) X(EL2HLT, 44) X(EDEADLK, 45) X(ENOLCK, 46) X(EBADE, 50) X(EBADR, 51)               \
    X(EXFULL, 52) X(ENOANO, 53) X(EBADRQC, 54) X(EBADSLT, 55) X(EBFONT, 59) X(ENOSTR, 60) X(ENODATA, 61)            \
    X(ETIME, 62) X(ENOSR, 63) X(ENONET, 64) X(ENOPKG, 65) X(EREMOTE, 66) X(ENOLINK, 67) X(EADV, 68)                 \
    X(ESRMNT, 69) X(ECOMM, 70) X(EPROTO, 71) X(EDOTDOT, 73) X(EMULTIHOP, 74) X(EBADMSG, 77) X(ENAMETOOLONG, 78)     \
    X(EOVERFLOW, 79) X(ENOTUNIQ, 80) X(EBADFD, 81) X(EREMCHG, 82) X(ELIBACC, 83) X(ELIBBAD, 84) X(ELIBSCN, 85)      \
    X(ELIBMAX, 86) X(ELIBEXEC, 87) X(EILSEQ, 88) X(ENOSYS, 89) X(ELOOP, 90) X(ESTRPIPE, 92) X(ENOTEMPTY, 93)        \
    X(EUSERS, 94) X(ENOTSOCK, 95) X(EDESTADDRREQ, 96) X(EMSGSIZE, 97) X(EPROTOTYPE, 98) X(ENOPROTOOPT, 99)          \
    X(EPROTONOSUPPORT, 120) X(ESOCKTNOSUPPORT, 121) X(EOPNOTSUPP, 122) X(EPFNOSUPPORT, 123) X(EAFNOSUPPORT, 124)    \
    X(EADDRINUSE, 125) X(EADDRNOTAVAIL, 126) X(ENETDOWN, 127) X(ENETUNREACH, 128) X(ENETRESET, 129)                 \
    X(ECONNABORTED, 130) X(ECONNRESET, 131) X(ENOBUFS, 132) X(EISCONN, 133) X(ENOTCONN, 134) X(ETIMEDOUT, 145)      \
    X(ECONNREFUSED, 146) X(EHOSTDOWN, 147) X(EHOSTUNREACH, 148) X(EALREADY, 149) X(EINPROGRESS, 150)                \
    X(ESTALE, 151) X(ECANCELED, 158) X(ENOMEDIUM, 159) X(EOWNERDEAD, 165)                       \
    X(ENOTRECOVERABLE, 166) X(EDQUOT, 1133)

/* What fstat64, stat64 and lstat64 fill in (104 bytes). */
struct linux_o32_stat64 {
    uint32_t st_dev;
    uint32_t st_pad0[3];
    uint64_t st_ino;
    uint32_t st_mode;
    uint32_t st_nlink;
    uint32_t st_uid;
    uint32_t st_gid;
    uint32_t st_rdev;
    uint32_t st_pad1[3];
    int64_t st_size;
    int32_t st_atime_sec;
    uint32_t st_atime_nsec;
    int32_t st_mtime_sec;
    uint32_t st_mtime_nsec;
    int32_t st_ctime_sec;
    uint32_t st_ctime_nsec;
    uint32_t st_blksize;
    uint32_t st_pad2;
    int64_t st_blocks;
};

/* What the older fstat fills in (144 bytes). */
struct linux_o32_stat {
    uint32_t st_dev;
    int32_t st_pad1[3];
    uint32_t st_ino;
    uint32_t st_mode;
    uint32_t st_nlink;
    uint32_t st_uid;
    uint32_t st_gid;
    uint32_t st_rdev;
    int32_t st_pad2[2];
    int32_t st_size;
    int32_t st_pad3;
    int32_t st_atime_sec;
    int32_t st_atime_nsec;
    int32_t st_mtime_sec;
    int32_t st_mtime_nsec;
    int32_t st_ctime_sec;
    int32_t st_ctime_nsec;
    int32_t st_blksize;
    int32_t st_blocks;
    int32_t st_pad4[14];
};

struct linux_o32_timespec {
    int32_t tv_sec;
    int32_t tv_nsec;
};

struct linux_o32_timeval {
    int32_t tv_sec;
    int32_t tv_usec;
};

struct linux_o32_utimbuf {
    int32_t actime;
    int32_t modtime;
};

struct linux_o32_tms {
    int32_t tms_utime;
    int32_t tms_stime;
    int32_t tms_cutime;
    int32_t tms_cstime;
};

struct linux_o32_pollfd {
    int32_t fd;
    int16_t events;
    int16_t revents;
};

/* The terminal settings TCGETS fills in (40 bytes); only whether it succeeds and the flag words are used here. */
struct linux_o32_termios {
    uint32_t c_iflag;
    uint32_t c_oflag;
    uint32_t c_cflag;
    uint32_t c_lflag;
    uint8_t c_line;
    uint8_t c_cc[23];
};

/* The auxiliary vector's keys that a new process finds on its stack. */
#define LINUX_O32_AT_NULL 0
#define LINUX_O32_AT_PHDR 3
#define LINUX_O32_AT_PHENT 4
#define LINUX_O32_AT_PHNUM 5
#define LINUX_O32_AT_PAGESZ 6
#define LINUX_O32_AT_BASE 7
#define LINUX_O32_AT_FLAGS 8
#define LINUX_O32_AT_ENTRY 9
#define LINUX_O32_AT_UID 11
#define LINUX_O32_AT_EUID 12
#define LINUX_O32_AT_GID 13
#define LINUX_O32_AT_EGID 14
#define LINUX_O32_AT_HWCAP 16
#define LINUX_O32_AT_CLKTCK 17
#define LINUX_O32_AT_SECURE 23
#define LINUX_O32_AT_RANDOM 25
#define LINUX_O32_AT_EXECFN 31

#endif
