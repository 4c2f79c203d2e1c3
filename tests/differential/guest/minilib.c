/* The freestanding C library of the guest test programs, with the 64-bit division helpers GCC calls. */
#include "minilib.h"

#if defined(__mips__)
/* Gives the test programs what they need without a system C library: process entry, raw Linux
   calls, buffered output, a growing heap, memory and string routines and 64-bit division.
   Execution starts in _start, which passes the result of main to sys_exit. Printing collects in
   one static buffer that is written when full or at exit, so a program must end through sys_exit
   to show its last output. System calls go through linux_call3, which has one form per
   architecture. */
enum { NR_READ = 4003, NR_WRITE = 4004, NR_BRK = 4045, NR_EXIT_GROUP = 4246 };

/* $2 and $4 to $7 are absent because they are operands of the call, and an operand may not also be
   a clobber. "memory" is needed because the kernel reads and writes buffers the compiler sees only
   as integers. */
#define CALL_CLOBBERS "$1", "$3", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25", "hi", "lo", "memory"

/* The o32 kernel flags an error in $7 and leaves a positive error number in $2; negating it gives
   the same convention as the x86-64 form. */
static long linux_call3(long number, long a, long b, long c) {
    register long v0 __asm__("$2") = number;
    register long a0 __asm__("$4") = a;
    register long a1 __asm__("$5") = b;
    register long a2 __asm__("$6") = c;
    register long a3 __asm__("$7");
    __asm__ volatile("syscall" : "+r"(v0), "=r"(a3) : "r"(a0), "r"(a1), "r"(a2) : CALL_CLOBBERS);
    return a3 ? -v0 : v0;
}

#define START_ATTRIBUTES noreturn
#elif defined(__x86_64__)
/* The native build of the same programs, which the benchmarks time against the recompiled and emulated ones. */
enum { NR_READ = 0, NR_WRITE = 1, NR_BRK = 12, NR_EXIT_GROUP = 231 };

/* The syscall instruction itself overwrites rcx and r11, hence the clobbers. */
static long linux_call3(long number, long a, long b, long c) {
    long result;
    __asm__ volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
    return result;
}

/* The kernel enters with the stack 16-byte aligned, not 8 past it as after a call. */
#define START_ATTRIBUTES noreturn, force_align_arg_pointer
#endif

/* Flushes first, or the characters still in the buffer would be lost. The endless loop keeps the
   noreturn promise to the compiler. */
void sys_exit(int status) {
    out_flush();
    linux_call3(NR_EXIT_GROUP, status, 0, 0);
    for (;;) {
    }
}

long sys_read(int fd, void* buffer, size_t length) { return linux_call3(NR_READ, fd, (long)buffer, (long)length); }

long sys_write(int fd, const void* buffer, size_t length) { return linux_call3(NR_WRITE, fd, (long)buffer, (long)length); }

void* sys_brk(void* address) { return (void*)linux_call3(NR_BRK, (long)address, 0, 0); }

void _start(void) __attribute__((START_ATTRIBUTES));
void _start(void) { sys_exit(main()); }

static char out_buffer[256];
static size_t out_used;

void out_flush(void) {
    if (out_used != 0) {
        sys_write(1, out_buffer, out_used);
        out_used = 0;
    }
}

/* Flushes only when the next character has no room, so a full buffer can wait until another
   character or the exit. */
void out_char(char c) {
    if (out_used == sizeof out_buffer) {
        out_flush();
    }
    out_buffer[out_used++] = c;
}

void out_str(const char* text) {
    while (*text) {
        out_char(*text++);
    }
}

void out_u64(uint64_t value) {
    /* The largest 64-bit value has 20 digits. */
    char digits[24];
    int n = 0;
    /* Testing at the end makes zero print one digit. Digits come out lowest first and are printed
       in reverse. */
    do {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) {
        out_char(digits[--n]);
    }
}

void out_i64(int64_t value) {
    if (value < 0) {
        out_char('-');
        /* Negating as unsigned also works for the minimum value, whose magnitude does not fit
           int64_t. */
        out_u64(0 - (uint64_t)value);
    } else {
        out_u64((uint64_t)value);
    }
}

void out_uint(unsigned value) { out_u64(value); }

void out_int(int value) { out_i64(value); }

void out_hex(unsigned value) {
    int shift;
    out_str("0x");
    for (shift = 28; shift >= 0; shift -= 4) {
        out_char("0123456789abcdef"[(value >> shift) & 15]);
    }
}

void out_float(float value) {
    union {
        float f;
        unsigned u;
    } bits;
    int whole, fraction, i;
    bits.f = value;
    out_hex(bits.u);
    out_char(' ');
    if (value < 0.0f) {
        out_char('-');
        value = -value;
    }
    /* This is the largest float below 2^31; stopping here keeps the conversion to int in range. */
    if (value >= 2147483520.0f) {
        out_str("big");
        return;
    }
    whole = (int)value;
    /* The decimals are cut off, not rounded: 2.75 gives 7500. */
    fraction = (int)((value - (float)whole) * 10000.0f);
    out_int(whole);
    out_char('.');
    /* Starting at 1000 keeps leading zeros, so a fraction of 625 prints as 0625. */
    for (i = 1000; i > 0; i /= 10) {
        out_char((char)('0' + fraction / i % 10));
    }
}

void out_label(const char* label, int value) {
    out_str(label);
    out_char('=');
    out_int(value);
    out_char('\n');
}

/* Moves the program break up and returns the old top; blocks are never given back. The first call
   asks the kernel where the break is. */
void* malloc(size_t size) {
    static char* top;
    char* block;
    if (top == 0) {
        top = sys_brk(0);
    }
    block = top;
    /* Rounds the size up to a multiple of 16, for example 20 to 32. */
    top += (size + 15) & ~15u;
    /* On failure Linux returns the unchanged break, which then differs from the requested one. */
    if (sys_brk(top) != top) {
        out_str("out of memory\n");
        sys_exit(99);
    }
    return block;
}

void* memcpy(void* dst, const void* src, size_t n) {
    char* d = dst;
    const char* s = src;
    while (n--) {
        *d++ = *s++;
    }
    return dst;
}

void* memmove(void* dst, const void* src, size_t n) {
    char* d = dst;
    const char* s = src;
    /* memcpy copies upwards, which is right for overlap when the destination is lower; otherwise
       the loop below copies downwards so that source bytes are read before being overwritten. */
    if (d < s) {
        return memcpy(dst, src, n);
    }
    while (n--) {
        d[n] = s[n];
    }
    return dst;
}

void* memset(void* dst, int c, size_t n) {
    char* d = dst;
    while (n--) {
        *d++ = (char)c;
    }
    return dst;
}

int memcmp(const void* a, const void* b, size_t n) {
    const unsigned char* x = a;
    const unsigned char* y = b;
    for (; n; --n, ++x, ++y) {
        if (*x != *y) {
            return *x - *y;
        }
    }
    return 0;
}

size_t strlen(const char* s) {
    const char* p = s;
    while (*p) {
        ++p;
    }
    return (size_t)(p - s);
}

int strcmp(const char* a, const char* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return (unsigned char)*a - (unsigned char)*b;
}

char* strcpy(char* dst, const char* src) {
    char* d = dst;
    while ((*d++ = *src++) != 0) {
    }
    return dst;
}

char* strchr(const char* s, int c) {
    for (;; ++s) {
        /* Testing for a match before the end lets a search for 0 find the terminator. */
        if (*s == (char)c) {
            return (char*)s;
        }
        if (*s == 0) {
            return 0;
        }
    }
}

uint32_t next_random(uint32_t* state) {
    *state = *state * 1664525u + 1013904223u;
    /* Drops the low eight bits, which repeat soonest in a generator modulo 2^32, so results are
       below 2^24. */
    return *state >> 8;
}

/* 64-bit division by shift and subtract: libgcc's versions use instructions the R5900 lacks. */
static uint64_t divide_u64(uint64_t n, uint64_t d, uint64_t* remainder) {
    uint64_t q = 0, r = 0;
    int bit;
    for (bit = 63; bit >= 0; --bit) {
        /* Brings down the next bit of n, as in long division. For 7 / 2 the last three steps make
           r 1, 3 and 3, giving quotient bits 0, 1, 1 and remainder 1. */
        r = (r << 1) | ((n >> bit) & 1);
        if (r >= d) {
            r -= d;
            q |= (uint64_t)1 << bit;
        }
    }
    *remainder = r;
    return q;
}

uint64_t __udivdi3(uint64_t n, uint64_t d);
uint64_t __umoddi3(uint64_t n, uint64_t d);
int64_t __divdi3(int64_t n, int64_t d);
int64_t __moddi3(int64_t n, int64_t d);

uint64_t __udivdi3(uint64_t n, uint64_t d) {
    uint64_t r;
    return divide_u64(n, d, &r);
}

uint64_t __umoddi3(uint64_t n, uint64_t d) {
    uint64_t r;
    divide_u64(n, d, &r);
    return r;
}

int64_t __divdi3(int64_t n, int64_t d) {
    uint64_t r;
    /* Divides the magnitudes and restores the sign afterwards, which truncates toward zero as C
       requires: -7 / 3 gives -2. */
    uint64_t q = divide_u64(n < 0 ? 0 - (uint64_t)n : (uint64_t)n, d < 0 ? 0 - (uint64_t)d : (uint64_t)d, &r);
    return (n < 0) != (d < 0) ? (int64_t)(0 - q) : (int64_t)q;
}

int64_t __moddi3(int64_t n, int64_t d) {
    uint64_t r;
    divide_u64(n < 0 ? 0 - (uint64_t)n : (uint64_t)n, d < 0 ? 0 - (uint64_t)d : (uint64_t)d, &r);
    /* The remainder takes the sign of the dividend: -7 % 3 gives -1. */
    return n < 0 ? (int64_t)(0 - r) : (int64_t)r;
}
