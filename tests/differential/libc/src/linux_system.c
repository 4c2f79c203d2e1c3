/* The guests' C library below newlib: the start-up from the stack Linux leaves, and the system functions newlib
 * expects, as Linux o32 system calls. Values that newlib and Linux number differently (open flags, error numbers)
 * and records they lay out differently (stat, timeval) are translated here. */
/* newlib names the Linux-only error numbers too when asked. */
#define __LINUX_ERRNO_EXTENSIONS__ 1
#include <errno.h>
/* openat and AT_FDCWD. */
#define _ATFILE_SOURCE 1
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/times.h>
#include <time.h>
#include <unistd.h>
#include <utime.h>

#include "linux_o32.h"

/* Makes Linux o32 system calls and wraps them as the C library's system functions. linux_call
   issues the trap, checked turns a failure into errno and -1, and the CALL macros join the two;
   most functions are one such call, with flags, records or clock numbers converted on the way in
   or out. A few, such as isatty, sbrk and times, judge the raw result themselves. A program enters
   at __orvane_start, which must set environ and run the constructors before main. Besides environ
   and errno, the state kept here is the break that sbrk remembers. */
#define CALL_CLOBBERS "$1", "$3", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25", "hi", "lo", "memory"

/* A call of up to four arguments: the result, or the Linux error number negated. */
static long linux_call(long number, long a, long b, long c, long d) {
    /* The o32 convention wants the call number in $2 and the arguments in $4 to $7, so each
       variable is tied to its register. */
    register long v0 __asm__("$2") = number;
    register long a0 __asm__("$4") = a;
    register long a1 __asm__("$5") = b;
    register long a2 __asm__("$6") = c;
    register long a3 __asm__("$7") = d;
    /* $2 and $7 are read and written: $2 brings back the result and $7, the fourth argument, the
       error flag. The remaining clobbers are registers the kernel need not preserve. "memory" is
       needed because buffers are passed as plain integers: without it the compiler could delay
       stores to them or reuse values loaded before the call. */
    __asm__ volatile("syscall" : "+r"(v0), "+r"(a3) : "r"(a0), "r"(a1), "r"(a2) : CALL_CLOBBERS);
    /* A failed call leaves a positive error number in $2; negating it lets one long carry both
       outcomes. */
    return a3 ? -v0 : v0;
}

static int library_errno(long linux_error) {
    switch (linux_error) {
#define LIBRARY_ERRNO(name, number) \
    case number:                    \
        return name;
        /* Expands to one case per listed error, each returning the value that name has in newlib's
           errno.h. */
        LINUX_O32_ERRNOS(LIBRARY_ERRNO)
#undef LIBRARY_ERRNO
        default:
            return (int)linux_error; /* 1 to 34 are the same everywhere */
    }
}

/* A call's result as the C function returns it: -1 with errno set on failure. */
static long checked(long result) {
    /* Only -4095 to -1 are errors. Other negative values are genuine results, such as an address
       with its top bit set, and pass through. */
    if (result < 0 && result > -4096) {
        errno = library_errno(-result);
        return -1;
    }
    return result;
}

/* The entry for other source files, such as directories.c, since linux_call and checked are
   static. */
long __orvane_system_call(long number, long a, long b, long c, long d) {
    return checked(linux_call(number, a, b, c, d));
}

/* The casts let pointers and integers be passed alike, so every argument has to fit in a long.
   Unused arguments go as 0. */
#define CALL0(n) checked(linux_call((n), 0, 0, 0, 0))
#define CALL1(n, a) checked(linux_call((n), (long)(a), 0, 0, 0))
#define CALL2(n, a, b) checked(linux_call((n), (long)(a), (long)(b), 0, 0))
#define CALL3(n, a, b, c) checked(linux_call((n), (long)(a), (long)(b), (long)(c), 0))
#define CALL4(n, a, b, c, d) checked(linux_call((n), (long)(a), (long)(b), (long)(c), (long)(d)))

extern char** environ;
int main(int argc, char** argv, char** envp);
void __libc_init_array(void);
void __libc_fini_array(void);

/* Expects the stack pointer as the kernel left it: argc, the argv pointers, a null, then the
   environment pointers. With argc = 2, argv starts at word 1, its null is word 3 and environ
   starts at word 4. */
void __orvane_start(uint32_t* stack) __attribute__((noreturn));
void __orvane_start(uint32_t* stack) {
    const int argc = (int)stack[0];
    char** argv = (char**)(stack + 1);
    environ = argv + argc + 1;
    /* Registered ahead of the constructors because atexit handlers run in reverse order: whatever
       a constructor registers then runs before the destructors. */
    atexit(__libc_fini_array);
    __libc_init_array();
    /* There is no caller to return to, so main's result goes to exit, which runs the atexit
       handlers before the process ends. */
    exit(main(argc, argv, environ));
}

/* newlib's start-up hooks around the constructors; the linker's arrays do the work. */
void _init(void) {}
void _fini(void) {}

void _exit(int status) {
    /* The call is not expected to come back; the loop repeats it if it does, so control never
       falls through to the caller. */
    for (;;) {
        linux_call(LINUX_O32_EXIT_GROUP, status, 0, 0, 0);
    }
}

int read(int fd, void* buffer, size_t length) { return (int)CALL3(LINUX_O32_READ, fd, buffer, length); }

/* Makes a single attempt: a count shorter than length is returned as it is, and the caller has to
   carry on from there. */
int write(int fd, const void* buffer, size_t length) { return (int)CALL3(LINUX_O32_WRITE, fd, buffer, length); }

/* Read in both directions, by linux_open_flags and library_open_flags, so one new row covers open
   and fcntl alike. The access mode has no row because it is a small number rather than a set of
   flags, and O_RDONLY is 0. */
static const struct {
    int library;
    long linux_flag;
} kOpenFlags[] = {
    {O_APPEND, LINUX_O32_O_APPEND}, {O_CREAT, LINUX_O32_O_CREAT},       {O_TRUNC, LINUX_O32_O_TRUNC},
    {O_EXCL, LINUX_O32_O_EXCL},     {O_SYNC, LINUX_O32_O_SYNC},         {O_NONBLOCK, LINUX_O32_O_NONBLOCK},
    {O_NOCTTY, LINUX_O32_O_NOCTTY}, {O_CLOEXEC, LINUX_O32_O_CLOEXEC},   {O_DIRECTORY, LINUX_O32_O_DIRECTORY},
    {O_NOFOLLOW, LINUX_O32_O_NOFOLLOW},
};

static long linux_open_flags(int flags) {
    /* The access mode is passed on unconverted. O_LARGEFILE is always added, as Linux otherwise
       refuses a 32-bit program files too large for a 32-bit offset. Flags without a row in the
       table are dropped. */
    long result = (flags & O_ACCMODE) | LINUX_O32_O_LARGEFILE;
    size_t i;
    for (i = 0; i < sizeof kOpenFlags / sizeof kOpenFlags[0]; ++i) {
        if (flags & kOpenFlags[i].library) {
            result |= kOpenFlags[i].linux_flag;
        }
    }
    return result;
}

static int library_open_flags(long linux_flags) {
    int result = (int)(linux_flags & O_ACCMODE);
    size_t i;
    for (i = 0; i < sizeof kOpenFlags / sizeof kOpenFlags[0]; ++i) {
        /* The whole pattern has to match because one Linux flag can span several bits: O_SYNC
           includes the bit of O_DSYNC, which alone must not be reported as O_SYNC. */
        if ((linux_flags & kOpenFlags[i].linux_flag) == kOpenFlags[i].linux_flag) {
            result |= kOpenFlags[i].library;
        }
    }
    return result;
}

static int open_mode(int flags, __builtin_va_list* arguments) {
    /* Callers pass a mode only along with O_CREAT, so the argument is read only then; without it
       the kernel gets 0. */
    return (flags & O_CREAT) ? __builtin_va_arg(*arguments, int) : 0;
}

int open(const char* path, int flags, ...) {
    __builtin_va_list arguments;
    int mode;
    __builtin_va_start(arguments, flags);
    mode = open_mode(flags, &arguments);
    __builtin_va_end(arguments);
    return (int)CALL3(LINUX_O32_OPEN, path, linux_open_flags(flags), mode);
}

int openat(int folder, const char* path, int flags, ...) {
    __builtin_va_list arguments;
    int mode;
    __builtin_va_start(arguments, flags);
    mode = open_mode(flags, &arguments);
    __builtin_va_end(arguments);
    /* AT_FDCWD is a special number that differs between the two sides; real descriptors pass
       unchanged. */
    return (int)CALL4(LINUX_O32_OPENAT, folder == AT_FDCWD ? LINUX_O32_AT_FDCWD : folder, path,
                      linux_open_flags(flags), mode);
}

int close(int fd) { return (int)CALL1(LINUX_O32_CLOSE, fd); }

off_t lseek(int fd, off_t offset, int whence) { return (off_t)CALL3(LINUX_O32_LSEEK, fd, offset, whence); }

static void library_stat(const struct linux_o32_stat64* from, struct stat* to) {
    /* Fields that the copy below does not set read as zero instead of what the caller's buffer
       held before. */
    memset(to, 0, sizeof *to);
    to->st_dev = (dev_t)from->st_dev;
    to->st_ino = (ino_t)from->st_ino;
    to->st_mode = (mode_t)from->st_mode;
    to->st_nlink = (nlink_t)from->st_nlink;
    to->st_uid = (uid_t)from->st_uid;
    to->st_gid = (gid_t)from->st_gid;
    to->st_rdev = (dev_t)from->st_rdev;
    to->st_size = (off_t)from->st_size;
    to->st_atim.tv_sec = from->st_atime_sec;
    to->st_atim.tv_nsec = (long)from->st_atime_nsec;
    to->st_mtim.tv_sec = from->st_mtime_sec;
    to->st_mtim.tv_nsec = (long)from->st_mtime_nsec;
    to->st_ctim.tv_sec = from->st_ctime_sec;
    to->st_ctim.tv_nsec = (long)from->st_ctime_nsec;
    to->st_blksize = (blksize_t)from->st_blksize;
    to->st_blocks = (blkcnt_t)from->st_blocks;
}

/* A size that off_t cannot hold fails as the kernel's 32-bit calls do. */
static int stat_result(long result, const struct linux_o32_stat64* linux_stat, struct stat* out) {
    /* checked has already set errno, and the record may not have been filled, so it is not looked
       at. On either failure *out stays untouched. */
    if (result < 0) {
        return -1;
    }
    if (linux_stat->st_size > LONG_MAX) {
        errno = EOVERFLOW;
        return -1;
    }
    library_stat(linux_stat, out);
    return 0;
}

/* The system call runs while the arguments of stat_result are evaluated, so linux_stat is filled
   before the body reads it. stat and lstat work the same way. */
int fstat(int fd, struct stat* out) {
    struct linux_o32_stat64 linux_stat;
    return stat_result(CALL2(LINUX_O32_FSTAT64, fd, &linux_stat), &linux_stat, out);
}

int stat(const char* path, struct stat* out) {
    struct linux_o32_stat64 linux_stat;
    return stat_result(CALL2(LINUX_O32_STAT64, path, &linux_stat), &linux_stat, out);
}

int lstat(const char* path, struct stat* out) {
    struct linux_o32_stat64 linux_stat;
    return stat_result(CALL2(LINUX_O32_LSTAT64, path, &linux_stat), &linux_stat, out);
}

/* Only a terminal answers a request for terminal settings, so success alone decides and the
   settings are discarded. The raw call is used, which leaves errno as it was. */
int isatty(int fd) {
    struct linux_o32_termios settings;
    return linux_call(LINUX_O32_IOCTL, fd, LINUX_O32_TCGETS, (long)&settings, 0) == 0;
}

int fcntl(int fd, int command, ...) {
    __builtin_va_list arguments;
    long argument;
    __builtin_va_start(arguments, command);
    argument = __builtin_va_arg(arguments, long);
    __builtin_va_end(arguments);
    /* Commands are translated one by one; one without a case fails with EINVAL instead of reaching
       Linux under a number that may mean something else there. */
    switch (command) {
        case F_DUPFD:
            return (int)CALL3(LINUX_O32_FCNTL, fd, LINUX_O32_F_DUPFD, argument);
        case F_GETFD:
            return (int)CALL2(LINUX_O32_FCNTL, fd, LINUX_O32_F_GETFD);
        case F_SETFD:
            return (int)CALL3(LINUX_O32_FCNTL, fd, LINUX_O32_F_SETFD, argument & FD_CLOEXEC);
        case F_GETFL: {
            const long flags = CALL2(LINUX_O32_FCNTL, fd, LINUX_O32_F_GETFL);
            /* The failure has to be caught before translation: -1 has all bits set and would match
               every row of kOpenFlags. */
            return flags < 0 ? -1 : library_open_flags(flags);
        }
        case F_SETFL:
            return (int)CALL3(LINUX_O32_FCNTL, fd, LINUX_O32_F_SETFL, linux_open_flags((int)argument));
        default:
            errno = EINVAL;
            return -1;
    }
}

/* The program break: Linux's brk answers with the break it has, which stays put when a request fails. */
void* sbrk(ptrdiff_t increment) {
    static long current;
    long wanted;
    /* The first call asks for a break of 0, which the kernel does not grant, and so learns where
       the break stands. */
    if (current == 0) {
        current = linux_call(LINUX_O32_BRK, 0, 0, 0, 0);
    }
    wanted = current + increment;
    /* An increment of 0 only queries and makes no request. Any answer other than the wanted
       address is a refusal; current then keeps its value, so the next call still starts from the
       real break. */
    if (increment != 0 && linux_call(LINUX_O32_BRK, wanted, 0, 0, 0) != wanted) {
        errno = ENOMEM;
        return (void*)-1;
    }
    {
        /* The old break is the start of the new memory: with current at 0x500000 and an increment
           of 0x1000, the caller gets 0x500000 and current becomes 0x501000. */
        const long previous = current;
        current = wanted;
        return (void*)previous;
    }
}

int getpid(void) { return (int)CALL0(LINUX_O32_GETPID); }

int kill(int pid, int signal) { return (int)CALL2(LINUX_O32_KILL, pid, signal); }

int unlink(const char* path) { return (int)CALL1(LINUX_O32_UNLINK, path); }

int link(const char* existing, const char* created) { return (int)CALL2(LINUX_O32_LINK, existing, created); }

int _rename(const char* from, const char* to) { return (int)CALL2(LINUX_O32_RENAME, from, to); }

int mkdir(const char* path, mode_t mode) { return (int)CALL2(LINUX_O32_MKDIR, path, mode); }

int rmdir(const char* path) { return (int)CALL1(LINUX_O32_RMDIR, path); }

int chmod(const char* path, mode_t mode) { return (int)CALL2(LINUX_O32_CHMOD, path, mode); }

int chown(const char* path, uid_t owner, gid_t group) { return (int)CALL3(LINUX_O32_CHOWN, path, owner, group); }

int fchmod(int fd, mode_t mode) { return (int)CALL2(LINUX_O32_FCHMOD, fd, mode); }

int fchown(int fd, uid_t owner, gid_t group) { return (int)CALL3(LINUX_O32_FCHOWN, fd, owner, group); }

/* No signal reaches a program (src/signals.c): the runtime cancels alarms, of which there are none, and stops a
 * program that sets one. */
unsigned alarm(unsigned seconds) { return (unsigned)CALL1(LINUX_O32_ALARM, seconds); }

/* Uses pipe2 without flags because the plain pipe call on MIPS returns the second descriptor in
   register $3, which linux_call does not hand back; pipe2 writes both into ends. */
int pipe(int ends[2]) { return (int)CALL2(LINUX_O32_PIPE2, ends, 0); }

/* include/poll.h numbers the records and events as o32 does, so they pass through as they are. */
_Static_assert(sizeof(struct pollfd) == sizeof(struct linux_o32_pollfd), "poll records");
_Static_assert(POLLIN == LINUX_O32_POLLIN && POLLPRI == LINUX_O32_POLLPRI && POLLOUT == LINUX_O32_POLLOUT &&
                   POLLERR == LINUX_O32_POLLERR && POLLHUP == LINUX_O32_POLLHUP && POLLNVAL == LINUX_O32_POLLNVAL,
               "poll events");

/* The kernel writes revents straight into the caller's records, which is why the size and event
   numbers are checked at build time above. */
int poll(struct pollfd* records, nfds_t count, int timeout) {
    return (int)CALL3(LINUX_O32_POLL, records, count, timeout);
}

int utime(const char* path, const struct utimbuf* times) {
    struct linux_o32_utimbuf linux_times;
    /* A null pointer is passed on as 0, which tells Linux to set both times to the present. */
    if (times == NULL) {
        return (int)CALL2(LINUX_O32_UTIME, path, 0);
    }
    /* The o32 record holds 32-bit seconds, whatever the width of newlib's time_t. */
    linux_times.actime = (int32_t)times->actime;
    linux_times.modtime = (int32_t)times->modtime;
    return (int)CALL2(LINUX_O32_UTIME, path, &linux_times);
}

unsigned sleep(unsigned seconds) {
    /* left starts at zero, so a failure that does not fill it reports 0 seconds. Only whole
       seconds are returned: 2.7 seconds left gives 2. */
    struct linux_o32_timespec wait = {(int32_t)seconds, 0}, left = {0, 0};
    return CALL2(LINUX_O32_NANOSLEEP, &wait, &left) < 0 ? (unsigned)left.tv_sec : 0;
}

int access(const char* path, int mode) { return (int)CALL2(LINUX_O32_ACCESS, path, mode); }

int ftruncate(int fd, off_t length) { return (int)CALL2(LINUX_O32_FTRUNCATE, fd, length); }

char* getcwd(char* buffer, size_t size) {
    /* Linux returns the length of the path, not a pointer, so only the sign of the result is used. */
    return CALL2(LINUX_O32_GETCWD, buffer, size) < 0 ? NULL : buffer;
}

uid_t getuid(void) { return (uid_t)CALL0(LINUX_O32_GETUID); }
uid_t geteuid(void) { return (uid_t)CALL0(LINUX_O32_GETEUID); }
gid_t getgid(void) { return (gid_t)CALL0(LINUX_O32_GETGID); }
gid_t getegid(void) { return (gid_t)CALL0(LINUX_O32_GETEGID); }

int gettimeofday(struct timeval* now, void* zone) {
    struct linux_o32_timeval linux_now;
    (void)zone;
    if (CALL2(LINUX_O32_GETTIMEOFDAY, &linux_now, 0) < 0) {
        return -1;
    }
    /* The kernel fills a local record first, so *now changes only on success, and a null now is
       accepted. */
    if (now != NULL) {
        now->tv_sec = linux_now.tv_sec;
        now->tv_usec = linux_now.tv_usec;
    }
    return 0;
}

static const struct {
    clockid_t library;
    long linux_clock;
} kClocks[] = {
    {CLOCK_REALTIME, LINUX_O32_CLOCK_REALTIME},
    {CLOCK_MONOTONIC, LINUX_O32_CLOCK_MONOTONIC},
    {CLOCK_PROCESS_CPUTIME_ID, LINUX_O32_CLOCK_PROCESS_CPUTIME_ID},
    {CLOCK_THREAD_CPUTIME_ID, LINUX_O32_CLOCK_THREAD_CPUTIME_ID},
};

int clock_gettime(clockid_t clock, struct timespec* now) {
    struct linux_o32_timespec linux_now;
    size_t i;
    /* The body is empty: the search stops at the matching row or at the table's end, and testing
       the bound first keeps it from reading past the last row. CLOCK_MONOTONIC stops at 1; an
       unknown clock reaches 4 and fails with EINVAL. */
    for (i = 0; i < sizeof kClocks / sizeof kClocks[0] && kClocks[i].library != clock; ++i) {
    }
    if (i == sizeof kClocks / sizeof kClocks[0]) {
        errno = EINVAL;
        return -1;
    }
    if (CALL2(LINUX_O32_CLOCK_GETTIME, kClocks[i].linux_clock, &linux_now) < 0) {
        return -1;
    }
    now->tv_sec = linux_now.tv_sec;
    now->tv_nsec = linux_now.tv_nsec;
    return 0;
}

clock_t times(struct tms* out) {
    struct linux_o32_tms linux_times;
    /* Bypasses checked because a tick count can be any number, and counts from -4095 to -1 would
       be taken for errors. */
    const long ticks = linux_call(LINUX_O32_TIMES, (long)&linux_times, 0, 0, 0);
    out->tms_utime = linux_times.tms_utime;
    out->tms_stime = linux_times.tms_stime;
    out->tms_cutime = linux_times.tms_cutime;
    out->tms_cstime = linux_times.tms_cstime;
    return (clock_t)ticks;
}

/* The runtime carries out no process calls: a program that makes one stops there with the call's number. */
int execve(const char* path, char* const arguments[], char* const environment[]) {
    return (int)CALL3(LINUX_O32_EXECVE, path, arguments, environment);
}

int fork(void) { return (int)CALL0(LINUX_O32_FORK); }

/* Expressed as wait4 for any child (-1), with no options and no usage record. */
int wait(int* status) { return (int)CALL4(LINUX_O32_WAIT4, -1, status, 0, 0); }
