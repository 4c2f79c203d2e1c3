/* CRC-32 and Adler-32 over an 8 MiB buffer, several passes: byte loads, table lookups, shifts and modulo. */
#include "minilib.h"

#define SIZE (8u << 20)
#define PASSES 6

static uint32_t crc_table[256];

static void make_crc_table(void) {
    uint32_t n, k;
    for (n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (k = 0; k < 8; ++k) {
            /* Bits leave at the low end, so this is the reflected form of the CRC-32 polynomial. */
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        crc_table[n] = c;
    }
}

static uint32_t crc32(uint32_t crc, const unsigned char* p, size_t n) {
    /* The inversion here undoes the one on return, so passing the previous result continues the
       same checksum. */
    crc = ~crc;
    while (n--) {
        crc = crc_table[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

static uint32_t adler32(uint32_t adler, const unsigned char* p, size_t n) {
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    while (n > 0) {
        /* 5552 is the longest run of bytes for which b cannot overflow 32 bits before the modulo,
           so the costly division runs once per block. */
        size_t block = n < 5552 ? n : 5552;
        n -= block;
        while (block--) {
            a += *p++;
            b += a;
        }
        a %= 65521u;
        b %= 65521u;
    }
    return (b << 16) | a;
}

int main(void) {
    unsigned char* buffer = malloc(SIZE);
    uint32_t seed = 99, crc = 0, adler = 1;
    size_t i;
    int pass;
    for (i = 0; i < SIZE; i += 4) {
        uint32_t r = next_random(&seed);
        memcpy(buffer + i, &r, 4);
    }
    make_crc_table();
    for (pass = 0; pass < PASSES; ++pass) {
        crc = crc32(crc, buffer, SIZE);
        adler = adler32(adler, buffer, SIZE);
        /* Alters one byte between passes (0, 4099, 8198 and so on), so later passes read changed
           data. */
        buffer[pass * 4099u % SIZE] ^= (unsigned char)crc;
    }
    out_hex(crc);
    out_char(' ');
    out_hex(adler);
    out_char('\n');
    return 0;
}
