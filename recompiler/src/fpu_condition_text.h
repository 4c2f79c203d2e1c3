// How the statements name the FPU's condition bit in the context, in one place: the compares and C.F write it, the
// BC1 branches test it, and the fast mode spells each of these forms with the function's local instead.
#pragma once

#include <string_view>

namespace eegen {

// A compare's statement is kConditionSetOpen, the comparison, kConditionSetClose.
inline constexpr std::string_view kConditionSetOpen = "ctx->fcr31 = (";
inline constexpr std::string_view kConditionSetClose = ") ? (ctx->fcr31 | 0x800000) : (ctx->fcr31 & ~0x800000);";
inline constexpr std::string_view kConditionClear = "ctx->fcr31 &= ~0x800000;";
// Whether the condition is set, as BC1T tests it; BC1F tests its negation.
inline constexpr std::string_view kConditionTest = "(ctx->fcr31 & 0x800000)";
inline constexpr std::string_view kConditionFalseTest = "!(ctx->fcr31 & 0x800000)";

}  // namespace eegen
