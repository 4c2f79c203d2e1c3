/* Integer arithmetic at the edges: overflow wrap, signed division, shifts, narrow loads and unaligned fields. */
#include "minilib.h"

/* Prints integer results where widths and signs matter: wrapped sums and products, division,
   shifts, sign extension and fields at odd addresses. The operands come from one volatile table
   that the three test functions share, so the compiler must load them at run time and cannot fold
   the answers. The functions run in a fixed order and only print, and the program ends with status
   7. */
struct __attribute__((packed)) Packed {
    char tag;
    /* Packing puts word at offset 1, half at 5 and wide at 7, with elements 15 bytes apart, so the
       compiler must use unaligned accesses. */
    int word;
    short half;
    long long wide;
};

static volatile int sink_values[] = {0, 1, -1, 0x7fffffff, (int)0x80000000u, 12345, -98765, 255, -256, 0x10000};

static int count_leading_zeros(unsigned x) {
    int n = 0;
    /* Without this return the loop below would never end, as zero has no top bit to find. */
    if (x == 0) {
        return 32;
    }
    while (!(x & 0x80000000u)) {
        x <<= 1;
        ++n;
    }
    return n;
}

static void arithmetic(void) {
    unsigned i, j;
    unsigned count = sizeof sink_values / sizeof sink_values[0];
    for (i = 0; i < count; ++i) {
        for (j = 0; j < count; ++j) {
            int a = sink_values[i], b = sink_values[j];
            unsigned ua = (unsigned)a, ub = (unsigned)b;
            out_uint(ua + ub);
            out_char(' ');
            out_uint(ua - ub);
            out_char(' ');
            out_uint(ua * ub);
            out_char(' ');
            /* Signed and unsigned order differ when the signs do: for -1 and 0 this prints 10. */
            out_int(a < b);
            out_int(ua < ub);
            out_char(' ');
            /* Leaves out the two undefined divisions: by zero, and the minimum by -1. */
            if (b != 0 && !(a == (int)0x80000000u && b == -1)) {
                out_int(a / b);
                out_char(' ');
                out_int(a % b);
                out_char(' ');
                out_uint(ua / ub);
                out_char(' ');
                out_uint(ua % ub);
            }
            out_char(' ');
            /* Widening a first gives the full 64-bit product instead of a wrapped 32-bit one. */
            out_i64((long long)a * b);
            out_char(' ');
            out_u64((unsigned long long)ua * ub);
            out_char('\n');
        }
    }
}

static void shifts(void) {
    int s;
    for (s = 0; s < 32; s += 3) {
        /* The sum is 0x80003039, which is negative, so the signed right shift fills with ones and
           the unsigned one with zeros. */
        int v = sink_values[4] + sink_values[5];
        out_hex((unsigned)v << s);
        out_char(' ');
        out_hex((unsigned)v >> s);
        out_char(' ');
        out_hex((unsigned)(v >> s));
        out_char(' ');
        out_int(count_leading_zeros((unsigned)v >> s));
        out_char('\n');
    }
}

static void narrow_and_unaligned(void) {
    static unsigned char raw[32];
    struct Packed packed[3];
    signed char* sc = (signed char*)raw;
    short* sh;
    int i;
    long long total = 0;
    for (i = 0; i < 32; ++i) {
        raw[i] = (unsigned char)(i * 37 + 200);
    }
    sh = (short*)(raw + 2);
    out_int(sc[3]);
    out_char(' ');
    out_int(raw[3]);
    out_char(' ');
    /* Bytes 4 and 5 are 0x5c and 0x81, read little-endian as 0x815c and sign-extended to -32420. */
    out_int(sh[1]);
    out_char(' ');
    out_int((unsigned short)sh[2]);
    out_char('\n');
    for (i = 0; i < 3; ++i) {
        packed[i].tag = (char)i;
        packed[i].word = sink_values[i + 3] ^ 0x5a5a5a5a;
        /* Keeps the low 16 bits: 12345 * 3 = 37035 is stored as -28501. */
        packed[i].half = (short)(sink_values[i + 5] * 3);
        packed[i].wide = (long long)packed[i].word * 1000003;
    }
    for (i = 0; i < 3; ++i) {
        total += packed[i].word + packed[i].half + packed[i].wide + packed[i].tag;
        out_hex((unsigned)packed[i].word);
        out_char(' ');
        out_int(packed[i].half);
        out_char(' ');
        out_i64(packed[i].wide);
        out_char('\n');
    }
    out_i64(total);
    out_char('\n');
}

int main(void) {
    arithmetic();
    shifts();
    narrow_and_unaligned();
    return 7;
}
