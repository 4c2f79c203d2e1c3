// Registers held in locals, for code emitted in the fast mode: include after "ps2_runtime_macros.h".
//
// A fast-mode function keeps the low 64 bits of each general register it names in a local `ps2_gN`, declared by
// PS2_GPR_LOCAL(N) at its start, stored back to the context by PS2_GPR_STORE(N) before anything that reads the
// context (a call, a system call, a return) and loaded again by PS2_GPR_LOAD(N) after anything that may change it.
// The upper 64 bits stay in the context, so the register macros below need a literal register number.
#pragma once

#include "ps2_runtime_macros.h"

namespace ps2_test {

// Register 0 reads as zero; writes to it are dropped at compile time.
inline constexpr uint64_t ps2_g0 = 0;

template <int N, typename Local>
inline void setLocal(Local& local, uint64_t value) {
    if constexpr (N != 0) {
        local = value;
    }
}

template <int N>
inline __m128i localVec(const R5900Context* ctx, uint64_t low) {
    return _mm_set_epi64x(static_cast<long long>(ctx->gpr[N][1]), static_cast<long long>(low));
}

template <int N, typename Local>
inline void setLocalVec(R5900Context* ctx, Local& local, __m128i value) {
    if constexpr (N != 0) {
        local = static_cast<uint64_t>(_mm_cvtsi128_si64(value));
        ctx->gpr[N][1] = static_cast<uint64_t>(_mm_extract_epi64(value, 1));
    }
}

}  // namespace ps2_test

using ::ps2_test::ps2_g0;

#define PS2_GPR_LOCAL(n) uint64_t ps2_g##n = ctx->gpr[n][0];
#define PS2_GPR_STORE(n) ctx->gpr[n][0] = ps2_g##n;
#define PS2_GPR_LOAD(n) ps2_g##n = ctx->gpr[n][0];

#undef GPR_U32
#undef GPR_S32
#undef GPR_U64
#undef GPR_S64
#undef GPR_VEC
#undef SET_GPR_S32
#undef SET_GPR_U32
#undef SET_GPR_U64
#undef SET_GPR_S64
#undef SET_GPR_VEC

#define GPR_U32(ctx, n) (static_cast<uint32_t>(ps2_g##n))
#define GPR_S32(ctx, n) (static_cast<int32_t>(ps2_g##n))
#define GPR_U64(ctx, n) (static_cast<uint64_t>(ps2_g##n))
#define GPR_S64(ctx, n) (static_cast<int64_t>(ps2_g##n))
#define GPR_VEC(ctx, n) (::ps2_test::localVec<n>((ctx), ps2_g##n))
#define SET_GPR_S32(ctx, n, v) (::ps2_test::setLocal<n>(ps2_g##n, ::ps2_test::signExtend32(static_cast<uint32_t>(v))))
#define SET_GPR_U32(ctx, n, v) (::ps2_test::setLocal<n>(ps2_g##n, static_cast<uint64_t>(static_cast<uint32_t>(v))))
#define SET_GPR_U64(ctx, n, v) (::ps2_test::setLocal<n>(ps2_g##n, static_cast<uint64_t>(v)))
#define SET_GPR_S64(ctx, n, v) (::ps2_test::setLocal<n>(ps2_g##n, static_cast<uint64_t>(v)))
#define SET_GPR_VEC(ctx, n, v) (::ps2_test::setLocalVec<n>((ctx), ps2_g##n, (v)))
