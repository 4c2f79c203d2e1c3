/* Instructions compilers seldom emit, run on chosen values: unaligned loads and stores, conditional moves,
 * multiply and divide registers, variable shifts, untaken traps and a float's sign in an integer register for
 * every build; for the R5900 build also
 * its 64-bit unaligned accesses, second multiply pipeline, conditional moves, quadword alignment, MMI and a VU0 macro operation, each
 * checked against
 * values the program computes in plain C. */
#include "minilib.h"

/* Executes chosen MIPS instructions through inline assembly on fixed inputs. The general tests
   print raw results. The R5900 tests instead compare each result with one computed in C, through
   check, which reports mismatches and counts them in failures; r5900_instructions runs them all
   and then exits with status 1 if that count is not zero. A matching R5900 run prints nothing
   extra, so its output can equal that of a build without those tests. */
static const unsigned char bytes[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                        0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x01};
/* Mixes signs, extremes and 46341, the smallest positive integer whose square overflows 32 bits. */
static const int32_t samples[] = {0, 1, -1, 7, -7, 0x7fffffff, (int32_t)0x80000000u, 0x12345678, -0x12345678, 46341};
#define SAMPLE_COUNT (sizeof samples / sizeof samples[0])

static void unaligned_words(void) {
    unsigned offset;
    for (offset = 0; offset < 4; ++offset) {
        const unsigned char* p = bytes + 4 + offset;
        /* The preset pattern shows which register bytes a partial load leaves alone. At offset 0 a
           little-endian lwl replaces only the top byte, giving 0x55adbeef, while lwr loads the
           whole word 0x88776655. */
        uint32_t left = 0xdeadbeefu, right = 0xdeadbeefu, both;
        unsigned char store_left[12], store_right[12];
        __asm__("lwl %0, 0(%1)" : "+r"(left) : "r"(p));
        __asm__("lwr %0, 0(%1)" : "+r"(right) : "r"(p));
        /* The pair reads one unaligned word, 0x99887766 at offset 1. The early clobber (&) keeps
           the result out of the address register, which lwr still needs after lwl has written. */
        __asm__("lwl %0, 3(%1)\n\tlwr %0, 0(%1)" : "=&r"(both) : "r"(p));
        /* The fills make the bytes that swl and swr do not write visible in the printed words. */
        memset(store_left, 0xa5, sizeof store_left);
        memset(store_right, 0x5a, sizeof store_right);
        /* The store is reached only through a pointer, so the memory clobber is what makes the
           compiler reload the buffer afterwards. */
        __asm__ volatile("swl %1, 0(%0)" : : "r"(store_left + 4 + offset), "r"(0x01234567) : "memory");
        __asm__ volatile("swr %1, 0(%0)" : : "r"(store_right + 4 + offset), "r"(0x89abcdef) : "memory");
        out_hex(left);
        out_char(' ');
        out_hex(right);
        out_char(' ');
        out_hex(both);
        out_char(' ');
        out_hex(*(uint32_t*)(store_left + 4));
        out_hex(*(uint32_t*)(store_left + 8));
        out_char(' ');
        out_hex(*(uint32_t*)(store_right + 4));
        out_hex(*(uint32_t*)(store_right + 8));
        out_char('\n');
    }
}

static void multiply_divide_and_moves(void) {
    unsigned i, j;
    for (i = 0; i < SAMPLE_COUNT; ++i) {
        /* The step of 3 picks 0, 7, the minimum and 46341 as b. Since -1 is never a divisor, the
           overflowing quotient cannot occur. */
        for (j = 0; j < SAMPLE_COUNT; j += 3) {
            int32_t a = samples[i], b = samples[j];
            uint32_t hi, lo;
            /* The signed and unsigned products share their low word but can differ in the high
               one: for -1 and 7, mult leaves 0xffffffff in hi and multu leaves 6. */
            __asm__("mult %2, %3\n\tmfhi %0\n\tmflo %1" : "=r"(hi), "=r"(lo) : "r"(a), "r"(b) : "hi", "lo");
            out_hex(hi);
            out_hex(lo);
            __asm__("multu %2, %3\n\tmfhi %0\n\tmflo %1" : "=r"(hi), "=r"(lo) : "r"(a), "r"(b) : "hi", "lo");
            out_char(' ');
            out_hex(hi);
            out_hex(lo);
            /* Dividing by zero leaves hi and lo unpredictable, so there would be nothing stable to
               print. */
            if (b != 0) {
                /* Naming $0 as the destination asks the assembler for the bare instruction,
                   without its added checks. The remainder comes from hi and the quotient from lo. */
                __asm__("div $0, %2, %3\n\tmfhi %0\n\tmflo %1" : "=r"(hi), "=r"(lo) : "r"(a), "r"(b) : "hi", "lo");
                out_char(' ');
                out_hex(hi);
                out_hex(lo);
                __asm__("divu $0, %2, %3\n\tmfhi %0\n\tmflo %1" : "=r"(hi), "=r"(lo) : "r"(a), "r"(b) : "hi", "lo");
                out_char(' ');
                out_hex(hi);
                out_hex(lo);
            }
            out_char('\n');
        }
    }
}

/* The sign of a float moved to an integer register must steer a branch on that register. */
static int float_sign_branch(float x) {
    int taken;
    /* With noreorder, the li of 1 sits in the branch delay slot and runs either way; only when the
       branch is not taken does the next li replace it with 0. The nop separates mfc1 from the
       branch that uses $8. */
    __asm__(".set push\n\t.set noreorder\n\tmfc1 $8, %1\n\tnop\n\tbltz $8, 1f\n\tli %0, 1\n\tli %0, 0\n1:\n\t.set pop"
            : "=r"(taken) : "f"(x) : "$8");
    return taken;
}

static void float_moves(void) {
    static const float values[] = {-2.5f, -0.0f, 0.0f, 3.0f};
    unsigned i;
    for (i = 0; i < sizeof values / sizeof values[0]; ++i) {
        /* Prints 1100 in all: -0.0 counts as negative because the sign bit is tested, not the
           value. */
        out_int(float_sign_branch(values[i]));
    }
    out_char('\n');
}

static void shifts_and_untaken_traps(void) {
    unsigned i, amount;
    int traps_survived = 0;
    for (i = 0; i < SAMPLE_COUNT; ++i) {
        int32_t v = samples[i];
        /* Keeps low + 1 from overflowing at the largest int, so that low < high holds for each
           sample; the unsigned pair below does the same for 0xffffffff. */
        int32_t low = v == 0x7fffffff ? v - 1 : v, high = low + 1;
        uint32_t unsigned_low = (uint32_t)v == 0xffffffffu ? (uint32_t)v - 1 : (uint32_t)v;
        uint32_t unsigned_high = unsigned_low + 1;
        /* The amounts are 0, 13, 26, 39, 52 and 65. The hardware uses only the low five bits, so
           39 shifts by 7, 52 by 20 and 65 by 1; a C shift of 32 or more would be undefined. */
        for (amount = 0; amount < 70; amount += 13) {
            uint32_t l, r, a;
            __asm__("sllv %0, %1, %2" : "=r"(l) : "r"(v), "r"(amount));
            __asm__("srlv %0, %1, %2" : "=r"(r) : "r"(v), "r"(amount));
            __asm__("srav %0, %1, %2" : "=r"(a) : "r"(v), "r"(amount));
            out_hex(l);
            out_hex(r);
            out_hex(a);
            out_char(' ');
        }
        out_char('\n');
        /* Each condition is false for these operands (low < high), so none of them may trap. */
        __asm__ volatile("teq %0, %1\n\ttne %0, %0\n\ttge %0, %1\n\ttlt %1, %0\n\ttgeu %2, %3\n\ttltu %3, %2"
                         : : "r"(low), "r"(high), "r"(unsigned_low), "r"(unsigned_high));
        /* tnei traps on unequal and teqi on equal operands, so 0x1234 passes both. */
        __asm__ volatile("tnei %0, 0x1234\n\tteqi %0, 0x4321" : : "r"(0x1234));
        ++traps_survived;
    }
    out_label("traps survived", traps_survived);
}

#ifdef _MIPS_ARCH_R5900
/* The 16-byte alignment is required because lq and sq drop the low address bits and would
   otherwise reach the wrong bytes. */
typedef struct {
    uint32_t w[4];
} __attribute__((aligned(16))) Quad;

/* Counts failed check calls, not differing words. */
static int failures;

/* Compares word by word and stops at the first difference, so one call adds at most one failure. */
static void check(const char* name, const uint32_t* got, const uint32_t* want, int words) {
    int i;
    for (i = 0; i < words; ++i) {
        if (got[i] != want[i]) {
            out_str(name);
            out_str(" differs in word ");
            out_int(i);
            out_char(' ');
            out_hex(got[i]);
            out_char(' ');
            out_hex(want[i]);
            out_char('\n');
            ++failures;
            return;
        }
    }
}

/* Defines a function that loads both operands into fixed registers, applies one MMI instruction
   and stores the quadword. Results travel through memory, so the registers and memory are listed
   as clobbered. */
#define MMI_BINARY(function, mnemonic)                                                                    \
    static void function(Quad* d, const Quad* a, const Quad* b) {                                        \
        __asm__ volatile("lq $8, 0(%1)\n\tlq $9, 0(%2)\n\t" mnemonic " $10, $8, $9\n\tsq $10, 0(%0)" \
                         : : "r"(d), "r"(a), "r"(b) : "$8", "$9", "$10", "memory");                       \
    }
MMI_BINARY(paddw, "paddw")
MMI_BINARY(psubw, "psubw")
MMI_BINARY(pmaxw, "pmaxw")
MMI_BINARY(pcgtw, "pcgtw")
MMI_BINARY(paddsw, "paddsw")
MMI_BINARY(pcpyld, "pcpyld")
MMI_BINARY(pcpyud, "pcpyud")
MMI_BINARY(pextlw, "pextlw")
MMI_BINARY(padduh, "padduh")

static int32_t saturate(int64_t v) { return v > 0x7fffffff ? 0x7fffffff : v < -0x7fffffffLL - 1 ? (int32_t)0x80000000u : (int32_t)v; }

static void mmi(void) {
    Quad a, b, d, want;
    unsigned i, k;
    /* Slides a window of four over the samples, so i runs from 0 to 6. The second operand picks
       its lanes in another order: for i = 1, samples 3, 0, 7 and 4. */
    for (i = 0; i + 4 <= SAMPLE_COUNT; ++i) {
        for (k = 0; k < 4; ++k) {
            a.w[k] = (uint32_t)samples[i + k];
            b.w[k] = (uint32_t)samples[(i * 3 + k * 7) % SAMPLE_COUNT];
        }
        paddw(&d, &a, &b);
        /* Unsigned addition wraps in each lane, as paddw does. */
        for (k = 0; k < 4; ++k) want.w[k] = a.w[k] + b.w[k];
        check("paddw", d.w, want.w, 4);
        psubw(&d, &a, &b);
        for (k = 0; k < 4; ++k) want.w[k] = a.w[k] - b.w[k];
        check("psubw", d.w, want.w, 4);
        pmaxw(&d, &a, &b);
        /* The casts matter: the lanes are compared as signed, so 1 beats 0xffffffff. */
        for (k = 0; k < 4; ++k) want.w[k] = (int32_t)a.w[k] > (int32_t)b.w[k] ? a.w[k] : b.w[k];
        check("pmaxw", d.w, want.w, 4);
        pcgtw(&d, &a, &b);
        for (k = 0; k < 4; ++k) want.w[k] = (int32_t)a.w[k] > (int32_t)b.w[k] ? 0xffffffffu : 0;
        check("pcgtw", d.w, want.w, 4);
        paddsw(&d, &a, &b);
        /* The sum is formed in 64 bits, since it must exceed the 32-bit range before it can be
           clamped. */
        for (k = 0; k < 4; ++k) want.w[k] = (uint32_t)saturate((int64_t)(int32_t)a.w[k] + (int32_t)b.w[k]);
        check("paddsw", d.w, want.w, 4);
        pcpyld(&d, &a, &b);
        /* Joins the two low halves, with b's at the bottom. */
        want.w[0] = b.w[0], want.w[1] = b.w[1], want.w[2] = a.w[0], want.w[3] = a.w[1];
        check("pcpyld", d.w, want.w, 4);
        pcpyud(&d, &a, &b);
        /* Joins the two high halves, but here a's goes to the bottom, the reverse of pcpyld. */
        want.w[0] = a.w[2], want.w[1] = a.w[3], want.w[2] = b.w[2], want.w[3] = b.w[3];
        check("pcpyud", d.w, want.w, 4);
        pextlw(&d, &a, &b);
        /* Interleaves the low two words of each operand, b's first. */
        want.w[0] = b.w[0], want.w[1] = a.w[0], want.w[2] = b.w[1], want.w[3] = a.w[1];
        check("pextlw", d.w, want.w, 4);
        padduh(&d, &a, &b);
        for (k = 0; k < 4; ++k) {
            /* Each halfword is summed and clamped apart, so no carry crosses over: 0x7fffffff + 1
               stays 0x7fffffff, its low half held at 0xffff. */
            uint32_t low = (a.w[k] & 0xffff) + (b.w[k] & 0xffff), high = (a.w[k] >> 16) + (b.w[k] >> 16);
            want.w[k] = (low > 0xffff ? 0xffff : low) | (high > 0xffff ? 0xffff : high) << 16;
        }
        check("padduh", d.w, want.w, 4);
    }
}

/* LQ and SQ ignore the low four address bits. */
static void quadword_alignment(void) {
    Quad source = {{1, 2, 3, 4}}, target[2] = {{{0, 0, 0, 0}}, {{9, 9, 9, 9}}};
    Quad loaded;
    __asm__ volatile("lq $8, 8(%1)\n\tsq $8, 0(%0)\n\tsq $8, 12(%2)"
                     : : "r"(&loaded), "r"(&source), "r"(&target[0]) : "$8", "memory");
    /* The load used offset 8 and the store offset 12, yet both must act on the start of their
       quadword. */
    check("lq", loaded.w, source.w, 4);
    check("sq", target[0].w, source.w, 4);
    /* A store that honoured offset 12 would have spilled into this second quadword. */
    check("sq next", target[1].w, (const uint32_t[]){9, 9, 9, 9}, 4);
}

/* Builds the little-endian value byte by byte, giving a reference that needs no aligned or wide
   access. */
static uint64_t load_bytes64(const unsigned char* p) {
    uint64_t v = 0;
    int i;
    for (i = 7; i >= 0; --i) {
        v = v << 8 | p[i];
    }
    return v;
}

static void unaligned_doublewords(void) {
    unsigned offset;
    for (offset = 0; offset < 8; ++offset) {
        const unsigned char* p = bytes + offset;
        const unsigned char* aligned = bytes + (offset & ~7u);
        uint64_t initial = 0x0123456789abcdefULL, left = initial, right = initial, both, want;
        uint32_t got[2], expected[2];
        /* The number of low bits that ldl leaves unchanged: at offset 2 it loads three bytes, so
           40 bits remain. */
        unsigned shift = 8 * (7 - offset);
        /* With 32-bit registers the assembler would split ld and sd into word pairs; gp=64 keeps them whole. */
        __asm__(".set push\n\t.set gp=64\n\tld $8, 0(%1)\n\tldl $8, 0(%2)\n\tsd $8, 0(%0)\n\t.set pop"
                : : "r"(&left), "r"(&initial), "r"(p) : "$8", "memory");
        __asm__(".set push\n\t.set gp=64\n\tld $8, 0(%1)\n\tldr $8, 0(%2)\n\tsd $8, 0(%0)\n\t.set pop"
                : : "r"(&right), "r"(&initial), "r"(p) : "$8", "memory");
        __asm__(".set push\n\t.set gp=64\n\tldl $8, 7(%1)\n\tldr $8, 0(%1)\n\tsd $8, 0(%0)\n\t.set pop"
                : : "r"(&both), "r"(p) : "$8", "memory");
        /* At offset 2 this gives 0x3322116789abcdef: bytes 0 to 2 on top and the old low 40 bits
           below. A shift of 0 is handled apart because shifting by 64 is undefined. */
        want = (load_bytes64(aligned) << shift) | (shift == 0 ? 0 : initial & (~0ULL >> (64 - shift)));
        memcpy(got, &left, 8), memcpy(expected, &want, 8);
        check("ldl", got, expected, 2);
        /* The mirror case: ldr loads from offset to the end of the doubleword and keeps the bits
           above. At offset 2 the result is 0x0123887766554433. */
        want = (load_bytes64(aligned) >> (8 * offset)) | (offset == 0 ? 0 : initial & ~(~0ULL >> (8 * offset)));
        memcpy(got, &right, 8), memcpy(expected, &want, 8);
        check("ldr", got, expected, 2);
        /* Together the two loads read eight bytes from p; at offset 7 the last is byte 14, still
           inside the array. */
        want = load_bytes64(p);
        memcpy(got, &both, 8), memcpy(expected, &want, 8);
        check("ldl+ldr", got, expected, 2);
    }
}

static void conditional_moves(void) {
    unsigned i;
    for (i = 0; i < SAMPLE_COUNT; ++i) {
        /* Odd rounds force b to zero, and even rounds pick a nonzero sample, so movz and movn each
           get both outcomes. */
        uint32_t a = (uint32_t)samples[i], b = (uint32_t)samples[(i + 3) % SAMPLE_COUNT] & (i & 1 ? 0 : ~0u);
        /* 111 and 222 must survive when the move is not made, which is why the operands below are
           both read and written. */
        uint32_t moved[2] = {111, 222}, want[2];
        __asm__("movz %0, %1, %2" : "+r"(moved[0]) : "r"(a), "r"(b));
        __asm__("movn %0, %1, %2" : "+r"(moved[1]) : "r"(a), "r"(b));
        want[0] = b == 0 ? a : 111, want[1] = b != 0 ? a : 222;
        check("movz/movn", moved, want, 2);
    }
}

static void pipelines(void) {
    unsigned i;
    for (i = 0; i + 1 < SAMPLE_COUNT; ++i) {
        int32_t a = samples[i], b = samples[i + 1];
        int64_t product = (int64_t)a * b;
        uint32_t lo, hi, three, accumulated[2], want[2];
        /* mult1 leaves its product in the second pipeline's own hi and lo, read by mflo1 and
           mfhi1. */
        __asm__("mult1 %2, %3\n\tmflo1 %0\n\tmfhi1 %1" : "=r"(lo), "=r"(hi) : "r"(a), "r"(b));
        want[0] = (uint32_t)product, want[1] = (uint32_t)(product >> 32);
        accumulated[0] = lo, accumulated[1] = hi;
        check("mult1", accumulated, want, 2);
        /* The R5900's three-operand mult also copies the low word to a general register; want[0]
           still holds that word. */
        __asm__("mult %0, %1, %2" : "=r"(three) : "r"(a), "r"(b) : "hi", "lo");
        check("mult rd", &three, want, 1);
        /* madd adds a second, equal product to hi and lo, so the expected value is twice the
           first. */
        __asm__("mult %2, %3\n\tmadd %3, %2\n\tmflo %0\n\tmfhi %1" : "=r"(lo), "=r"(hi) : "r"(a), "r"(b) : "hi", "lo");
        product = (int64_t)((uint64_t)product * 2);
        want[0] = (uint32_t)product, want[1] = (uint32_t)(product >> 32);
        accumulated[0] = lo, accumulated[1] = hi;
        check("madd", accumulated, want, 2);
    }
}

/* qmtc2 $5, vf1; qmtc2 $6, vf2; vadd.xyzw vf3, vf1, vf2; qmfc2 $4, vf3 */
static void vu0_add(void) {
    Quad a = {{0x3f800000u, 0x40000000u, 0xc0400000u, 0x3e800000u}};  /* 1, 2, -3, 0.25 */
    Quad b = {{0x40a00000u, 0xbf000000u, 0x40400000u, 0x41200000u}};  /* 5, -0.5, 3, 10 */
    Quad d;
    Quad want = {{0x40c00000u, 0x3fc00000u, 0x00000000u, 0x41240000u}};  /* 6, 1.5, 0, 10.25 */
    __asm__ volatile("lq $5, 0(%1)\n\tlq $6, 0(%2)\n\t.word 0x48A50800\n\t.word 0x48A61000\n\t"
                     ".word 0x4BE208E8\n\t.word 0x48241800\n\tsq $4, 0(%0)"
                     : : "r"(&d), "r"(&a), "r"(&b) : "$4", "$5", "$6", "memory");
    /* The four sums are exact in binary, so the bits can be compared without regard to rounding. */
    check("vadd", d.w, want.w, 4);
}
#endif

static void r5900_instructions(void) {
#ifdef _MIPS_ARCH_R5900
    mmi();
    unaligned_doublewords();
    pipelines();
    conditional_moves();
    quadword_alignment();
    vu0_add();
    /* Tested after all the checks have run, so one run reports the failures of each group;
       sys_exit flushes those messages. */
    if (failures != 0) {
        sys_exit(1);
    }
#endif
    /* Printed outside the conditional block, so builds without the R5900 checks show the same
       line. */
    out_str("r5900 checks done\n");
}

int main(void) {
    unaligned_words();
    multiply_divide_and_moves();
    shifts_and_untaken_traps();
    float_moves();
    r5900_instructions();
    return 0;
}
