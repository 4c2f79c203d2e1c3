// Test-only definitions of the register, arithmetic, memory, FPU, MMI and VU0 names that emitted code relies on.
// Every emitted file includes this header, so it keeps to small standard headers and reaches the float functions through
// the compiler's built-ins. <cmath>, most of the cost of a small file, is there only for the statements that name the
// standard library's math themselves (RSQRT.S: sqrtf and std::fabs; MAX.S and MIN.S: std::max and std::min); a file
// without them may define PS2_RUNTIME_WITHOUT_CMATH first. Likewise the intrinsics headers are there only for 128-bit
// values and the vector units (MMI, COP2, LQ, SQ, LQC2, SQC2, MOVZ and MOVN): a file without them may define
// PS2_RUNTIME_WITHOUT_VECTORS first.
#pragma once

#ifndef PS2_RUNTIME_WITHOUT_VECTORS
#include <smmintrin.h>
#endif

#include <cfloat>
#ifndef PS2_RUNTIME_WITHOUT_CMATH
#include <cmath>
#endif
#include <cstdint>
#include <cstring>

#include "ps2_context.h"

namespace ps2_test {

PS2_ALWAYS_INLINE uint32_t gprU32(const R5900Context* ctx, uint32_t n) { return static_cast<uint32_t>(ctx->gpr[n][0]); }
PS2_ALWAYS_INLINE uint64_t gprU64(const R5900Context* ctx, uint32_t n) { return ctx->gpr[n][0]; }
// Register 0 stays zero whatever the emitted code writes to it; the upper 64 bits keep their value.
PS2_ALWAYS_INLINE void setGprU64(R5900Context* ctx, uint32_t n, uint64_t value) {
    if (n != 0) {
        ctx->gpr[n][0] = value;
    }
}

PS2_ALWAYS_INLINE uint64_t signExtend32(uint32_t value) {
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(value)));
}

template <typename T>
T clampTo(T value, T low, T high) {
    return value < low ? low : high < value ? high : value;
}

template <typename T>
T allOnesIf(bool condition) {
    return condition ? static_cast<T>(~T{0}) : T{0};
}

}  // namespace ps2_test

// ---- General registers ----
#define GPR_U32(ctx, n) (::ps2_test::gprU32((ctx), (n)))
#define GPR_S32(ctx, n) (static_cast<int32_t>(::ps2_test::gprU32((ctx), (n))))
#define GPR_U64(ctx, n) (::ps2_test::gprU64((ctx), (n)))
#define GPR_S64(ctx, n) (static_cast<int64_t>(::ps2_test::gprU64((ctx), (n))))
#define GPR_VEC(ctx, n) (::ps2_test::gprVec((ctx), (n)))
#define SET_GPR_S32(ctx, n, v) \
    (::ps2_test::setGprU64((ctx), (n), ::ps2_test::signExtend32(static_cast<uint32_t>(v))))
#define SET_GPR_U32(ctx, n, v) (::ps2_test::setGprU64((ctx), (n), static_cast<uint64_t>(static_cast<uint32_t>(v))))
#define SET_GPR_U64(ctx, n, v) (::ps2_test::setGprU64((ctx), (n), static_cast<uint64_t>(v)))
#define SET_GPR_S64(ctx, n, v) (::ps2_test::setGprU64((ctx), (n), static_cast<uint64_t>(v)))
#define SET_GPR_VEC(ctx, n, v) (::ps2_test::setGprVec((ctx), (n), (v)))

inline uint32_t getRegU32(const R5900Context* ctx, uint32_t n) { return ::ps2_test::gprU32(ctx, n); }

// ---- 32-bit arithmetic ----
#define ADD32(a, b) (static_cast<uint32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)))
#define SUB32(a, b) (static_cast<uint32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)))
#define ADD32_OV(a, b, tmp, ov)                                                            \
    do {                                                                                   \
        const uint32_t ov_a_ = static_cast<uint32_t>(a), ov_b_ = static_cast<uint32_t>(b); \
        (tmp) = ov_a_ + ov_b_;                                                             \
        (ov) = (((ov_a_ ^ (tmp)) & (ov_b_ ^ (tmp))) >> 31) != 0;                           \
    } while (0)
#define SUB32_OV(a, b, tmp, ov)                                                            \
    do {                                                                                   \
        const uint32_t ov_a_ = static_cast<uint32_t>(a), ov_b_ = static_cast<uint32_t>(b); \
        (tmp) = ov_a_ - ov_b_;                                                             \
        (ov) = (((ov_a_ ^ ov_b_) & (ov_a_ ^ (tmp))) >> 31) != 0;                           \
    } while (0)
#define SLL32(v, s) (static_cast<uint32_t>(static_cast<uint32_t>(v) << ((s) & 31u)))
#define SRL32(v, s) (static_cast<uint32_t>(static_cast<uint32_t>(v) >> ((s) & 31u)))
#define SRA32(v, s) (static_cast<int32_t>(static_cast<int32_t>(v) >> ((s) & 31u)))
#define EXCEPTION_RESERVED_INSTRUCTION 10
#define EXCEPTION_INTEGER_OVERFLOW 12

// ---- Guest memory (little-endian, through the rdram parameter in scope) ----
#define READ8(addr) (::ps2_test::readGuest<uint8_t>(rdram, (addr)))
#define READ16(addr) (::ps2_test::readGuest<uint16_t>(rdram, (addr)))
#define READ32(addr) (::ps2_test::readGuest<uint32_t>(rdram, (addr)))
#define READ64(addr) (::ps2_test::readGuest<uint64_t>(rdram, (addr)))
#define READ128(addr) (::ps2_test::readGuest<__m128i>(rdram, (addr)))
#define WRITE8(addr, v) (::ps2_test::writeGuest<uint8_t>(rdram, (addr), static_cast<uint8_t>(v)))
#define WRITE16(addr, v) (::ps2_test::writeGuest<uint16_t>(rdram, (addr), static_cast<uint16_t>(v)))
#define WRITE32(addr, v) (::ps2_test::writeGuest<uint32_t>(rdram, (addr), static_cast<uint32_t>(v)))
#define WRITE64(addr, v) (::ps2_test::writeGuest<uint64_t>(rdram, (addr), static_cast<uint64_t>(v)))
#define WRITE128(addr, v) (::ps2_test::writeGuest<__m128i>(rdram, (addr), (v)))

// ---- FPU (single precision; the R5900 has no infinities or NaNs, so plain float arithmetic serves here) ----
namespace ps2_test {

inline bool unordered(float a, float b) { return __builtin_isnan(a) || __builtin_isnan(b); }

// Conversion to word saturates like the R5900 instead of being undefined for large values.
inline int32_t saturateToInt32(float value) {
    if (__builtin_isnan(value)) {
        return INT32_MAX;
    }
    if (value >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (value < -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

}  // namespace ps2_test

#define FPU_ADD_S(a, b) ((a) + (b))
#define FPU_SUB_S(a, b) ((a) - (b))
#define FPU_MUL_S(a, b) ((a) * (b))
#define FPU_SQRT_S(a) (__builtin_sqrtf(__builtin_fabsf(a)))
#define FPU_ABS_S(a) (__builtin_fabsf(a))
#define FPU_MOV_S(a) (a)
#define FPU_NEG_S(a) (-(a))
#define FPU_ROUND_W_S(a) (::ps2_test::saturateToInt32(__builtin_nearbyintf(a)))
#define FPU_TRUNC_W_S(a) (::ps2_test::saturateToInt32(__builtin_truncf(a)))
#define FPU_CEIL_W_S(a) (::ps2_test::saturateToInt32(__builtin_ceilf(a)))
#define FPU_FLOOR_W_S(a) (::ps2_test::saturateToInt32(__builtin_floorf(a)))
#define FPU_CVT_W_S(a) (::ps2_test::saturateToInt32(__builtin_truncf(a)))
#define FPU_CVT_S_W(i) (static_cast<float>(i))
#define FPU_C_UN_S(a, b) (::ps2_test::unordered((a), (b)))
#define FPU_C_EQ_S(a, b) ((a) == (b))
#define FPU_C_UEQ_S(a, b) (::ps2_test::unordered((a), (b)) || (a) == (b))
#define FPU_C_OLT_S(a, b) ((a) < (b))
#define FPU_C_ULT_S(a, b) (::ps2_test::unordered((a), (b)) || (a) < (b))
#define FPU_C_OLE_S(a, b) ((a) <= (b))
#define FPU_C_ULE_S(a, b) (::ps2_test::unordered((a), (b)) || (a) <= (b))
#define FPU_C_NGLE_S(a, b) (::ps2_test::unordered((a), (b)))
#define FPU_C_SEQ_S(a, b) ((a) == (b))
#define FPU_C_NGL_S(a, b) (::ps2_test::unordered((a), (b)) || (a) == (b))
#define FPU_C_LT_S(a, b) ((a) < (b))
#define FPU_C_NGE_S(a, b) (::ps2_test::unordered((a), (b)) || (a) < (b))
#define FPU_C_LE_S(a, b) ((a) <= (b))
#define FPU_C_NGT_S(a, b) (::ps2_test::unordered((a), (b)) || (a) <= (b))

// Division by zero gives the largest magnitude with the sign of the operands, as the R5900 FPU does.
inline float ps2FpuDivS(float a, float b, uint32_t /*fcr31*/) {
    if (b == 0.0f) {
        return (__builtin_signbit(a) != __builtin_signbit(b)) ? -FLT_MAX : FLT_MAX;
    }
    return a / b;
}

// ---- FPU of MIPS I to III code: IEEE arithmetic as the MIPS FPU gives it, in single and double precision ----
namespace ps2_test {

// An operation whose result is not a number gives the MIPS FPU's one default NaN of its format (a quiet NaN whose
// fraction's top bit is clear, as MIPS before release 6 marks quiet NaNs), whatever its operands: what qemu-mipsel
// gives.
//
// The test stays a branch, predicted not taken: as a conditional move the compiler would take every result through
// an integer register and back, which made float-heavy loops several times slower. The default NaN comes through an
// empty statement the compiler cannot see into, which keeps it from making the rare path a conditional move.
template <typename Bits>
PS2_ALWAYS_INLINE Bits opaque(Bits value) {
    __asm__ volatile("" : "+r"(value));
    return value;
}

template <typename Float>
PS2_ALWAYS_INLINE Float mipsNumber(Float result) {
    if (__builtin_expect(!__builtin_isnan(result), 1)) {
        return result;
    }
    if constexpr (sizeof(Float) == sizeof(uint32_t)) {
        return __builtin_bit_cast(Float, opaque(0x7FBFFFFFu));
    } else {
        return __builtin_bit_cast(Float, opaque(0x7FF7FFFFFFFFFFFFull));
    }
}

// Always inlined: at -O1 a call costs more than the operation, and float loops are made of little else.
template <typename Float>
PS2_ALWAYS_INLINE Float mipsAdd(Float a, Float b) { return mipsNumber(a + b); }
template <typename Float>
PS2_ALWAYS_INLINE Float mipsSub(Float a, Float b) { return mipsNumber(a - b); }
template <typename Float>
PS2_ALWAYS_INLINE Float mipsMul(Float a, Float b) { return mipsNumber(a * b); }
template <typename Float>
PS2_ALWAYS_INLINE Float mipsDiv(Float a, Float b) { return mipsNumber(a / b); }
PS2_ALWAYS_INLINE float mipsSqrt(float a) { return mipsNumber(__builtin_sqrtf(a)); }
PS2_ALWAYS_INLINE double mipsSqrt(double a) { return mipsNumber(__builtin_sqrt(a)); }

// A conversion to word whose value a word cannot hold (NaN and the infinities included) gives 0x7fffffff. Singles
// reach it as doubles, which hold every single and every integral value between, so one rounding serves both formats.
inline int32_t mipsWord(double integral) {
    return integral >= -2147483648.0 && integral < 2147483648.0 ? static_cast<int32_t>(integral) : INT32_MAX;
}

// CVT.W rounds as the control register's two low bits say: to nearest, toward zero, up or down.
inline double mipsRound(double value, uint32_t fcr31) {
    switch (fcr31 & 3u) {
        case 0: return __builtin_nearbyint(value);
        case 1: return __builtin_trunc(value);
        case 2: return __builtin_ceil(value);
        default: return __builtin_floor(value);
    }
}

// C.cond.D by the condition's bits: 1 true when unordered, 2 when equal, 4 when less (8, signalling, raises nothing
// here: the FPU's exceptions stay disabled).
PS2_ALWAYS_INLINE bool mipsCompare(unsigned condition, double a, double b) {
    if (__builtin_isunordered(a, b)) {
        return (condition & 1u) != 0;
    }
    return ((condition & 2u) != 0 && a == b) || ((condition & 4u) != 0 && a < b);
}

// With the FPU's 32-bit registers a double lives in an even register and the next, its low word in the even one.
PS2_ALWAYS_INLINE double fpuPair(const R5900Context* ctx, uint32_t n) {
    double value;
    __builtin_memcpy(&value, &ctx->f[n], sizeof value);
    return value;
}
PS2_ALWAYS_INLINE void setFpuPair(R5900Context* ctx, uint32_t n, double value) {
    __builtin_memcpy(&ctx->f[n], &value, sizeof value);
}

}  // namespace ps2_test

#define FPU_D(ctx, n) (::ps2_test::fpuPair((ctx), (n)))
#define SET_FPU_D(ctx, n, v) (::ps2_test::setFpuPair((ctx), (n), (v)))

#define MIPS_FPU_ADD_S(a, b) (::ps2_test::mipsAdd<float>((a), (b)))
#define MIPS_FPU_SUB_S(a, b) (::ps2_test::mipsSub<float>((a), (b)))
#define MIPS_FPU_MUL_S(a, b) (::ps2_test::mipsMul<float>((a), (b)))
#define MIPS_FPU_DIV_S(a, b) (::ps2_test::mipsDiv<float>((a), (b)))
#define MIPS_FPU_SQRT_S(a) (::ps2_test::mipsSqrt(static_cast<float>(a)))
#define MIPS_FPU_ADD_D(a, b) (::ps2_test::mipsAdd<double>((a), (b)))
#define MIPS_FPU_SUB_D(a, b) (::ps2_test::mipsSub<double>((a), (b)))
#define MIPS_FPU_MUL_D(a, b) (::ps2_test::mipsMul<double>((a), (b)))
#define MIPS_FPU_DIV_D(a, b) (::ps2_test::mipsDiv<double>((a), (b)))
#define MIPS_FPU_SQRT_D(a) (::ps2_test::mipsSqrt(static_cast<double>(a)))
#define MIPS_FPU_ABS_D(a) (__builtin_fabs(a))
#define MIPS_FPU_NEG_D(a) (-(a))
// The conversions to word take either format.
#define MIPS_FPU_ROUND_W(a) (::ps2_test::mipsWord(__builtin_nearbyint(a)))
#define MIPS_FPU_TRUNC_W(a) (::ps2_test::mipsWord(__builtin_trunc(a)))
#define MIPS_FPU_CEIL_W(a) (::ps2_test::mipsWord(__builtin_ceil(a)))
#define MIPS_FPU_FLOOR_W(a) (::ps2_test::mipsWord(__builtin_floor(a)))
#define MIPS_FPU_CVT_W(a, fcr31) (::ps2_test::mipsWord(::ps2_test::mipsRound((a), (fcr31))))
#define MIPS_FPU_CVT_D_S(a) (::ps2_test::mipsNumber(static_cast<double>(a)))
#define MIPS_FPU_CVT_S_D(a) (::ps2_test::mipsNumber(static_cast<float>(a)))
#define MIPS_FPU_CVT_D_W(i) (static_cast<double>(i))
#define MIPS_FPU_C_D(condition, a, b) (::ps2_test::mipsCompare((condition), (a), (b)))

#ifndef PS2_RUNTIME_WITHOUT_VECTORS
// ---- MMI ----
namespace ps2_test {

// Lane views of a 128-bit value; the arrays are filled and read back with unaligned loads and stores.
template <typename T>
struct Lanes {
    static constexpr int kCount = 16 / sizeof(T);
    T v[kCount];
    explicit Lanes(__m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(v), value); }
    Lanes() : v{} {}
    __m128i vec() const { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v)); }
    T& operator[](int i) { return v[i]; }
    T operator[](int i) const { return v[i]; }
};

using Bytes = Lanes<uint8_t>;
using Halves = Lanes<uint16_t>;
using Words = Lanes<uint32_t>;
using Doubles = Lanes<uint64_t>;

inline __m128i gprVec(const R5900Context* ctx, uint32_t n) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(ctx->gpr[n]));
}
inline void setGprVec(R5900Context* ctx, uint32_t n, __m128i value) {
    if (n != 0) {
        _mm_store_si128(reinterpret_cast<__m128i*>(ctx->gpr[n]), value);
    }
}

template <typename T, typename Op>
__m128i mapLanes(__m128i a, __m128i b, Op op) {
    Lanes<T> x(a), y(b), out;
    for (int i = 0; i < Lanes<T>::kCount; ++i) {
        out[i] = static_cast<T>(op(x[i], y[i]));
    }
    return out.vec();
}


template <typename S, typename T>
S asSigned(T value) {
    return static_cast<S>(value);
}

template <typename T, typename S>
__m128i compareGreater(__m128i a, __m128i b) {
    return mapLanes<T>(a, b, [](T x, T y) { return allOnesIf<T>(asSigned<S>(x) > asSigned<S>(y)); });
}
template <typename T>
__m128i compareEqual(__m128i a, __m128i b) {
    return mapLanes<T>(a, b, [](T x, T y) { return allOnesIf<T>(x == y); });
}
template <typename T, typename S>
__m128i maxSigned(__m128i a, __m128i b) {
    return mapLanes<T>(a, b, [](T x, T y) { return asSigned<S>(x) > asSigned<S>(y) ? x : y; });
}
template <typename T, typename S>
__m128i minSigned(__m128i a, __m128i b) {
    return mapLanes<T>(a, b, [](T x, T y) { return asSigned<S>(x) < asSigned<S>(y) ? x : y; });
}
template <typename T>
__m128i addLanes(__m128i a, __m128i b) {
    return mapLanes<T>(a, b, [](T x, T y) { return static_cast<T>(x + y); });
}
template <typename T>
__m128i subLanes(__m128i a, __m128i b) {
    return mapLanes<T>(a, b, [](T x, T y) { return static_cast<T>(x - y); });
}

// rd takes the lanes of rt and rs alternately from the given starting lane: PEXTL*, PEXTU*.
template <typename T>
__m128i interleave(__m128i rs, __m128i rt, int first) {
    Lanes<T> s(rs), t(rt), out;
    for (int i = 0; i < Lanes<T>::kCount / 2; ++i) {
        out[2 * i] = t[first + i];
        out[2 * i + 1] = s[first + i];
    }
    return out.vec();
}

// rd takes the even lanes of rt, then the even lanes of rs: PPAC*.
template <typename T>
__m128i packEven(__m128i rs, __m128i rt) {
    Lanes<T> s(rs), t(rt), out;
    const int half = Lanes<T>::kCount / 2;
    for (int i = 0; i < half; ++i) {
        out[i] = t[2 * i];
        out[half + i] = s[2 * i];
    }
    return out.vec();
}

// Permutes the lanes of one register: out[i] = in[order[i]].
template <typename T, int N>
__m128i permute(__m128i value, const int (&order)[N]) {
    Lanes<T> in(value), out;
    for (int i = 0; i < N; ++i) {
        out[i] = in[order[i]];
    }
    return out.vec();
}

// Variable word shifts on words 0 and 2, results sign-extended to 64 bits: PSLLVW, PSRLVW, PSRAVW.
template <typename Shift>
__m128i variableWordShift(__m128i rs, __m128i rt, Shift shift) {
    Words s(rs), t(rt);
    Doubles out;
    out[0] = signExtend32(shift(t[0], s[0] & 31u));
    out[1] = signExtend32(shift(t[2], s[2] & 31u));
    return out.vec();
}

inline __m128i absolute32(__m128i rt) {
    Words t(rt), out;
    for (int i = 0; i < 4; ++i) {
        const int32_t value = static_cast<int32_t>(t[i]);
        out[i] = value == INT32_MIN ? 0x7FFFFFFFu : static_cast<uint32_t>(value < 0 ? -value : value);
    }
    return out.vec();
}

inline __m128i absolute16(__m128i rt) {
    Halves t(rt), out;
    for (int i = 0; i < 8; ++i) {
        const int16_t value = static_cast<int16_t>(t[i]);
        out[i] = value == INT16_MIN ? uint16_t{0x7FFF} : static_cast<uint16_t>(value < 0 ? -value : value);
    }
    return out.vec();
}

inline __m128i interleaveHalves(__m128i rs, __m128i rt, int sourceStep, int sourceStart) {
    Halves s(rs), t(rt), out;
    for (int i = 0; i < 4; ++i) {
        out[2 * i] = t[sourceStep * i];
        out[2 * i + 1] = s[sourceStart + sourceStep * i];
    }
    return out.vec();
}

inline __m128i copyLowDoubles(__m128i rs, __m128i rt) {
    Doubles s(rs), t(rt), out;
    out[0] = t[0];
    out[1] = s[0];
    return out.vec();
}

// The low 128 bits of the 256-bit value rs:rt shifted right by shift bits.
inline __m128i funnelShiftRight(__m128i rs, __m128i rt, uint32_t shift) {
    Doubles s(rs), t(rt), out;
    const uint64_t joined[4] = {t[0], t[1], s[0], s[1]};
    const uint32_t whole = (shift & 127u) / 64u;
    const uint32_t part = (shift & 127u) % 64u;
    for (uint32_t i = 0; i < 2; ++i) {
        const uint64_t low = joined[i + whole];
        const uint64_t high = joined[i + whole + 1];
        out[static_cast<int>(i)] = part == 0 ? low : (low >> part) | (high << (64u - part));
    }
    return out.vec();
}

// HI and LO are 128 bits wide: the pipeline-0 fields hold words 0 and 1, the pipeline-1 fields words 2 and 3.
struct HiLoWords {
    uint32_t hi[4];
    uint32_t lo[4];
};

inline HiLoWords hiLoWords(uint64_t hi, uint64_t lo, uint64_t hi1, uint64_t lo1) {
    return {{static_cast<uint32_t>(hi), static_cast<uint32_t>(hi >> 32), static_cast<uint32_t>(hi1),
             static_cast<uint32_t>(hi1 >> 32)},
            {static_cast<uint32_t>(lo), static_cast<uint32_t>(lo >> 32), static_cast<uint32_t>(lo1),
             static_cast<uint32_t>(lo1 >> 32)}};
}

// PMFHL.LW (word 0) and PMFHL.UW (word 1): that word of each 64-bit part of LO and HI.
inline __m128i pmfhlWords(const HiLoWords& w, int word) {
    Words out;
    out[0] = w.lo[word];
    out[1] = w.hi[word];
    out[2] = w.lo[2 + word];
    out[3] = w.hi[2 + word];
    return out.vec();
}

inline __m128i pmfhlSaturatedWords(const HiLoWords& w) {
    Doubles out;
    for (int i = 0; i < 2; ++i) {
        const int64_t joined = static_cast<int64_t>((static_cast<uint64_t>(w.hi[2 * i]) << 32) | w.lo[2 * i]);
        const int64_t clamped = clampTo<int64_t>(joined, INT32_MIN, INT32_MAX);
        out[i] = static_cast<uint64_t>(clamped);
    }
    return out.vec();
}

inline uint16_t truncate16(uint32_t word) { return static_cast<uint16_t>(word); }

inline uint16_t saturate16(uint32_t word) {
    return static_cast<uint16_t>(clampTo<int32_t>(static_cast<int32_t>(word), INT16_MIN, INT16_MAX));
}

// PMFHL.LH and PMFHL.SH: each word of LO and HI narrowed to a halfword, as LO.w0, LO.w1, HI.w0, HI.w1, then words 2
// and 3 the same way.
inline __m128i pmfhlHalves(const HiLoWords& w, uint16_t (*narrow)(uint32_t)) {
    Halves out;
    for (int i = 0; i < 2; ++i) {
        out[4 * i + 0] = narrow(w.lo[2 * i]);
        out[4 * i + 1] = narrow(w.lo[2 * i + 1]);
        out[4 * i + 2] = narrow(w.hi[2 * i]);
        out[4 * i + 3] = narrow(w.hi[2 * i + 1]);
    }
    return out.vec();
}

}  // namespace ps2_test

#define PS2_PADDW(a, b) (::ps2_test::addLanes<uint32_t>((a), (b)))
#define PS2_PSUBW(a, b) (::ps2_test::subLanes<uint32_t>((a), (b)))
#define PS2_PCGTW(a, b) (::ps2_test::compareGreater<uint32_t, int32_t>((a), (b)))
#define PS2_PMAXW(a, b) (::ps2_test::maxSigned<uint32_t, int32_t>((a), (b)))
#define PS2_PADDH(a, b) (::ps2_test::addLanes<uint16_t>((a), (b)))
#define PS2_PSUBH(a, b) (::ps2_test::subLanes<uint16_t>((a), (b)))
#define PS2_PCGTH(a, b) (::ps2_test::compareGreater<uint16_t, int16_t>((a), (b)))
#define PS2_PMAXH(a, b) (::ps2_test::maxSigned<uint16_t, int16_t>((a), (b)))
#define PS2_PADDB(a, b) (::ps2_test::addLanes<uint8_t>((a), (b)))
#define PS2_PSUBB(a, b) (::ps2_test::subLanes<uint8_t>((a), (b)))
#define PS2_PCGTB(a, b) (::ps2_test::compareGreater<uint8_t, int8_t>((a), (b)))
#define PS2_PEXTLW(a, b) (::ps2_test::interleave<uint32_t>((a), (b), 0))
#define PS2_PPACW(a, b) (::ps2_test::packEven<uint32_t>((a), (b)))
#define PS2_PEXTLH(a, b) (::ps2_test::interleave<uint16_t>((a), (b), 0))
#define PS2_PPACH(a, b) (::ps2_test::packEven<uint16_t>((a), (b)))
#define PS2_PEXTLB(a, b) (::ps2_test::interleave<uint8_t>((a), (b), 0))
#define PS2_PPACB(a, b) (::ps2_test::packEven<uint8_t>((a), (b)))
#define PS2_PCEQW(a, b) (::ps2_test::compareEqual<uint32_t>((a), (b)))
#define PS2_PMINW(a, b) (::ps2_test::minSigned<uint32_t, int32_t>((a), (b)))
#define PS2_PCEQH(a, b) (::ps2_test::compareEqual<uint16_t>((a), (b)))
#define PS2_PMINH(a, b) (::ps2_test::minSigned<uint16_t, int16_t>((a), (b)))
#define PS2_PCEQB(a, b) (::ps2_test::compareEqual<uint8_t>((a), (b)))
#define PS2_PEXTUW(a, b) (::ps2_test::interleave<uint32_t>((a), (b), 2))
#define PS2_PEXTUH(a, b) (::ps2_test::interleave<uint16_t>((a), (b), 4))
#define PS2_PEXTUB(a, b) (::ps2_test::interleave<uint8_t>((a), (b), 8))
#define PS2_PSLLVW(a, b) \
    (::ps2_test::variableWordShift((a), (b), [](uint32_t v, uint32_t s) { return static_cast<uint32_t>(v << s); }))
#define PS2_PSRLVW(a, b) \
    (::ps2_test::variableWordShift((a), (b), [](uint32_t v, uint32_t s) { return static_cast<uint32_t>(v >> s); }))
#define PS2_PSRAVW(a, b)                                                                           \
    (::ps2_test::variableWordShift((a), (b), [](uint32_t v, uint32_t s) {                          \
        return static_cast<uint32_t>(static_cast<int32_t>(v) >> s);                                \
    }))
#define PS2_PINTH(a, b) (::ps2_test::interleaveHalves((a), (b), 1, 4))
#define PS2_PINTEH(a, b) (::ps2_test::interleaveHalves((a), (b), 2, 0))
#define PS2_PCPYLD(a, b) (::ps2_test::copyLowDoubles((a), (b)))
#define PS2_PAND(a, b) (_mm_and_si128((a), (b)))
#define PS2_PXOR(a, b) (_mm_xor_si128((a), (b)))
#define PS2_POR(a, b) (_mm_or_si128((a), (b)))
#define PS2_PNOR(a, b) (_mm_xor_si128(_mm_or_si128((a), (b)), _mm_set1_epi32(-1)))
#define PS2_PABSW(a) (::ps2_test::absolute32(a))
#define PS2_PABSH(a) (::ps2_test::absolute16(a))
#define PS2_PEXEH(a) (::ps2_test::permute<uint16_t>((a), {2, 1, 0, 3, 6, 5, 4, 7}))
#define PS2_PREVH(a) (::ps2_test::permute<uint16_t>((a), {3, 2, 1, 0, 7, 6, 5, 4}))
#define PS2_PEXEW(a) (::ps2_test::permute<uint32_t>((a), {2, 1, 0, 3}))
#define PS2_PROT3W(a) (::ps2_test::permute<uint32_t>((a), {1, 2, 0, 3}))
#define PS2_PEXCH(a) (::ps2_test::permute<uint16_t>((a), {0, 2, 1, 3, 4, 6, 5, 7}))
#define PS2_PEXCW(a) (::ps2_test::permute<uint32_t>((a), {0, 2, 1, 3}))
#define PS2_QFSRV(a, b, shift) (::ps2_test::funnelShiftRight((a), (b), static_cast<uint32_t>(shift)))

// The PMFHL contract. Every PMFHL form builds rd from all 128 bits of HI and LO, but the emitted statement
// "SET_GPR_VEC(ctx, rd, PS2_PMFHL_<form>(ctx->hi, ctx->lo));" passes only bits 63..0 of each. Bits 127..64 are
// read here from ctx->hi1 and ctx->lo1 of the R5900Context named `ctx`, the parameter every emitted function has
// in scope. Any runtime that defines the PS2_PMFHL_* names must read them the same way; PS2_PMFHL_HI_LO is the one
// place this header does so.
#define PS2_PMFHL_HI_LO(hi, lo) (::ps2_test::hiLoWords((hi), (lo), ctx->hi1, ctx->lo1))
#define PS2_PMFHL_LW(hi, lo) (::ps2_test::pmfhlWords(PS2_PMFHL_HI_LO(hi, lo), 0))
#define PS2_PMFHL_UW(hi, lo) (::ps2_test::pmfhlWords(PS2_PMFHL_HI_LO(hi, lo), 1))
#define PS2_PMFHL_SLW(hi, lo) (::ps2_test::pmfhlSaturatedWords(PS2_PMFHL_HI_LO(hi, lo)))
#define PS2_PMFHL_LH(hi, lo) (::ps2_test::pmfhlHalves(PS2_PMFHL_HI_LO(hi, lo), ::ps2_test::truncate16))
#define PS2_PMFHL_SH(hi, lo) (::ps2_test::pmfhlHalves(PS2_PMFHL_HI_LO(hi, lo), ::ps2_test::saturate16))

inline __m128i ps2_paddu32(__m128i a, __m128i b) {
    return ::ps2_test::mapLanes<uint32_t>(a, b, [](uint32_t x, uint32_t y) {
        const uint64_t sum = static_cast<uint64_t>(x) + y;
        return sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
    });
}

inline __m128i ps2_psubu32(__m128i a, __m128i b) {
    return ::ps2_test::mapLanes<uint32_t>(a, b, [](uint32_t x, uint32_t y) { return x > y ? x - y : 0u; });
}

// Leading bits equal to the sign bit, not counting the sign bit itself.
inline uint32_t ps2_plzcw32(uint32_t x) {
    const uint32_t normalized = (x & 0x80000000u) ? ~x : x;
    uint32_t count = 0;
    for (uint32_t bit = 0x40000000u; bit != 0 && (normalized & bit) == 0; bit >>= 1) {
        ++count;
    }
    return count;
}

inline uint64_t Ps2HiLoToU64(uint64_t hi, uint64_t lo) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32) | static_cast<uint32_t>(lo);
}

inline uint64_t Ps2SignExt32ToU64(uint32_t x) { return ::ps2_test::signExtend32(x); }

// ---- VU0 ----
#define PS2_VADD(a, b) (_mm_add_ps((a), (b)))
#define PS2_VSUB(a, b) (_mm_sub_ps((a), (b)))
#define PS2_VMUL(a, b) (_mm_mul_ps((a), (b)))
#define PS2_VBLEND(a, b, mask) (_mm_blendv_ps((a), (b), (mask)))

inline __m128 ps2VuMax(__m128 a, __m128 b) { return _mm_max_ps(a, b); }
inline __m128 ps2VuMin(__m128 a, __m128 b) { return _mm_min_ps(a, b); }

// Each lane times the scale, truncated toward zero and saturated to 32 bits; the integer bits come back as floats.
inline __m128 ps2VuFtoi(__m128 v, float scale) {
    alignas(16) float in[4];
    alignas(16) int32_t out[4];
    _mm_store_ps(in, v);
    for (int i = 0; i < 4; ++i) {
        out[i] = ::ps2_test::saturateToInt32(__builtin_truncf(in[i] * scale));
    }
    return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(out)));
}

inline float ps2Vu0Div(float fs, float ft) {
    if (ft == 0.0f) {
        return (__builtin_signbit(fs) != __builtin_signbit(ft)) ? -FLT_MAX : FLT_MAX;
    }
    return fs / ft;
}

inline float ps2Vu0Sqrt(float ft) { return __builtin_sqrtf(__builtin_fabsf(ft)); }

inline float ps2Vu0Rsqrt(float fs, float ft) { return ps2Vu0Div(fs, ps2Vu0Sqrt(ft)); }

// Judgement bits, low to high: +x, -x, +y, -y, +z, -z against the magnitude of ft's w lane.
inline uint32_t ps2Vu0Clip(__m128 fs, __m128 ft) {
    alignas(16) float s[4];
    alignas(16) float t[4];
    _mm_store_ps(s, fs);
    _mm_store_ps(t, ft);
    const float limit = __builtin_fabsf(t[3]);
    uint32_t flags = 0;
    for (int i = 0; i < 3; ++i) {
        flags |= (s[i] > limit ? 1u : 0u) << (2 * i);
        flags |= (s[i] < -limit ? 1u : 0u) << (2 * i + 1);
    }
    return flags;
}

#endif  // PS2_RUNTIME_WITHOUT_VECTORS
