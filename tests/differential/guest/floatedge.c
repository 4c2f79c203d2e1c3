/* Edge cases of single-precision arithmetic, one instruction each: division by zero, 0/0, square roots of negative
 * numbers, NaN operands, conversions of values a word cannot hold, and compares with NaN. Each line is the case's
 * name and the result's bits. A MIPS II build gives what qemu-mipsel gives; an R5900 build what the R5900 gives. */
#include "minilib.h"

/* A single-precision value and its bits. */
typedef union {
    float f;
    uint32_t u;
} Word;

static uint32_t bits(float value) {
    Word w;
    w.f = value;
    return w.u;
}

static float from(uint32_t word) {
    Word w;
    w.u = word;
    return w.f;
}

static void show(const char* name, uint32_t value) {
    out_str(name);
    out_str("=");
    out_hex(value);
    out_char('\n');
}

#define BINARY(op)                                                                           \
    static float op##_s(float a, float b) {                                                 \
        float r;                                                                             \
        __asm__ volatile(#op ".s %0, %1, %2" : "=f"(r) : "f"(a), "f"(b));                   \
        return r;                                                                            \
    }
BINARY(add)
BINARY(sub)
BINARY(mul)
BINARY(div)

/* sqrt.s $f2, $f12 with $f0 holding another value: MIPS reads its operand from the fs field ($f12), the R5900 from
 * the ft field ($f0). */
static float sqrt_s(float operand, float other) {
    float r;
    __asm__ volatile("mov.s $f12, %1\n\tmov.s $f0, %2\n\t.word 0x46006084\n\tmov.s %0, $f2"
                     : "=f"(r)
                     : "f"(operand), "f"(other)
                     : "$f0", "$f2", "$f12");
    return r;
}

static uint32_t trunc_w(float a) {
    float r;
    __asm__ volatile("trunc.w.s %0, %1" : "=f"(r) : "f"(a));
    return bits(r);
}

#ifndef _MIPS_ARCH_R5900
/* cvt.w.s under a rounding mode of the control register (0 nearest, 1 toward zero, 2 up, 3 down); the R5900's
 * conversion always truncates, and its assembler spells it trunc.w.s. */
static uint32_t cvt_w(float a, uint32_t mode) {
    float r;
    uint32_t saved;
    __asm__ volatile("cfc1 %1, $31\n\tctc1 %3, $31\n\tcvt.w.s %0, %2\n\tctc1 %1, $31"
                     : "=&f"(r), "=&r"(saved)
                     : "f"(a), "r"(mode));
    return bits(r);
}

#define TO_WORD(op)                                                   \
    static uint32_t op##_w(float a) {                                 \
        float r;                                                      \
        __asm__ volatile(#op ".w.s %0, %1" : "=f"(r) : "f"(a));      \
        return bits(r);                                               \
    }
TO_WORD(round)
TO_WORD(ceil)
TO_WORD(floor)
#endif

/* The condition flag after c.<cond>.s, as 1 or 0. */
#define COMPARE(cond)                                                                                 \
    static uint32_t c_##cond(float a, float b) {                                                      \
        uint32_t status;                                                                              \
        __asm__ volatile("c." #cond ".s %1, %2\n\tcfc1 %0, $31" : "=r"(status) : "f"(a), "f"(b));    \
        return (status >> 23) & 1;                                                                    \
    }
COMPARE(eq)
COMPARE(lt)
COMPARE(le)
#ifndef _MIPS_ARCH_R5900
COMPARE(un)
COMPARE(ult)
#endif

int main(void) {
    const float zero = 0.0f, one = 1.0f, inf = from(0x7f800000), big = from(0x7f7fffff);
    const float mipsQuiet = from(0x7fa00000), mipsSignalling = from(0x7fc00000), otherQuiet = from(0xffb00000);
    show("1/0", bits(div_s(one, zero)));
    show("-1/0", bits(div_s(-one, zero)));
    show("1/-0", bits(div_s(one, -zero)));
    show("0/0", bits(div_s(zero, zero)));
    show("6/3", bits(div_s(6.0f, 3.0f)));
    show("sqrt(16)", bits(sqrt_s(16.0f, 4.0f)));
    show("sqrt(-1)", bits(sqrt_s(-one, 9.0f)));
    show("sqrt(-0)", bits(sqrt_s(-zero, 9.0f)));
    show("2-2", bits(sub_s(2.0f, 2.0f)));
#ifndef _MIPS_ARCH_R5900
    /* The R5900 has no infinities or NaNs: it reads these words as numbers. */
    {
        show("max+max", bits(add_s(big, big)));
        show("max*2", bits(mul_s(big, 2.0f)));
        show("inf-inf", bits(sub_s(inf, inf)));
        show("inf*0", bits(mul_s(inf, zero)));
        show("quiet+1", bits(add_s(mipsQuiet, one)));
        show("1+quiet", bits(add_s(one, otherQuiet)));
        show("quiet+quiet", bits(add_s(mipsQuiet, otherQuiet)));
        show("signalling+1", bits(add_s(mipsSignalling, one)));
        show("1*signalling", bits(mul_s(one, mipsSignalling)));
        show("quiet/signalling", bits(div_s(mipsQuiet, mipsSignalling)));
        show("sqrt(quiet)", bits(sqrt_s(mipsQuiet, 9.0f)));
    }
#endif
    static const uint32_t toWord[] = {0x40400000, 0xc0400000, 0x3fc00000, 0xbfc00000, 0x40200000, 0x4f000000, 0xcf000000,
                                      0xcf000001, 0x4effffff, 0x4f800000, 0xd0000000, 0x7f800000, 0xff800000,
                                      0x7fa00000, 0x7fc00000};
    for (unsigned i = 0; i < sizeof toWord / sizeof toWord[0]; ++i) {
        const float value = from(toWord[i]);
        out_hex(toWord[i]);
        show(" trunc.w", trunc_w(value));
#ifndef _MIPS_ARCH_R5900
        for (uint32_t mode = 0; mode < 4; ++mode) {
            out_hex(toWord[i]);
            out_str(" cvt.w mode ");
            out_uint(mode);
            show("", cvt_w(value, mode));
        }
        out_hex(toWord[i]);
        show(" round.w", round_w(value));
        out_hex(toWord[i]);
        show(" ceil.w", ceil_w(value));
        out_hex(toWord[i]);
        show(" floor.w", floor_w(value));
#endif
    }
#ifndef _MIPS_ARCH_R5900
    const float compared[] = {one, 2.0f, -zero, zero, big, inf, mipsQuiet};
#else
    const float compared[] = {one, 2.0f, -zero, zero, big};
#endif
    for (unsigned i = 0; i < sizeof compared / sizeof compared[0]; ++i) {
        for (unsigned j = 0; j < sizeof compared / sizeof compared[0]; ++j) {
            out_hex(bits(compared[i]));
            out_char(' ');
            out_hex(bits(compared[j]));
            out_str(" eq lt le");
            out_uint(c_eq(compared[i], compared[j]));
            out_uint(c_lt(compared[i], compared[j]));
            out_uint(c_le(compared[i], compared[j]));
#ifndef _MIPS_ARCH_R5900
            out_str(" un ult ");
            out_uint(c_un(compared[i], compared[j]));
            out_uint(c_ult(compared[i], compared[j]));
#endif
            out_char('\n');
        }
    }
    return 0;
}
