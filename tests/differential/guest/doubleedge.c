/* Edge cases of double-precision arithmetic in a MIPS II program built with hard doubles, one instruction each:
 * division by zero, 0/0, square roots of negative numbers, NaN operands, rounding to nearest even, subnormals, the
 * conversions between the formats and to word of what a word cannot hold, every compare condition with NaN, and the
 * register pairs (the low word in the even register) as LDC1, SDC1, LWC1, SWC1, MFC1 and MTC1 see them. Each line is
 * the case's name and the result's bits; the recompiled program gives what qemu-mipsel gives. */
#include "minilib.h"

/* A double-precision value and its bits. */
typedef union {
    double d;
    uint64_t u;
    uint32_t w[2]; /* little-endian: the low word first */
} Double;

/* Serves two purposes: the bits of a single-precision number, and a plain integer that has to
   travel in a floating-point register, as the operand of cvt.d.w and the result of the conversions
   to word do. */
typedef union {
    float f;
    uint32_t u;
} Word;

/* Reads the same eight bytes through the other union member, so nothing is converted or rounded
   and a NaN keeps its pattern: 1.0 gives 0x3ff0000000000000. */
static uint64_t bits(double value) {
    Double d;
    d.d = value;
    return d.u;
}

/* The inverse of bits(). It makes operands that are awkward or impossible to write as literals,
   such as a NaN with a chosen fraction or the smallest subnormal. */
static double from(uint64_t value) {
    Double d;
    d.u = value;
    return d.d;
}

/* The conversions to word leave an integer in a floating-point register, which their assembly
   declares as a float. Reading its bits here gives that integer: trunc_w(3.0) returns 3. A cast
   from float to integer would instead take the pattern for a tiny fraction and give 0. */
static uint32_t word(float value) {
    Word w;
    w.f = value;
    return w.u;
}

static float single(uint32_t value) {
    Word w;
    w.u = value;
    return w.f;
}

/* Prints sixteen digits, leading zeros included, from the top four bits down. The shift must be
   signed: the loop ends when it goes from 0 to -4, where an unsigned count would wrap to a large
   value and go on. */
static void out_hex64(uint64_t value) {
    int shift;
    out_str("0x");
    for (shift = 60; shift >= 0; shift -= 4) {
        out_char("0123456789abcdef"[(unsigned)(value >> shift) & 15]);
    }
}

static void show(const char* name, uint64_t value) {
    out_str(name);
    out_str("=");
    out_hex64(value);
    out_char('\n');
}

/* Puts the operand's bits before the name, because the tables in main run many operands through
   one operation. Callers therefore pass names that begin with a space. */
static void show_word(uint64_t operand, const char* name, uint32_t value) {
    out_hex64(operand);
    out_str(name);
    out_str("=");
    out_hex(value);
    out_char('\n');
}

/* The compiler does not evaluate assembly, so the operation runs as one instruction on the target
   even where main passes constants. A plain C expression could be folded at build time and would
   then test nothing. */
#define BINARY(op)                                                              \
    static double op##_d(double a, double b) {                                  \
        double r;                                                               \
        __asm__ volatile(#op ".d %0, %1, %2" : "=f"(r) : "f"(a), "f"(b));      \
        return r;                                                               \
    }
BINARY(add)
BINARY(sub)
BINARY(mul)
BINARY(div)

#define UNARY(op)                                                       \
    static double op##_d(double a) {                                    \
        double r;                                                       \
        __asm__ volatile(#op ".d %0, %1" : "=f"(r) : "f"(a));          \
        return r;                                                       \
    }
UNARY(sqrt)
UNARY(abs)
UNARY(neg)
UNARY(mov)

#define TO_WORD(op)                                                     \
    static uint32_t op##_w(double a) {                                  \
        float r;                                                        \
        __asm__ volatile(#op ".w.d %0, %1" : "=f"(r) : "f"(a));        \
        return word(r);                                                 \
    }
TO_WORD(trunc)
TO_WORD(round)
TO_WORD(ceil)
TO_WORD(floor)

/* cvt.w.d under a rounding mode of the control register (0 nearest, 1 toward zero, 2 up, 3 down). */
static uint32_t cvt_w(double a, uint32_t mode) {
    float r;
    /* Must be an early-clobber output: the first instruction writes it before the second reads the
       mode. If both shared a register, ctc1 would write back the old control value and the mode
       would be lost. */
    uint32_t saved;
    /* The order matters: save the control register, set the mode, convert, restore. The mode
       replaces the whole register, and without the restore it would also govern the rounding of
       later operations. For -1.5, modes 0 to 3 give -2, -1, -1 and -2. */
    __asm__ volatile("cfc1 %1, $31\n\tctc1 %3, $31\n\tcvt.w.d %0, %2\n\tctc1 %1, $31"
                     : "=&f"(r), "=&r"(saved)
                     : "f"(a), "r"(mode));
    return word(r);
}

/* Rounds by whatever mode the control register holds, unlike cvt_w, which sets its own. Returning
   bits rather than a float keeps NaN results exact up to the printing. */
static uint32_t cvt_s_d(double a) {
    float r;
    __asm__ volatile("cvt.s.d %0, %1" : "=f"(r) : "f"(a));
    return word(r);
}

static uint64_t cvt_d_s(float a) {
    double r;
    __asm__ volatile("cvt.d.s %0, %1" : "=f"(r) : "f"(a));
    return bits(r);
}

/* The integer's bits go into the register unconverted, through single(), and the instruction reads
   them as a signed word: 0x80000000 becomes -2^31, which is 0xc1e0000000000000. */
static uint64_t cvt_d_w(uint32_t a) {
    double r;
    __asm__ volatile("cvt.d.w %0, %1" : "=f"(r) : "f"(single(a)));
    return bits(r);
}

/* The condition flag after c.<cond>.d, as 1 or 0. */
#define COMPARE(cond)                                                                               \
    static uint32_t c_##cond(double a, double b) {                                                  \
        uint32_t status;                                                                            \
        __asm__ volatile("c." #cond ".d %1, %2\n\tcfc1 %0, $31" : "=r"(status) : "f"(a), "f"(b));  \
        return (status >> 23) & 1;                                                                  \
    }
/* Listed in the order of the instructions' condition codes, 0 to 15. The last eight give the same
   truth values as the first eight, but also signal an invalid operation for quiet NaNs. The macro
   keeps only bit 23, the condition flag, so that difference is not printed. */
COMPARE(f)
COMPARE(un)
COMPARE(eq)
COMPARE(ueq)
COMPARE(olt)
COMPARE(ult)
COMPARE(ole)
COMPARE(ule)
COMPARE(sf)
COMPARE(ngle)
COMPARE(seq)
COMPARE(ngl)
COMPARE(lt)
COMPARE(nge)
COMPARE(le)
COMPARE(ngt)

typedef uint32_t (*Compare)(double, double);
/* The index is the condition code, and main prints the results in this order, so a new or moved
   entry shifts the digits of each comparison line. */
static const Compare compares[] = {c_f,  c_un,   c_eq,  c_ueq, c_olt, c_ult, c_ole, c_ule,
                                   c_sf, c_ngle, c_seq, c_ngl, c_lt,  c_nge, c_le,  c_ngt};

/* The register pairs: a double loaded with LDC1 is its low word in the even register and its high word in the odd
 * one; words moved into the two halves make the double SDC1 stores. */
static void pairs(void) {
    Double in, out;
    uint32_t low, high;
    in.u = 0x400921fb54442d18ull;
    __asm__ volatile("ldc1 $f2, 0(%2)\n\tmfc1 %0, $f2\n\tmfc1 %1, $f3" : "=r"(low), "=r"(high) : "r"(&in) : "$f2", "$f3");
    /* The 32-bit half is widened for show(), so eight zeros come first: the low word prints as
       0x0000000054442d18, the high one as 0x00000000400921fb. */
    show("ldc1 low", low);
    show("ldc1 high", high);
    /* The memory clobber tells the compiler that the assembly writes through the pointer, so out.u
       is read afresh afterwards. The halves join to 0x3ff0123489abcdef. */
    __asm__ volatile("mtc1 %1, $f4\n\tmtc1 %2, $f5\n\tsdc1 $f4, 0(%0)"
                     :
                     : "r"(&out), "r"(0x89abcdefu), "r"(0x3ff01234u)
                     : "$f4", "$f5", "memory");
    show("mtc1 pair", out.u);
    /* The addition works only if the two single loads formed a valid pair. Doubling raises the
       exponent by one, so 0x400921fb54442d18 becomes 0x401921fb54442d18. */
    __asm__ volatile("lwc1 $f6, 0(%1)\n\tlwc1 $f7, 4(%1)\n\tadd.d $f8, $f6, $f6\n\tswc1 $f8, 0(%0)\n\tswc1 $f9, 4(%0)"
                     :
                     : "r"(&out), "r"(&in)
                     : "$f6", "$f7", "$f8", "$f9", "memory");
    show("lwc1 pair doubled", out.u);
}

int main(void) {
    const double zero = 0.0, one = 1.0, inf = from(0x7ff0000000000000ull), big = from(0x7fefffffffffffffull);
    /* MIPS before release 6 marks a signalling NaN by the fraction's top bit. */
    const double quiet = from(0x7ff4000000000000ull), signalling = from(0x7ff8000000000000ull),
                 otherQuiet = from(0xfff2000000000000ull);
    /* These are 2^-1074, the smallest subnormal, and 2^-1022, the smallest normal number. */
    const double tiny = from(0x0000000000000001ull), smallest = from(0x0010000000000000ull);
    show("1/0", bits(div_d(one, zero)));
    show("-1/0", bits(div_d(-one, zero)));
    show("1/-0", bits(div_d(one, -zero)));
    show("0/0", bits(div_d(zero, zero)));
    show("6/3", bits(div_d(6.0, 3.0)));
    show("1/3", bits(div_d(one, 3.0)));
    show("2-2", bits(sub_d(2.0, 2.0)));
    show("-0+-0", bits(add_d(-zero, -zero)));
    /* Both sums lie halfway between two doubles, and the tie goes to the even one: this one falls
       back to 1, while the next goes up to 0x3ff0000000000002. Together they tell rounding to even
       from rounding halves always up or always down. */
    show("1+2^-53", bits(add_d(one, from(0x3ca0000000000000ull))));
    show("1+3*2^-53", bits(add_d(one, from(0x3cb8000000000000ull))));
    show("max+max", bits(add_d(big, big)));
    show("max*2", bits(mul_d(big, 2.0)));
    show("-max*2", bits(mul_d(-big, 2.0)));
    show("inf-inf", bits(sub_d(inf, inf)));
    show("inf*0", bits(mul_d(inf, zero)));
    show("inf/inf", bits(div_d(inf, -inf)));
    show("smallest/2", bits(div_d(smallest, 2.0)));
    show("smallest*smallest", bits(mul_d(smallest, smallest)));
    show("tiny*0.5", bits(mul_d(tiny, 0.5)));
    /* One and a half times the smallest subnormal is a tie between 1 and 2 units, and the even
       choice is 2. The line before is a tie between 0 and 1, which goes to 0. */
    show("tiny*1.5", bits(mul_d(tiny, 1.5)));
    show("tiny+tiny", bits(add_d(tiny, tiny)));
    /* The NaNs differ in sign and fraction and stand on the left, the right and both sides, so the
       printed bits show which operand, if either, the result is taken from. */
    show("quiet+1", bits(add_d(quiet, one)));
    show("1+quiet", bits(add_d(one, otherQuiet)));
    show("quiet+quiet", bits(add_d(quiet, otherQuiet)));
    show("signalling+1", bits(add_d(signalling, one)));
    show("1*signalling", bits(mul_d(one, signalling)));
    show("quiet/signalling", bits(div_d(quiet, signalling)));
    show("sqrt(16)", bits(sqrt_d(16.0)));
    show("sqrt(2)", bits(sqrt_d(2.0)));
    show("sqrt(-1)", bits(sqrt_d(-one)));
    show("sqrt(-0)", bits(sqrt_d(-zero)));
    show("sqrt(inf)", bits(sqrt_d(inf)));
    show("sqrt(tiny)", bits(sqrt_d(tiny)));
    show("sqrt(quiet)", bits(sqrt_d(quiet)));
    show("abs(-0)", bits(abs_d(-zero)));
    show("abs(-inf)", bits(abs_d(-inf)));
    show("abs(-quiet)", bits(abs_d(otherQuiet)));
    show("abs(signalling)", bits(abs_d(signalling)));
    show("neg(0)", bits(neg_d(zero)));
    show("neg(quiet)", bits(neg_d(quiet)));
    show("neg(signalling)", bits(neg_d(signalling)));
    show("mov(signalling)", bits(mov_d(signalling)));
    show("mov(-quiet)", bits(mov_d(otherQuiet)));

    /* Chosen around the limits of a single: two ties (1 + 2^-24 and 1 + 3*2^-24), the largest
       single, a value just under the point where rounding overflows, one beyond it, and 2^-149 and
       2^-150, the smallest single subnormal and half of it. */
    static const uint64_t toSingle[] = {0x3fd5555555555555ull, 0x3ff0000010000000ull, 0x3ff0000030000000ull,
                                        0x47efffffe0000000ull, 0x47efffffefffffffull, 0x47efffffffffffffull,
                                        0xc7f0000000000000ull, 0x36a0000000000000ull, 0x3690000000000000ull,
                                        0x0000000000000001ull, 0x8000000000000000ull, 0x7ff0000000000000ull,
                                        0x7ff4000000000000ull, 0x7ff8000000000000ull, 0xfff2000000000000ull};
    for (unsigned i = 0; i < sizeof toSingle / sizeof toSingle[0]; ++i) {
        show_word(toSingle[i], " cvt.s.d", cvt_s_d(from(toSingle[i])));
    }
    /* Each pattern is used twice, as a single and as an integer: 0x3fc00000 is 1.5 for cvt.d.s and
       1069547520 for cvt.d.w. */
    static const uint32_t toDouble[] = {0x3fc00000, 0xbf800000, 0x00000001, 0x80000000, 0x7f7fffff,
                                        0x7f800000, 0xff800000, 0x7fa00000, 0x7fc00000, 0xffb00000};
    for (unsigned i = 0; i < sizeof toDouble / sizeof toDouble[0]; ++i) {
        out_hex(toDouble[i]);
        show(" cvt.d.s", cvt_d_s(single(toDouble[i])));
        out_hex(toDouble[i]);
        show(" cvt.d.w", cvt_d_w(toDouble[i]));
    }
    /* Near the limits the rounding direction decides whether the result fits a word. For 2^31 -
       0.5, trunc and floor give 2^31 - 1, while round and ceil reach 2^31, which does not fit. For
       -2^31 - 0.5, only floor leaves the range. */
    static const uint64_t toWord[] = {
        0x4008000000000000ull, /* 3 */
        0xc008000000000000ull, /* -3 */
        0x3ff8000000000000ull, /* 1.5 */
        0xbff8000000000000ull, /* -1.5 */
        0x4004000000000000ull, /* 2.5 */
        0xbfe0000000000000ull, /* -0.5 */
        0x41dfffffffc00000ull, /* 2^31 - 1 */
        0x41dfffffffe00000ull, /* 2^31 - 0.5 */
        0x41e0000000000000ull, /* 2^31 */
        0xc1e0000000000000ull, /* -2^31 */
        0xc1e0000000100000ull, /* -2^31 - 0.5 */
        0xc1e0000000200000ull, /* -2^31 - 1 */
        0x41f0000000000000ull, /* 2^32 */
        0x7ff0000000000000ull, /* inf */
        0xfff0000000000000ull, /* -inf */
        0x7ff4000000000000ull, /* quiet NaN */
        0x7ff8000000000000ull, /* signalling NaN */
        0x0000000000000001ull, /* the smallest subnormal */
    };
    for (unsigned i = 0; i < sizeof toWord / sizeof toWord[0]; ++i) {
        const double value = from(toWord[i]);
        show_word(toWord[i], " trunc.w", trunc_w(value));
        show_word(toWord[i], " round.w", round_w(value));
        show_word(toWord[i], " ceil.w", ceil_w(value));
        show_word(toWord[i], " floor.w", floor_w(value));
        /* Modes 0 to 3 round as round, trunc, ceil and floor do, so these four lines cover the
           same cases through the control register. */
        for (uint32_t mode = 0; mode < 4; ++mode) {
            out_hex64(toWord[i]);
            out_str(" cvt.w mode ");
            out_uint(mode);
            out_str("=");
            out_hex(cvt_w(value, mode));
            out_char('\n');
        }
    }

    /* Each value meets each other one in both orders, and itself, since less-than conditions are
       not symmetric. The two zeros compare equal although their bits differ. */
    const double compared[] = {one, 2.0, -zero, zero, big, -inf, inf, quiet, signalling};
    for (unsigned i = 0; i < sizeof compared / sizeof compared[0]; ++i) {
        for (unsigned j = 0; j < sizeof compared / sizeof compared[0]; ++j) {
            out_hex64(bits(compared[i]));
            out_char(' ');
            out_hex64(bits(compared[j]));
            out_str(" c.cond 0..15 ");
            /* One digit per condition: 1 against 2 prints 0000111100001111, and a pair with a NaN
               prints 0101010101010101, as only the conditions that include unordered hold. */
            for (unsigned c = 0; c < sizeof compares / sizeof compares[0]; ++c) {
                out_uint(compares[c](compared[i], compared[j]));
            }
            out_char('\n');
        }
    }
    pairs();
    return 0;
}
