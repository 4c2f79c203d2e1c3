/* What glibc's 64-bit division source asks of the word size. */
#define __WORDSIZE 32
