// Translation of the R5900 multimedia instructions: the MMI opcode, its four sub-groups and PMFHL.
#include "eegen/code_generator.h"
#include "translate_support.h"

namespace eegen {

namespace {

using translate::comment;
using translate::join;
using translate::render;
using translate::Row;

// The three regular shapes: a packed macro or intrinsic over rs and rt, or over rt alone, into rd.
constexpr std::string_view kPackedTwo = "{SET_VEC}{}({VEC}, {VEC}));";
// Takes its source from one register, so a row built on it passes "dnt" and the instruction's rs
// field has no effect on the text.
constexpr std::string_view kPackedOne = "{SET_VEC}{}({VEC}));";
// The last field is a plain number, and the row's operand code picks how sa becomes the count: h
// keeps the low four bits, a keeps sa whole. With sa = 17, h prints 1 and a prints 17.
constexpr std::string_view kImmediateShift = "{SET_VEC}{}({VEC}, {}));";

// The operand codes follow the template's fields from left to right: destination, function name,
// rs, rt. In exact mode PS2_PADDW with rd 3, rs 4 and rt 5 becomes SET_GPR_VEC(ctx, 3,
// PS2_PADDW(GPR_VEC(ctx, 4), GPR_VEC(ctx, 5)));.
consteval Row packed2(std::string_view name) { return {kPackedTwo, "dnst", {name}}; }
consteval Row packed1(std::string_view name) { return {kPackedOne, "dnt", {name}}; }

// ---- Multiply-accumulate into HI/LO through the pipeline-0 or pipeline-1 pair ----

constexpr std::string_view kMadd =
    "{{ uint64_t acc = Ps2HiLoToU64(ctx->hi, ctx->lo); int64_t prod = (int64_t){S32} * (int64_t){S32}"
    "; int64_t result = acc + prod; ctx->lo = Ps2SignExt32ToU64((uint32_t)result); ctx->hi = "
    "Ps2SignExt32ToU64((uint32_t)(result >> 32)); {SET_S32}(int32_t)result); }}";
// The unsigned reads and casts widen with zeros, which changes the high word. From a zero
// accumulator, 0xFFFFFFFF times 2 gives 0x1FFFFFFFE, so the low word is 0xFFFFFFFE and the high
// word 1; the signed form would see -1 times 2 and produce -2.
constexpr std::string_view kMaddu =
    "{{ uint64_t acc = Ps2HiLoToU64(ctx->hi, ctx->lo); uint64_t prod = (uint64_t){U32} * "
    "(uint64_t){U32}; uint64_t result = acc + prod; ctx->lo = Ps2SignExt32ToU64((uint32_t)result); ctx->hi "
    "= Ps2SignExt32ToU64((uint32_t)(result >> 32)); {SET_S32}(int32_t)result); }}";
// The accumulator is uint64_t, so the subtraction is done modulo 2^64 and cannot overflow as a
// signed operation. An accumulator of 5 less 2 * 3 gives -1: both result words are 0xFFFFFFFF, and
// rd receives the low one.
constexpr std::string_view kMsub =
    "{{ uint64_t acc = Ps2HiLoToU64(ctx->hi, ctx->lo); int64_t prod = (int64_t){S32} * (int64_t){S32}"
    "; int64_t result = acc - prod; ctx->lo = Ps2SignExt32ToU64((uint32_t)result); ctx->hi = "
    "Ps2SignExt32ToU64((uint32_t)(result >> 32)); {SET_S32}(int32_t)result); }}";
// A product larger than the accumulator wraps below zero: 0 minus 1 * 1 leaves 0xFFFFFFFF in both
// words.
constexpr std::string_view kMsubu =
    "{{ uint64_t acc = Ps2HiLoToU64(ctx->hi, ctx->lo); uint64_t prod = (uint64_t){U32} * "
    "(uint64_t){U32}; uint64_t result = acc - prod; ctx->lo = Ps2SignExt32ToU64((uint32_t)result); ctx->hi "
    "= Ps2SignExt32ToU64((uint32_t)(result >> 32)); {SET_S32}(int32_t)result); }}";
// Same arithmetic as the first form, but it reads and writes lo1 and hi1 and leaves lo and hi
// alone, so a program can keep two running sums at once.
constexpr std::string_view kMadd1 =
    "{{ uint64_t acc = Ps2HiLoToU64(ctx->hi1, ctx->lo1); int64_t prod = (int64_t){S32} * "
    "(int64_t){S32}; int64_t result = acc + prod; ctx->lo1 = Ps2SignExt32ToU64((uint32_t)result); ctx->hi1 "
    "= Ps2SignExt32ToU64((uint32_t)(result >> 32)); {SET_S32}(int32_t)result); }}";
// Every HI and LO name here must carry the 1 suffix; a single plain name would mix the two
// accumulators.
constexpr std::string_view kMaddu1 =
    "{{ uint64_t acc = Ps2HiLoToU64(ctx->hi1, ctx->lo1); uint64_t prod = (uint64_t){U32} * "
    "(uint64_t){U32}; uint64_t result = acc + prod; ctx->lo1 = Ps2SignExt32ToU64((uint32_t)result); "
    "ctx->hi1 = Ps2SignExt32ToU64((uint32_t)(result >> 32)); {SET_S32}(int32_t)result); }}";
// Reads no accumulator: the old lo1 and hi1 are overwritten. Each half goes through int32_t to be
// sign-extended by itself, so 0x10000 * 0x8000 = 0x80000000 stores 0xFFFFFFFF80000000 in lo1 and 0
// in hi1.
constexpr std::string_view kMult1 =
    "{{ int64_t result = (int64_t){S32} * (int64_t){S32}; ctx->lo1 = "
    "(uint64_t)(int64_t)(int32_t)result; ctx->hi1 = (uint64_t)(int64_t)(int32_t)(result >> 32); {SET_S32}"
    "(int32_t)result); }}";
// The product is unsigned, yet its halves are still stored sign-extended. 0xFFFFFFFF squared is
// 0xFFFFFFFE00000001, so lo1 becomes 1 and hi1 becomes 0xFFFFFFFFFFFFFFFE.
constexpr std::string_view kMultu1 =
    "{{ uint64_t result = (uint64_t){U32} * (uint64_t){U32}; ctx->lo1 = "
    "(uint64_t)(int64_t)(int32_t)result; ctx->hi1 = (uint64_t)(int64_t)(int32_t)(result >> 32); {SET_S32}"
    "(int32_t)result); }}";

// Functions of the MMI opcode whose text drops its final register write when rd is 0.
constexpr bool writesDestinationUnlessZero(uint32_t function) {
    // These are the multiply rows of kMmi. A function may be listed here only if its row fits
    // renderWithoutDestinationWrite: the last write must follow a space, as in " {SET_S32}", its
    // statement must end at the next semicolon, and d must be the last operand code. Rows that
    // begin with their write, such as 16 and 18, do not have that shape.
    return function <= 3 || function == 24 || function == 25 || function == 32 || function == 33;
}

// Indexed by the six-bit function. Functions 8, 9, 40, 41, 48 and 49 have no row because
// translateMMIInstruction dispatches them before it looks here. Operand strings follow the order
// of reads in the text, not rs before rt: row 26 is "ts" since the divisor is read first, and row
// 27 is "tsss" since its text names the dividend three times. Row 26 handles INT32_MIN / -1 apart
// because that division overflows in C++.
constexpr translate::Table<64> kMmi = translate::makeTable<64>({
    {0, {kMadd, "std"}},
    {1, {kMaddu, "std"}},
    {2, {kMsub, "std"}},
    {3, {kMsubu, "std"}},
    {4, {"{{ uint64_t v = {U64}; uint32_t lo = (uint32_t)(v & 0xFFFFFFFFu); uint32_t hi = (uint32_t)(v >> "
         "32); uint64_t out = ((uint64_t)ps2_plzcw32(hi) << 32) | (uint64_t)ps2_plzcw32(lo); {SET_U64}"
         "out); }}",
         "sd"}},
    {16, {"{SET_U64}ctx->hi1);", "d"}},
    {17, {"ctx->hi1 = {U64};", "s"}},
    {18, {"{SET_U64}ctx->lo1);", "d"}},
    {19, {"ctx->lo1 = {U64};", "s"}},
    {24, {kMult1, "std"}},
    {25, {kMultu1, "std"}},
    {26, {"{{ int32_t divisor = {S32}; int32_t dividend = {S32}; if (divisor != 0) {{     if "
          "(divisor == -1 && dividend == INT32_MIN) {{         ctx->lo1 = (uint64_t)(int64_t)INT32_MIN; ctx->hi1 = 0;  "
          "   }} else {{         ctx->lo1 = (uint64_t)(int64_t)(dividend / divisor);         ctx->hi1 = "
          "(uint64_t)(int64_t)(dividend % divisor);     }} }} else {{     ctx->lo1 = (dividend < 0) ? 1ull : "
          "0xFFFFFFFFFFFFFFFFull; ctx->hi1 = (uint64_t)(int64_t)dividend; }} }}",
          "ts"}},
    {27, {"{{ uint32_t divisor = {U32}; if (divisor != 0) {{ ctx->lo1 = (uint64_t)(int64_t)(int32_t)({U32}"
          " / divisor); ctx->hi1 = (uint64_t)(int64_t)(int32_t)({U32} % divisor); }} else {{ "
          "ctx->lo1=0xFFFFFFFFFFFFFFFFull; ctx->hi1=(uint64_t)(int64_t)(int32_t){U32:tight}; }} }}",
          "tsss"}},
    {32, {kMadd1, "std"}},
    {33, {kMaddu1, "std"}},
    // PSLLH, PSRLH and PSRAH shift by sa[3:0], as the R5900 does; the word shifts use all five bits.
    {52, {kImmediateShift, "dnth", {"_mm_slli_epi16"}}},
    {54, {kImmediateShift, "dnth", {"_mm_srli_epi16"}}},
    {55, {kImmediateShift, "dnth", {"_mm_srai_epi16"}}},
    {60, {kImmediateShift, "dnta", {"_mm_slli_epi32"}}},
    {62, {kImmediateShift, "dnta", {"_mm_srli_epi32"}}},
    {63, {kImmediateShift, "dnta", {"_mm_srai_epi32"}}},
});

// PMTHL.LW moves the words of rs into the low word of each 64-bit part of LO and HI: LO.w0, HI.w0, LO.w2, HI.w2.
constexpr std::string_view kPmthlLw =
    "{{ __m128i val = {VEC}; ctx->lo = (ctx->lo & 0xFFFFFFFF00000000ull) | "
    "(uint32_t)_mm_extract_epi32(val, 0); ctx->hi = (ctx->hi & 0xFFFFFFFF00000000ull) | "
    "(uint32_t)_mm_extract_epi32(val, 1); ctx->lo1 = (ctx->lo1 & 0xFFFFFFFF00000000ull) | "
    "(uint32_t)_mm_extract_epi32(val, 2); ctx->hi1 = (ctx->hi1 & 0xFFFFFFFF00000000ull) | "
    "(uint32_t)_mm_extract_epi32(val, 3); }}";

// ---- MMI0 ----

// Saturating word add and subtract: where both operands of the add (or rs and the negated rt of the subtract)
// agree in sign and the wrapped result does not, the lane takes the limit of rs's sign.
constexpr std::string_view kSaturatingWords =
    "{{ __m128i a = {VEC}; __m128i b = {VEC}; __m128i r = {}(a, b); __m128i ov = {}; __m128i "
    "limit = _mm_xor_si128(_mm_srai_epi32(a, 31), _mm_set1_epi32(INT32_MAX)); {SET_VEC}"
    "_mm_castps_si128(_mm_blendv_ps(_mm_castsi128_ps(r), _mm_castsi128_ps(limit), _mm_castsi128_ps(ov)))); }}";

// Expands the low halfword of each word from 5-5-5-1 bits to one byte per field. Each shift moves
// a field to the top of its byte: bits 4..0 to 7..3, 9..5 to 15..11, 14..10 to 23..19, and bit 15
// to 31. The low bits of each byte stay zero, so 0x7FFF becomes 0x00F8F8F8, not 0x00FFFFFF. The
// upper halfword of the source is masked away.
constexpr std::string_view kPext5 =
    "{{ __m128i rt = {VEC}; \n   __m128i m1 = _mm_set1_epi32(0x0000001F); \n   __m128i m2 = "
    "_mm_set1_epi32(0x000003E0); \n   __m128i m3 = _mm_set1_epi32(0x00007C00); \n   __m128i m4 = "
    "_mm_set1_epi32(0x00008000); \n   __m128i a1 = _mm_slli_epi32(_mm_and_si128(rt, m1), 3); \n   __m128i a2 = "
    "_mm_slli_epi32(_mm_and_si128(rt, m2), 6); \n   __m128i a3 = _mm_slli_epi32(_mm_and_si128(rt, m3), 9); \n   "
    "__m128i a4 = _mm_slli_epi32(_mm_and_si128(rt, m4), 16); \n   {SET_VEC}"
    "_mm_or_si128(_mm_or_si128(a1, a2), _mm_or_si128(a3, a4))); }}";
// The reverse of kPext5, shifting before masking so the same masks serve both. The low three bits
// of each colour byte are dropped without rounding, and only bit 31 of the top byte survives.
// 0x80FF8040 gives 0x8000 | 0x7C00 | 0x0200 | 0x0008 = 0xFE08, with the upper halfword zero.
constexpr std::string_view kPpac5 =
    "{{ __m128i rt = {VEC}; \n   __m128i m1 = _mm_set1_epi32(0x0000001F); \n   __m128i m2 = "
    "_mm_set1_epi32(0x000003E0); \n   __m128i m3 = _mm_set1_epi32(0x00007C00); \n   __m128i m4 = "
    "_mm_set1_epi32(0x00008000); \n   __m128i a1 = _mm_and_si128(_mm_srli_epi32(rt, 3), m1); \n   __m128i a2 = "
    "_mm_and_si128(_mm_srli_epi32(rt, 6), m2); \n   __m128i a3 = _mm_and_si128(_mm_srli_epi32(rt, 9), m3); \n   "
    "__m128i a4 = _mm_and_si128(_mm_srli_epi32(rt, 16), m4); \n   {SET_VEC}"
    "_mm_or_si128(_mm_or_si128(a1, a2), _mm_or_si128(a3, a4))); }}";

// Indexed by sa. Rows 16 and 17 fill the two name fields of kSaturatingWords with the operation
// and its overflow test. The test needs to be right in each lane's sign bit only, because
// _mm_blendv_ps selects by that bit. For INT32_MAX + 1 the wrapped r is 0x80000000, both XORs have
// the sign bit set, and the lane takes the limit INT32_MAX. Halfwords and bytes use the saturating
// intrinsics directly.
constexpr translate::Table<32> kMmi0 = translate::makeTable<32>({
    {0, packed2("PS2_PADDW")},
    {1, packed2("PS2_PSUBW")},
    {2, packed2("PS2_PCGTW")},
    {3, packed2("PS2_PMAXW")},
    {4, packed2("PS2_PADDH")},
    {5, packed2("PS2_PSUBH")},
    {6, packed2("PS2_PCGTH")},
    {7, packed2("PS2_PMAXH")},
    {8, packed2("PS2_PADDB")},
    {9, packed2("PS2_PSUBB")},
    {10, packed2("PS2_PCGTB")},
    {16, {kSaturatingWords, "stnnd", {"_mm_add_epi32", "_mm_and_si128(_mm_xor_si128(a, r), _mm_xor_si128(b, r))"}}},
    {17, {kSaturatingWords, "stnnd", {"_mm_sub_epi32", "_mm_and_si128(_mm_xor_si128(a, b), _mm_xor_si128(a, r))"}}},
    {18, packed2("PS2_PEXTLW")},
    {19, packed2("PS2_PPACW")},
    {20, packed2("_mm_adds_epi16")},
    {21, packed2("_mm_subs_epi16")},
    {22, packed2("PS2_PEXTLH")},
    {23, packed2("PS2_PPACH")},
    {24, packed2("_mm_adds_epi8")},
    {25, packed2("_mm_subs_epi8")},
    {26, packed2("PS2_PEXTLB")},
    {27, packed2("PS2_PPACB")},
    {30, {kPext5, "td"}},
    {31, {kPpac5, "td"}},
});

// ---- MMI1 ----

constexpr translate::Table<32> kMmi1 = translate::makeTable<32>({
    {1, packed1("PS2_PABSW")},
    {2, packed2("PS2_PCEQW")},
    {3, packed2("PS2_PMINW")},
    {4, {"{{ __m128i rs = {VEC}; __m128i rt = {VEC}; \n   __m128i sub = _mm_sub_epi16(rs, rt); "
         "\n   __m128i add = _mm_add_epi16(rs, rt); \n   {SET_VEC}_mm_unpacklo_epi64(sub, "
         "_mm_unpackhi_epi64(add, add))); }}",
         "std"}},
    {5, packed1("PS2_PABSH")},
    {6, packed2("PS2_PCEQH")},
    {7, packed2("PS2_PMINH")},
    {10, packed2("PS2_PCEQB")},
    {16, packed2("ps2_paddu32")},
    {17, packed2("ps2_psubu32")},
    {18, packed2("PS2_PEXTUW")},
    // PADDUH and PSUBUH saturate unsigned, like PADDUB and PSUBUB.
    {20, packed2("_mm_adds_epu16")},
    {21, packed2("_mm_subs_epu16")},
    {22, packed2("PS2_PEXTUH")},
    {24, packed2("_mm_adds_epu8")},
    {25, packed2("_mm_subs_epu8")},
    {26, packed2("PS2_PEXTUB")},
    {27, {"{SET_VEC}PS2_QFSRV({VEC}, {VEC}, ctx->sa & 0x7F));", "dst"}},
});

// ---- MMI2 and MMI3: the multiply and divide forms keep both halves of the 128-bit HI and LO ----
// LO and HI are 128 bits: ctx->lo and ctx->hi hold bits 63..0, ctx->lo1 and ctx->hi1 bits 127..64.

constexpr std::string_view kSignedWords =
    "{{ alignas(16) int32_t s[4]; alignas(16) int32_t t[4]; _mm_store_si128((__m128i*)s, {VEC}); "
    "_mm_store_si128((__m128i*)t, {VEC}); \n   ";
// Opens a block that the last joined fragment must close, and declares the s and t that the later
// fragments use by name. The element type decides how the words divide: as uint32_t, 0x80000000 /
// 2 is 0x40000000. The arrays are aligned because _mm_store_si128 requires a 16-byte boundary.
constexpr std::string_view kUnsignedWords =
    "{{ alignas(16) uint32_t s[4]; alignas(16) uint32_t t[4]; _mm_store_si128((__m128i*)s, {VEC}); "
    "_mm_store_si128((__m128i*)t, {VEC}); \n   ";

// Words 0 and 2 multiplied into 64-bit products, optionally added to or subtracted from HI:LO of each pipeline.
constexpr std::string_view kWordProducts =
    "uint64_t r0 = {}(uint64_t)(({})s[0] * t[0]); \n   uint64_t r1 = {}(uint64_t)(({})s[2] * t[2]); \n   ctx->lo = "
    "Ps2SignExt32ToU64((uint32_t)r0); ctx->hi = Ps2SignExt32ToU64((uint32_t)(r0 >> 32)); \n   ctx->lo1 = "
    "Ps2SignExt32ToU64((uint32_t)r1); ctx->hi1 = Ps2SignExt32ToU64((uint32_t)(r1 >> 32)); \n   {SET_VEC}"
    "_mm_set_epi64x((int64_t)r1, (int64_t)r0)); }}";
// Takes seven operands: rs, rt, then an accumulator prefix and a cast type for each product, then
// rd, hence "stnnnnd". The cast applies to the first factor before the multiply, so the product is
// formed in 64 bits. Both results are computed before LO or HI is written, and rd receives the two
// full 64-bit values.
constexpr std::string_view kSignedWordProducts = join<kSignedWords, kWordProducts>;
// Rows using this must pass "uint64_t" as the cast type to match the unsigned arrays. The 32-bit
// halves still go to LO and HI through Ps2SignExt32ToU64, while rd gets the products whole.
constexpr std::string_view kUnsignedWordProducts = join<kUnsignedWords, kWordProducts>;

// Ends in an operator because the template places it directly in front of the product, which
// becomes the right-hand operand.
constexpr std::string_view kAccumulateAdd0 = "Ps2HiLoToU64(ctx->hi, ctx->lo) + ";
// Belongs in the third name of a row, in front of r1; swapping it with the other prefix would add
// each product to the wrong pipeline's accumulator.
constexpr std::string_view kAccumulateAdd1 = "Ps2HiLoToU64(ctx->hi1, ctx->lo1) + ";

// One signed division n / d into q[i] and r[i], with the R5900's results for a zero divisor and INT32_MIN / -1.
constexpr std::string_view kSignedDivideStep =
    "if (d == 0) {{ q[i] = (n < 0) ? 1 : -1; r[i] = n; }} else if (d == -1 && n == INT32_MIN) {{ q[i] = INT32_MIN; "
    "r[i] = 0; }} else {{ q[i] = n / d; r[i] = n % d; }} }} \n   ";
// Index 2 * i picks words 0 and 2, and words 1 and 3 are ignored. The loop body is left open on
// purpose: kSignedDivideStep uses the n and d declared here and supplies the closing brace.
constexpr std::string_view kWordDivideLoop =
    "int32_t q[2]; int32_t r[2]; \n   for (int i = 0; i < 2; ++i) {{ int32_t n = s[2 * i]; int32_t d = t[2 * i]; ";
// Closes its own loop, unlike the signed version, and needs no overflow case since unsigned
// division has none. A zero divisor gives a quotient of 0xFFFFFFFF and leaves the dividend as
// remainder.
constexpr std::string_view kUnsignedWordDivideLoop =
    "uint32_t q[2]; uint32_t r[2]; \n   for (int i = 0; i < 2; ++i) {{ uint32_t n = s[2 * i]; uint32_t d = t[2 * i]; "
    "if (d == 0) {{ q[i] = 0xFFFFFFFFu; r[i] = n; }} else {{ q[i] = n / d; r[i] = n % d; }} }} \n   ";
// Quotients go to LO and remainders to HI, one pair for each pipeline. The unsigned form shares
// this fragment, so its words are passed through the same sign extension. Nothing is written to
// rd, which is why the rows using it list just "st".
constexpr std::string_view kStoreWordQuotients =
    "ctx->lo = Ps2SignExt32ToU64((uint32_t)q[0]); ctx->hi = Ps2SignExt32ToU64((uint32_t)r[0]); \n   ctx->lo1 = "
    "Ps2SignExt32ToU64((uint32_t)q[1]); ctx->hi1 = Ps2SignExt32ToU64((uint32_t)r[1]); }}";
// The order of the pieces matters, as each uses names the earlier ones declare: s and t, then q,
// r, n and d. C++ division truncates toward zero, so -7 / 2 stores -3 in LO and -1 in HI.
constexpr std::string_view kPdivw = join<kSignedWords, kWordDivideLoop, kSignedDivideStep, kStoreWordQuotients>;
// Has no separate divide step, because the unsigned loop already contains it.
constexpr std::string_view kPdivuw = join<kUnsignedWords, kUnsignedWordDivideLoop, kStoreWordQuotients>;

// PDIVBW divides the four words of rs by the signed halfword rt[15:0]; quotients to LO, remainders to HI.
constexpr std::string_view kByteDivideLoop =
    "int32_t q[4]; int32_t r[4]; int32_t d = (int16_t)t[0]; \n   for (int i = 0; i < 4; ++i) {{ int32_t n = s[i]; ";
// Two words are packed into each 64-bit half without sign extension. The uint32_t casts keep a
// negative low word from filling the upper one: q[0] = -1 and q[1] = 2 must give
// 0x00000002FFFFFFFF.
constexpr std::string_view kStoreFourQuotients =
    "ctx->lo = ((uint64_t)(uint32_t)q[1] << 32) | (uint32_t)q[0]; ctx->lo1 = ((uint64_t)(uint32_t)q[3] << 32) | "
    "(uint32_t)q[2]; \n   ctx->hi = ((uint64_t)(uint32_t)r[1] << 32) | (uint32_t)r[0]; ctx->hi1 = "
    "((uint64_t)(uint32_t)r[3] << 32) | (uint32_t)r[2]; }}";
// Reuses the signed step with one divisor for all four words. The divisor comes from the low
// halfword alone, so t[0] = 0x0001FFFF divides by -1, and the step's INT32_MIN case still matters.
constexpr std::string_view kPdivbw = join<kSignedWords, kByteDivideLoop, kSignedDivideStep, kStoreFourQuotients>;

// Halfword multiplies: eight 32-bit products or sums, each in its own word of LO and HI.
constexpr std::string_view kHalfwordsAndHiLo =
    "{{ alignas(16) int16_t s[8]; alignas(16) int16_t t[8]; _mm_store_si128((__m128i*)s, {VEC}); "
    "_mm_store_si128((__m128i*)t, {VEC}); \n   alignas(16) uint32_t lo[4]; alignas(16) uint32_t hi[4]; "
    "_mm_store_si128((__m128i*)lo, _mm_set_epi64x((int64_t)ctx->lo1, (int64_t)ctx->lo)); "
    "_mm_store_si128((__m128i*)hi, _mm_set_epi64x((int64_t)ctx->hi1, (int64_t)ctx->hi)); \n   ";
// Writes all eight words back, so any word the loop left alone keeps the value loaded from the
// context. From the lowest word up, rd receives lo[0], hi[0], lo[2] and hi[2].
constexpr std::string_view kStoreHalfwordResults =
    " \n   ctx->lo = ((uint64_t)lo[1] << 32) | lo[0]; ctx->lo1 = ((uint64_t)lo[3] << 32) | lo[2]; \n   ctx->hi = "
    "((uint64_t)hi[1] << 32) | hi[0]; ctx->hi1 = ((uint64_t)hi[3] << 32) | hi[2]; \n   {SET_VEC}"
    "_mm_set_epi32((int)hi[2], (int)lo[2], (int)hi[0], (int)lo[0])); }}";
// Products of halfwords 0, 1, 4, 5 go to the LO words and of 2, 3, 6, 7 to the HI words.
constexpr std::string_view kHalfwordProducts =
    "for (int k = 0; k < 4; ++k) {{ int j = (k / 2) * 4 + (k % 2); lo[k] = {}(uint32_t)(s[j] * t[j]); hi[k] = "
    "{}(uint32_t)(s[j + 2] * t[j + 2]); }}";
// Sums (or differences, odd minus even) of adjacent products go to LO.w0, HI.w0, LO.w2 and HI.w2.
constexpr std::string_view kHalfwordPairs =
    "for (int k = 0; k < 4; ++k) {{ uint32_t v = (uint32_t)(s[2 * k + 1] * t[2 * k + 1]) {} (uint32_t)(s[2 * k] * "
    "t[2 * k]); if (k % 2 == 0) lo[k] = v; else hi[k - 1] = v; }}";
// The two name fields are what precedes each product, such as "lo[k] + ". A product of two int16_t
// values always fits an int (at most 2^30), and the cast to uint32_t makes the accumulation wrap
// instead of overflowing.
constexpr std::string_view kHalfwordMultiply = join<kHalfwordsAndHiLo, kHalfwordProducts, kStoreHalfwordResults>;
// Its one name field is the operator between the two products. With s = 1, 2 and t = 3, 4 in the
// lowest pair, "+" gives 8 + 3 = 11 and "-" gives 8 - 3 = 5. The loop sets lo[0], hi[0], lo[2] and
// hi[2]; words 1 and 3 of LO and HI pass through unchanged.
constexpr std::string_view kHalfwordHorizontal = join<kHalfwordsAndHiLo, kHalfwordPairs, kStoreHalfwordResults>;

// Names are consumed in the order of the n codes, so a row's name list must match its template's
// fields. Rows 13 and 29 put their results in LO and HI and have no d code. Rows 8 and 9 build rd
// with the pipeline-1 half on top.
constexpr translate::Table<32> kMmi2 = translate::makeTable<32>({
    {0, {kSignedWordProducts, "stnnnnd", {kAccumulateAdd0, "int64_t", kAccumulateAdd1, "int64_t"}}},
    {2, packed2("PS2_PSLLVW")},
    {3, packed2("PS2_PSRLVW")},
    {4,
     {kSignedWordProducts, "stnnnnd",
      {"Ps2HiLoToU64(ctx->hi, ctx->lo) - ", "int64_t", "Ps2HiLoToU64(ctx->hi1, ctx->lo1) - ", "int64_t"}}},
    {8, {"{SET_VEC}_mm_set_epi64x((int64_t)ctx->hi1, (int64_t)ctx->hi));", "d"}},
    {9, {"{SET_VEC}_mm_set_epi64x((int64_t)ctx->lo1, (int64_t)ctx->lo));", "d"}},
    {10, packed2("PS2_PINTH")},
    {12, {kSignedWordProducts, "stnnnnd", {"", "int64_t", "", "int64_t"}}},
    {13, {kPdivw, "st"}},
    {14, packed2("PS2_PCPYLD")},
    {16, {kHalfwordMultiply, "stnnd", {"lo[k] + ", "hi[k] + "}}},
    {17, {kHalfwordHorizontal, "stnd", {"+"}}},
    {18, packed2("PS2_PAND")},
    {19, packed2("PS2_PXOR")},
    {20, {kHalfwordMultiply, "stnnd", {"lo[k] - ", "hi[k] - "}}},
    {21, {kHalfwordHorizontal, "stnd", {"-"}}},
    {26, packed1("PS2_PEXEH")},
    {27, packed1("PS2_PREVH")},
    {28, {kHalfwordMultiply, "stnnd", {"", ""}}},
    {29, {kPdivbw, "st"}},
    {30, packed1("PS2_PEXEW")},
    {31, packed1("PS2_PROT3W")},
});

// ---- MMI3 ----

constexpr translate::Table<32> kMmi3 = translate::makeTable<32>({
    {0, {kUnsignedWordProducts, "stnnnnd", {kAccumulateAdd0, "uint64_t", kAccumulateAdd1, "uint64_t"}}},
    {3, packed2("PS2_PSRAVW")},
    {8, {"{{ __m128i val = {VEC}; ctx->hi = (uint64_t)_mm_cvtsi128_si64(val); ctx->hi1 = "
         "(uint64_t)_mm_cvtsi128_si64(_mm_unpackhi_epi64(val, val)); }}",
         "s"}},
    {9, {"{{ __m128i val = {VEC}; ctx->lo = (uint64_t)_mm_cvtsi128_si64(val); ctx->lo1 = "
         "(uint64_t)_mm_cvtsi128_si64(_mm_unpackhi_epi64(val, val)); }}",
         "s"}},
    {10, packed2("PS2_PINTEH")},
    {12, {kUnsignedWordProducts, "stnnnnd", {"", "uint64_t", "", "uint64_t"}}},
    {13, {kPdivuw, "st"}},
    {14, {"{SET_VEC}_mm_unpackhi_epi64({VEC}, {VEC}));", "dst"}},
    {18, packed2("PS2_POR")},
    {19, packed2("PS2_PNOR")},
    {26, packed1("PS2_PEXCH")},
    {27, {"{{ __m128i src = {VEC}; uint16_t l = _mm_extract_epi16(src, 0); uint16_t h = "
          "_mm_extract_epi16(src, 4); \n   {SET_VEC}_mm_set_epi16(h,h,h,h, l,l,l,l)); }}",
          "td"}},
    {30, packed1("PS2_PEXCW")},
});

// Here sa selects the output format, 0 to 4; other values reach the "Unhandled" comment.
constexpr translate::Table<32> kPmfhl = translate::makeTable<32>({
    {0, {"{SET_VEC}PS2_PMFHL_LW(ctx->hi, ctx->lo));", "d"}},
    {1, {"{SET_VEC}PS2_PMFHL_UW(ctx->hi, ctx->lo));", "d"}},
    {2, {"{SET_VEC}PS2_PMFHL_SLW(ctx->hi, ctx->lo));", "d"}},
    {3, {"{SET_VEC}PS2_PMFHL_LH(ctx->hi, ctx->lo));", "d"}},
    {4, {"{SET_VEC}PS2_PMFHL_SH(ctx->hi, ctx->lo));", "d"}},
});

// Renders the row a group table holds for the instruction's sa, or the group's "Unhandled" comment.
template <std::size_t N>
std::string translateGroup(const translate::Table<N>& table, const Instruction& instruction,
                           fmt::format_string<uint32_t> unhandled, EmissionMode mode) {
    // The remainder keeps the index inside the table whatever sa holds; the group tables have 32
    // rows, enough for each value of a five-bit field.
    const Row& row = table[instruction.sa % N];
    // An unhandled instruction yields a comment in the generated code, not an error, so
    // translation goes on. It prints sa in hexadecimal: 11 appears as 0xB.
    return row.empty() ? comment(unhandled, instruction.sa) : render(row, instruction, mode);
}

}  // namespace

// Returns the generated C++ text for one instruction. Sub-groups are chosen by the function field
// and decoded again by sa; the rest are looked up in kMmi by function.
std::string CodeGenerator::translateMMIInstruction(const Instruction& instruction) const {
    // Six bits keep the value below 64, so it is a valid index into kMmi.
    const uint32_t function = instruction.function & 0x3Fu;
    // The group numbers do not follow the function order: 9 selects MMI2 and 40 selects MMI1.
    switch (function) {
        case 8: return translateMMI0Instruction(instruction);
        case 9: return translateMMI2Instruction(instruction);
        case 40: return translateMMI1Instruction(instruction);
        case 41: return translateMMI3Instruction(instruction);
        case 48: return translatePMFHLInstruction(instruction);
        case 49:
            // The LW format, sa 0, is the one rendered here. Its row is built in place and reads
            // rs alone, as the results go to LO and HI.
            return instruction.sa == 0
                       ? render({kPmthlLw, "s"}, instruction, emissionMode)
                       : comment("// Unhandled PMTHL instruction: function 0x{:X}", instruction.sa);
        default: break;
    }
    const Row& row = kMmi[function];
    // This test has to come before either render call, since an empty row has no template to fill
    // and no write to remove.
    if (row.empty()) {
        return comment("// Unhandled MMI instruction: function 0x{:X}", instruction.function);
    }
    // With rd 0 these instructions still have to update HI and LO, so the row cannot be skipped as
    // a whole; just the register write goes. Other rows with rd 0 are rendered as they stand,
    // naming register 0.
    if (instruction.rd == 0 && writesDestinationUnlessZero(function)) {
        // For function 24 this cuts " {SET_S32}(int32_t)result);" and keeps the closing brace. The
        // d code is dropped with it, so the remaining operands still match the remaining fields.
        return translate::renderWithoutDestinationWrite(row, instruction, emissionMode);
    }
    return render(row, instruction, emissionMode);
}

// For the groups sa is an opcode extension and not a shift amount, which is why the message
// reports sa as the function.
std::string CodeGenerator::translateMMI0Instruction(const Instruction& instruction) const {
    return translateGroup(kMmi0, instruction, "// Unhandled MMI0 instruction: function 0x{:X}", emissionMode);
}

std::string CodeGenerator::translateMMI1Instruction(const Instruction& instruction) const {
    return translateGroup(kMmi1, instruction, "// Unhandled MMI1 instruction: function 0x{:X}", emissionMode);
}

// Several rows of this group change LO and HI as well as rd, and an rd of 0 gets no special
// treatment on this path.
std::string CodeGenerator::translateMMI2Instruction(const Instruction& instruction) const {
    return translateGroup(kMmi2, instruction, "// Unhandled MMI2 instruction: function 0x{:X}", emissionMode);
}

// The unsigned word multiplies and divide live here, built on the fragments shared with MMI2.
std::string CodeGenerator::translateMMI3Instruction(const Instruction& instruction) const {
    return translateGroup(kMmi3, instruction, "// Unhandled MMI3 instruction: function 0x{:X}", emissionMode);
}

// Goes through the same lookup as the groups, with the format number in place of a function
// number.
std::string CodeGenerator::translatePMFHLInstruction(const Instruction& instruction) const {
    return translateGroup(kPmfhl, instruction, "// Unhandled PMFHL instruction: function 0x{:X}", emissionMode);
}

}  // namespace eegen
