// Registers held in locals, for code emitted in the fast mode: include after "ps2_runtime_macros.h".
//
// A fast-mode function keeps the low 64 bits of each general register it names in a local `ps2_gN`, declared by
// PS2_GPR_LOCAL(N) at its start, stored back to the context by PS2_GPR_STORE(N) before anything that reads the
// context (a call, a system call, a return) and loaded again by PS2_GPR_LOAD(N) after anything that may change it.
// The upper 64 bits stay in the context. LOCAL_U32(N) and its kin read a local and SET_LOCAL_U32(N, v) and its kin
// write one, at the widths of the context's GPR_U32 and SET_GPR_U32 families; N must be a literal register number.
//
// The FPU registers it names are locals `ps2_fN` (PS2_FPR_LOCAL, PS2_FPR_STORE, PS2_FPR_LOAD), and the FPU's condition
// bit a bool `ps2_fcc` (PS2_FCC_LOCAL, PS2_FCC_STORE, PS2_FCC_LOAD); the rest of the control register stays in the
// context. The emitted statements name these locals themselves; a double of MIPS I to III code is the pair of
// locals of its even register and the next (PS2_FPU_PAIR, PS2_SET_FPU_PAIR), the low word in the even one.
//
// A program without 64-bit instructions (MIPS I or II code, and most R5900 code compiled from C) defines
// PS2_GPR_LOCALS_32BIT to 1 first: its instructions neither read nor write the upper halves, and each result is the sign extension of its low word, so every register holds
// the sign extension of 32 bits. The locals are then 32 bits wide and the 64-bit reads sign-extend them, so the
// compiler no longer extends a value at each use. Nothing reads the upper half of a register's low 64 bits in such a
// program (its code does not, and the runtime reads words), so a store writes the low word alone.
#pragma once

#include "ps2_runtime_macros.h"

namespace ps2_test {

// Register 0 reads as zero.
inline constexpr uint64_t ps2_g0 = 0;

#ifndef PS2_RUNTIME_WITHOUT_VECTORS
template <int N>
inline __m128i localVec(const R5900Context* ctx, uint64_t low) {
    return _mm_set_epi64x(static_cast<long long>(ctx->gpr[N][1]), static_cast<long long>(low));
}

template <int N, typename Local>
inline void setLocalVec(R5900Context* ctx, Local& local, __m128i value) {
    if constexpr (N != 0) {
        local = static_cast<Local>(_mm_cvtsi128_si64(value));
        ctx->gpr[N][1] = static_cast<uint64_t>(_mm_extract_epi64(value, 1));
    }
}
#endif

// The low word of a register's 64 bits in the context: one move, where writing the sign extension takes two. Its
// loads read the word alone too, which a wider load could not take from the store without waiting for it.
PS2_ALWAYS_INLINE void storeLowWord(uint64_t& low64, uint32_t word) {
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the low word is the first in memory");
    std::memcpy(&low64, &word, sizeof word);
}

PS2_ALWAYS_INLINE uint32_t loadLowWord(const uint64_t& low64) {
    uint32_t word;
    std::memcpy(&word, &low64, sizeof word);
    return word;
}

// A double from the locals of its register pair, and into them.
PS2_ALWAYS_INLINE double localPair(float low, float high) {
    const uint64_t bits = static_cast<uint64_t>(__builtin_bit_cast(uint32_t, high)) << 32 |
                          __builtin_bit_cast(uint32_t, low);
    return __builtin_bit_cast(double, bits);
}

PS2_ALWAYS_INLINE void setLocalPair(float& low, float& high, double value) {
    const uint64_t bits = __builtin_bit_cast(uint64_t, value);
    low = __builtin_bit_cast(float, static_cast<uint32_t>(bits));
    high = __builtin_bit_cast(float, static_cast<uint32_t>(bits >> 32));
}

}  // namespace ps2_test

using ::ps2_test::ps2_g0;

#if PS2_GPR_LOCALS_32BIT
#define PS2_GPR_LOCAL(n) uint32_t ps2_g##n = ::ps2_test::loadLowWord(ctx->gpr[n][0]);
#define PS2_GPR_STORE(n) ::ps2_test::storeLowWord(ctx->gpr[n][0], ps2_g##n);
#define PS2_GPR_LOAD(n) ps2_g##n = ::ps2_test::loadLowWord(ctx->gpr[n][0]);
#else
#define PS2_GPR_LOCAL(n) uint64_t ps2_g##n = ctx->gpr[n][0];
#define PS2_GPR_STORE(n) ctx->gpr[n][0] = ps2_g##n;
#define PS2_GPR_LOAD(n) ps2_g##n = ctx->gpr[n][0];
#endif

#define PS2_FPR_LOCAL(n) float ps2_f##n = ctx->f[n];
#define PS2_FPR_STORE(n) ctx->f[n] = ps2_f##n;
#define PS2_FPR_LOAD(n) ps2_f##n = ctx->f[n];
#define PS2_FCC_LOCAL bool ps2_fcc = (ctx->fcr31 & 0x800000u) != 0;
#define PS2_FCC_STORE ctx->fcr31 = (ctx->fcr31 & ~0x800000u) | (ps2_fcc ? 0x800000u : 0u);
#define PS2_FCC_LOAD ps2_fcc = (ctx->fcr31 & 0x800000u) != 0;
#define PS2_FPU_PAIR(low, high) (::ps2_test::localPair((low), (high)))
#define PS2_SET_FPU_PAIR(low, high, v) (::ps2_test::setLocalPair((low), (high), (v)))

// The fast mode's accessors of the locals, named apart from the context's GPR_U32 and its kin so that each name
// means one thing in every source. The function's context parameter is `ctx`.
#define LOCAL_U32(n) (static_cast<uint32_t>(ps2_g##n))
#define LOCAL_S32(n) (static_cast<int32_t>(ps2_g##n))
#if PS2_GPR_LOCALS_32BIT
#define LOCAL_U64(n) (static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(ps2_g##n))))
#define LOCAL_S64(n) (static_cast<int64_t>(static_cast<int32_t>(ps2_g##n)))
#else
#define LOCAL_U64(n) (static_cast<uint64_t>(ps2_g##n))
#define LOCAL_S64(n) (static_cast<int64_t>(ps2_g##n))
#endif
#define LOCAL_VEC(n) (::ps2_test::localVec<n>(ctx, LOCAL_U64(n)))
// Writes go through one plain assignment per register, so the compiler sees no call to inline; register 0 is a
// sink that still evaluates the value.
#define PS2_SET_0(v) (static_cast<void>(v))
#define PS2_SET_1(v) (ps2_g1 = (v))
#define PS2_SET_2(v) (ps2_g2 = (v))
#define PS2_SET_3(v) (ps2_g3 = (v))
#define PS2_SET_4(v) (ps2_g4 = (v))
#define PS2_SET_5(v) (ps2_g5 = (v))
#define PS2_SET_6(v) (ps2_g6 = (v))
#define PS2_SET_7(v) (ps2_g7 = (v))
#define PS2_SET_8(v) (ps2_g8 = (v))
#define PS2_SET_9(v) (ps2_g9 = (v))
#define PS2_SET_10(v) (ps2_g10 = (v))
#define PS2_SET_11(v) (ps2_g11 = (v))
#define PS2_SET_12(v) (ps2_g12 = (v))
#define PS2_SET_13(v) (ps2_g13 = (v))
#define PS2_SET_14(v) (ps2_g14 = (v))
#define PS2_SET_15(v) (ps2_g15 = (v))
#define PS2_SET_16(v) (ps2_g16 = (v))
#define PS2_SET_17(v) (ps2_g17 = (v))
#define PS2_SET_18(v) (ps2_g18 = (v))
#define PS2_SET_19(v) (ps2_g19 = (v))
#define PS2_SET_20(v) (ps2_g20 = (v))
#define PS2_SET_21(v) (ps2_g21 = (v))
#define PS2_SET_22(v) (ps2_g22 = (v))
#define PS2_SET_23(v) (ps2_g23 = (v))
#define PS2_SET_24(v) (ps2_g24 = (v))
#define PS2_SET_25(v) (ps2_g25 = (v))
#define PS2_SET_26(v) (ps2_g26 = (v))
#define PS2_SET_27(v) (ps2_g27 = (v))
#define PS2_SET_28(v) (ps2_g28 = (v))
#define PS2_SET_29(v) (ps2_g29 = (v))
#define PS2_SET_30(v) (ps2_g30 = (v))
#define PS2_SET_31(v) (ps2_g31 = (v))

#if PS2_GPR_LOCALS_32BIT
// The 64-bit writes of such a program hold sign-extended words, whose low halves are all there is to keep.
#define SET_LOCAL_S32(n, v) (PS2_SET_##n(static_cast<uint32_t>(v)))
#define SET_LOCAL_U32(n, v) (PS2_SET_##n(static_cast<uint32_t>(v)))
#define SET_LOCAL_U64(n, v) (PS2_SET_##n(static_cast<uint32_t>(v)))
#define SET_LOCAL_S64(n, v) (PS2_SET_##n(static_cast<uint32_t>(v)))
#else
#define SET_LOCAL_S32(n, v) \
    (PS2_SET_##n(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(v))))))
#define SET_LOCAL_U32(n, v) (PS2_SET_##n(static_cast<uint64_t>(static_cast<uint32_t>(v))))
#define SET_LOCAL_U64(n, v) (PS2_SET_##n(static_cast<uint64_t>(v)))
#define SET_LOCAL_S64(n, v) (PS2_SET_##n(static_cast<uint64_t>(v)))
#endif
#define SET_LOCAL_VEC(n, v) (::ps2_test::setLocalVec<n>(ctx, ps2_g##n, (v)))
