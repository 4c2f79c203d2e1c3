/* A freestanding C library for the guest test programs: Linux o32 system calls, output, memory and strings. */
#ifndef MINILIB_H
#define MINILIB_H

typedef unsigned int size_t;
typedef unsigned int uint32_t;
typedef int int32_t;
typedef unsigned long long uint64_t;
typedef long long int64_t;

void sys_exit(int status) __attribute__((noreturn));
long sys_read(int fd, void* buffer, size_t length); /* a negative error number on failure */
long sys_write(int fd, const void* buffer, size_t length);
void* sys_brk(void* address);

void out_char(char c);
void out_str(const char* text);
void out_int(int value);
void out_uint(unsigned value);
void out_hex(unsigned value);
void out_i64(int64_t value);
void out_u64(uint64_t value);
void out_float(float value); /* bits in hex, then the value with four decimals */
void out_flush(void);
void out_label(const char* label, int value); /* "label=value\n" */

void* malloc(size_t size);
void* memcpy(void* dst, const void* src, size_t n);
void* memmove(void* dst, const void* src, size_t n);
void* memset(void* dst, int c, size_t n);
int memcmp(const void* a, const void* b, size_t n);
size_t strlen(const char* s);
int strcmp(const char* a, const char* b);
char* strcpy(char* dst, const char* src);
char* strchr(const char* s, int c);

/* A small deterministic generator shared by the programs. */
uint32_t next_random(uint32_t* state);

int main(void);

#endif
