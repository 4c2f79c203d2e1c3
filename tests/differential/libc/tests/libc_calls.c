/* Each system call the guests' C library makes, through the C functions a program uses, with the answers printed
 * so that qemu's and the recompiled run can be compared: files in the folder given as the first argument, standard
 * streams, clocks, the environment and the start-up stack.
 *
 *   libc_calls FOLDER            the checks
 *   libc_calls --unsupported     makes a system call that no Linux has */
#include <dirent.h>
#include <errno.h>
/* Feature-test macro for openat and AT_FDCWD, used in files; it has to stand before fcntl.h, which
   declares them. */
#define _ATFILE_SOURCE 1
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/times.h>
#include <time.h>
#include <unistd.h>

/* The errno text is added only to negative results, so a call passed as a comparison prints just 0
   or 1, without a reason even when it failed. */
static void show(const char* what, long result) {
    printf("%s: %ld", what, result);
    if (result < 0) {
        printf(" (%s)", strerror(errno));
    }
    printf("\n");
}

/* The steps form a chain on one file: each relies on the contents and offset left by the one
   before, so moving a step changes later answers. */
static void files(const char* folder) {
    char path[512];
    char text[64];
    struct stat info;
    int fd;
    snprintf(path, sizeof path, "%s/calls.txt", folder);
    /* Clears a file left by an earlier run, which would make the O_EXCL open fail; the result
       depends on that history and is not printed. */
    unlink(path);

    fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0640);
    show("open new", fd >= 0);
    show("write", write(fd, "0123456789abcdef", 16));
    show("lseek end", lseek(fd, 0, SEEK_END));
    /* From 16, six back is offset 10, so XY replaces "ab": the file reads 0123456789XYcdef and its
       size stays 16. */
    show("lseek back", lseek(fd, -6, SEEK_CUR));
    show("write over", write(fd, "XY", 2));
    show("fstat", fstat(fd, &info));
    printf("size=%ld regular=%d mode=%o\n", (long)info.st_size, S_ISREG(info.st_mode), (unsigned)(info.st_mode & 0777));
    show("close", close(fd));
    /* The descriptor is already closed, so this fails with EBADF. */
    show("close again", close(fd));
    show("open existing exclusively", open(path, O_WRONLY | O_CREAT | O_EXCL, 0640));

    fd = open(path, O_RDONLY);
    /* Zeroing the buffer and reading one byte less than its size keep the text terminated for
       printf. */
    memset(text, 0, sizeof text);
    show("read", read(fd, text, sizeof text - 1));
    printf("text=%s\n", text);
    show("read at end", read(fd, text, sizeof text));
    show("write to read-only", write(fd, "z", 1));
    show("lseek before start", lseek(fd, -100, SEEK_SET));
    close(fd);

    /* O_APPEND puts each write at the end although the offset starts at 0: the 16 bytes become 17,
       the count the openat read returns. */
    fd = open(path, O_WRONLY | O_APPEND);
    show("append", write(fd, "!", 1));
    close(fd);
    fd = openat(AT_FDCWD, path, O_RDONLY);
    show("openat", fd >= 0);
    show("read appended", read(fd, text, sizeof text - 1));
    close(fd);
    show("truncate", (fd = open(path, O_WRONLY | O_TRUNC)) >= 0);
    close(fd);
    show("stat", stat(path, &info));
    printf("size=%ld\n", (long)info.st_size);

    {
        FILE* stream = fopen(path, "w+");
        int i;
        for (i = 0; i < 1000; ++i) {
            fprintf(stream, "line %d\n", i);
        }
        /* Ten lines of 7 bytes, 90 of 8 and 900 of 9 give 8890, whether or not the stream has
           flushed them all. */
        show("ftell", ftell(stream));
        /* A stream opened for update needs a repositioning between writing and reading. */
        rewind(stream);
        fgets(text, sizeof text, stream);
        printf("first=%s", text);
        fclose(stream);
    }

    snprintf(path, sizeof path, "%s/missing/file", folder);
    show("open missing", open(path, O_RDONLY));
    show("stat missing", stat(path, &info));
    show("unlink missing", unlink(path));
    snprintf(path, sizeof path, "%s/calls.txt", folder);
    show("unlink", unlink(path));
}

/* qsort hands over pointers to the array's elements, which are themselves char pointers, hence the
   extra dereference. */
static int by_name(const void* a, const void* b) { return strcmp(*(char* const*)a, *(char* const*)b); }

/* A folder with a few files, listed in name order (readdir's order is the file system's). */
static void directories(const char* folder) {
    static const char* const kFiles[] = {"beta", "alpha", "gamma.txt"};
    char path[512];
    char* names[16];
    int count = 0, i;
    DIR* listing;
    struct dirent* entry;
    snprintf(path, sizeof path, "%s/listing", folder);
    show("mkdir", mkdir(path, 0755));
    show("mkdir again", mkdir(path, 0755));
    for (i = 0; i < 3; ++i) {
        snprintf(path, sizeof path, "%s/listing/%s", folder, kFiles[i]);
        close(open(path, O_WRONLY | O_CREAT, 0644));
    }
    snprintf(path, sizeof path, "%s/listing", folder);
    listing = opendir(path);
    /* readdir also returns "." and "..", so five names are expected. strdup is needed because a
       later readdir may reuse the entry's storage. */
    while (listing != NULL && (entry = readdir(listing)) != NULL && count < 16) {
        names[count++] = strdup(entry->d_name);
    }
    show("closedir", closedir(listing));
    qsort(names, (size_t)count, sizeof names[0], by_name);
    for (i = 0; i < count; ++i) {
        printf("entry %s\n", names[i]);
        free(names[i]);
    }
    snprintf(path, sizeof path, "%s/listing/missing", folder);
    show("opendir missing", opendir(path) != NULL);
    snprintf(path, sizeof path, "%s/listing", folder);
    /* Fails while the three files are still there; the same call succeeds below once they are
       unlinked. */
    show("rmdir full", rmdir(path));
    for (i = 0; i < 3; ++i) {
        snprintf(path, sizeof path, "%s/listing/%s", folder, kFiles[i]);
        unlink(path);
    }
    snprintf(path, sizeof path, "%s/listing", folder);
    show("rmdir", rmdir(path));
}

/* volatile sig_atomic_t is the type a handler may portably store to and the main flow read back. */
static volatile sig_atomic_t caught;

static void catch_signal(int number) { caught = number; }

/* A pipe read and written without blocking, waited on with poll; a file's mode and owner set through its
 * descriptor; a handler installed with sigaction that runs when the program raises its signal; no alarm to cancel. */
static void pipes_and_signals(const char* folder) {
    char path[512];
    char text[8] = {0};
    int ends[2], fd, flags;
    struct pollfd wait[2];
    struct stat info;
    struct sigaction action, previous;
    sigset_t blocked, before;

    show("pipe", pipe(ends));
    flags = fcntl(ends[0], F_GETFL);
    show("nonblocking before", (flags & O_NONBLOCK) != 0);
    /* Adding to the flags just read keeps the others. Without O_NONBLOCK the read of the empty
       pipe would wait for ever, as this process itself holds the write end open. */
    show("set nonblocking", fcntl(ends[0], F_SETFL, flags | O_NONBLOCK));
    show("nonblocking after", (fcntl(ends[0], F_GETFL) & O_NONBLOCK) != 0);
    show("read empty", read(ends[0], text, sizeof text));
    wait[0].fd = ends[0];
    wait[0].events = POLLIN;
    wait[1].fd = ends[1];
    wait[1].events = POLLOUT;
    /* With a zero timeout poll only looks: the empty pipe is writable but not readable, so it
       returns 1. */
    show("poll", poll(wait, 2, 0));
    printf("readable=%d writable=%d\n", (wait[0].revents & POLLIN) != 0, (wait[1].revents & POLLOUT) != 0);
    show("write pipe", write(ends[1], "pq", 2));
    show("poll readable", poll(wait, 1, 1000));
    show("read pipe", read(ends[0], text, sizeof text - 1));
    printf("piped=%s\n", text);
    close(ends[1]);
    /* The pipe is drained and its only write end closed, so poll reports POLLHUP, which it does
       without being asked for in events. */
    show("poll closed", poll(wait, 1, 1000));
    printf("hang-up=%d\n", (wait[0].revents & POLLHUP) != 0);
    close(ends[0]);

    snprintf(path, sizeof path, "%s/modes.txt", folder);
    fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    /* Unlike the mode given to open, this one is not cut by the umask, so 754 is read back. */
    show("fchmod", fchmod(fd, 0754));
    show("fchown to self", fchown(fd, getuid(), getgid()));
    fstat(fd, &info);
    printf("mode=%o\n", (unsigned)(info.st_mode & 0777));
    close(fd);
    show("fchmod closed", fchmod(fd, 0600));
    unlink(path);

    memset(&action, 0, sizeof action);
    action.sa_handler = catch_signal;
    show("sigaction", sigaction(SIGTERM, &action, &previous));
    show("previous default", previous.sa_handler == SIG_DFL);
    /* sigaction has to swap in SIG_DFL to learn the handler and then put it back; if it did not,
       the raise below would end the program. */
    show("sigaction query", sigaction(SIGTERM, NULL, &previous));
    show("query gives handler", previous.sa_handler == catch_signal);
    show("raise", raise(SIGTERM));
    printf("caught=%d\n", caught == SIGTERM);
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    show("block", sigprocmask(SIG_BLOCK, &blocked, NULL));
    /* With a null set, how is ignored and the mask is only read; SIGINT, blocked just above, shows
       as 1. */
    show("mask", sigprocmask(SIG_SETMASK, NULL, &before));
    printf("blocked=%d\n", sigismember(&before, SIGINT));
    /* The set must not be null here, since how is checked only when there is a set to apply. */
    show("bad how", sigprocmask(99, &blocked, NULL));
    action.sa_flags = 0x8; /* a flag newlib has no name for */
    show("unknown flag", sigaction(SIGINT, &action, NULL));
    show("alarm cancelled", (long)alarm(0));
}

/* Descriptor 99 is one this program never opens, so isatty gives 0 and write fails with EBADF. */
static void streams(void) {
    show("isatty(1)", isatty(1));
    show("isatty(99)", isatty(99));
    show("write to closed", write(99, "x", 1));
}

/* Clock values differ from run to run, so only relations between them are printed, each 1 when it
   holds. */
static void clocks(void) {
    struct timespec first, second;
    struct timeval now;
    struct tms spent;
    clock_gettime(CLOCK_MONOTONIC, &first);
    clock_gettime(CLOCK_MONOTONIC, &second);
    printf("monotonic=%d\n", second.tv_sec > first.tv_sec ||
                                 (second.tv_sec == first.tv_sec && second.tv_nsec >= first.tv_nsec));
    clock_gettime(CLOCK_REALTIME, &first);
    gettimeofday(&now, NULL);
    /* Both after 2020 and within a minute of each other. */
    printf("realtime=%d\n", first.tv_sec > 1577836800 && (long)(now.tv_sec - first.tv_sec) < 60);
    printf("time=%d\n", time(NULL) >= first.tv_sec);
    printf("times=%d\n", times(&spent) != (clock_t)-1 && spent.tms_utime >= 0);
}

/* 64-bit integers and doubles go through the library's helpers (division, shifts, soft-fp) on these ISAs. */
static void arithmetic(int argc) {
    /* volatile makes the compiler load the operands at run time; otherwise it could fold the
       results and no helper would be called. */
    volatile long long big = 1234567890123456789LL;
    /* With one argument argc is 2, so the shift is 19 and third below is 1/3, whose thousandfold
       truncates to 333. */
    volatile int shift = 17 + argc;
    volatile double third = 1.0 / (argc + 1);
    printf("int64: %lld %lld %llu %llx\n", big / 7, big % 1000003, (unsigned long long)big >> shift,
           (unsigned long long)big << shift);
    printf("double: %.15g %.3e %f %d\n", third, 6.02214076e23 * third, -third * 1e6, (int)(third * 1000));
}

static void process(int argc, char** argv, char** envp) {
    char** entry = envp;
    const uint32_t* aux;
    int i;
    for (i = 0; i < argc; ++i) {
        printf("argv[%d]=%s\n", i, argv[i]);
    }
    printf("HOME=%s\n", getenv("HOME") != NULL ? getenv("HOME") : "(none)");
    /* The auxiliary vector lies straight after the environment's terminating NULL on the start-up
       stack, so envp must be the array main was given, not a copy. */
    while (*entry != NULL) {
        ++entry;
    }
    /* Entries are pairs of 32-bit words, type then value, ended by type 0. Values that vary
       between runs are printed as comparisons, and types not listed are skipped. */
    for (aux = (const uint32_t*)(entry + 1); aux[0] != 0; aux += 2) {
        switch (aux[0]) {
            case 6: printf("AT_PAGESZ=%u\n", (unsigned)aux[1]); break;
            case 17: printf("AT_CLKTCK=%u\n", (unsigned)aux[1]); break;
            case 11: printf("AT_UID matches=%d\n", aux[1] == (uint32_t)getuid()); break;
            case 25: printf("AT_RANDOM=%d\n", aux[1] != 0); break;
            case 31: printf("AT_EXECFN=%s\n", (const char*)aux[1]); break;
            default: break;
        }
    }
    printf("pid=%d\n", getpid() > 0);
}

int main(int argc, char** argv, char** envp) {
    if (argc == 2 && strcmp(argv[1], "--unsupported") == 0) {
        long result, failed;
        printf("before the call\n");
        /* The runtime stops the program at the call, and text still buffered would be lost with
           it. */
        fflush(stdout);
        /* The call number goes in $2; the result comes back in $2 and the error flag in $7, so
           qemu's run prints 89 (ENOSYS) and 1. Listing both registers as clobbered keeps the
           outputs out of them: were %0 placed in $7, the first move would overwrite the flag. */
        __asm__ volatile("li $2, 4999\n\tsyscall\n\tmove %0, $2\n\tmove %1, $7"
                         : "=r"(result), "=r"(failed)
                         :
                         : "$1", "$2", "$3", "$7", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24",
                           "$25", "hi", "lo", "memory");
        printf("after the call: %ld %ld\n", result, failed);
        return 0;
    }
    if (argc < 2) {
        fprintf(stderr, "usage: libc_calls FOLDER\n");
        return 2;
    }
    files(argv[1]);
    directories(argv[1]);
    pipes_and_signals(argv[1]);
    streams();
    clocks();
    arithmetic(argc);
    process(argc, argv, envp);
    /* The status the test expects of a full run, distinct from the 0 and 2 returned above, so it
       also shows that main's result reaches the caller. */
    return 7;
}
