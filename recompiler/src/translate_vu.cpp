// Translation of COP2: moves between the EE and VU0, and VU0 macro-mode operations.
#include <fmt/format.h>

#include "eegen/code_generator.h"
#include "translate_support.h"

namespace eegen {

namespace {

using translate::comment;
using translate::join;
using translate::render;
using translate::Row;

// ---- Shared pieces: the masked write of res into a destination, and VU0 data memory addressing ----

constexpr std::string_view kMaskIntoVf =
    " __m128i mask = _mm_set_epi32({}, {}, {}, {}); ctx->vu0_vf[{}] = _mm_blendv_ps(ctx->vu0_vf[{}], res, "
    "_mm_castsi128_ps(mask));";
// Takes the same operands as kMaskIntoVf, the lane mask and then the destination twice ("maa"),
// but blends through PS2_VBLEND. The two pieces can therefore be swapped in a joined shape without
// touching its operand codes.
constexpr std::string_view kMaskIntoVfWithMacro =
    " __m128i mask = _mm_set_epi32({}, {}, {}, {}); ctx->vu0_vf[{}] = PS2_VBLEND(ctx->vu0_vf[{}], res, "
    "_mm_castsi128_ps(mask));";
// Ends with the closing brace of the block, unlike kMaskIntoVf, so shapes that use it are joined
// without kClose. Its single operand code is m, which fills all four fields.
constexpr std::string_view kMaskIntoAcc =
    " __m128i mask = _mm_set_epi32({}, {}, {}, {}); ctx->vu0_acc = _mm_blendv_ps(ctx->vu0_acc, res, "
    "_mm_castsi128_ps(mask)); }}";
// The braces are doubled because the text passes through fmt, which prints each pair as one brace.
// Row's compile-time check skips doubled braces the same way.
constexpr std::string_view kClose = " }}";
constexpr std::string_view kOpen = "{{ ";

// Declares the addr that kLoadQuad and kMaskedStoreQuad read, so it has to come before them in a
// joined shape. The low 8 bits of the integer register pick one of 256 slots of 16 bytes: a
// register holding 0x101 gives slot 1, address 0x11004010.
constexpr std::string_view kVuAddress = "uint32_t addr = 0x11004000u + (((uint32_t)(ctx->vi[{}] & 0xFF)) << 4);";
constexpr std::string_view kLoadQuad = " __m128 res = _mm_castsi128_ps(READ128(addr));";
// A masked store is a read, a blend and a write of the whole quadword, so components outside the
// mask are written back with their old value. The source register comes before the mask here
// ("dm"), whereas a load names the mask first and then its destination.
constexpr std::string_view kMaskedStoreQuad =
    " __m128i old_val = READ128(addr); __m128 res = _mm_blendv_ps(_mm_castsi128_ps(old_val), ctx->vu0_vf[{}], "
    "_mm_castsi128_ps(_mm_set_epi32({}, {}, {}, {}))); WRITE128(addr, _mm_castps_si128(res));";
// Closes the block itself, so a shape ending with it takes no kClose. It stands last because addr
// must be computed from the register before the step.
constexpr std::string_view kPostIncrement = " ctx->vi[{}] = (ctx->vi[{}] + 1) & 0x3FF; }}";
// Opens the block itself, so it replaces kOpen. It must precede kVuAddress, which then computes
// addr from the register after the step.
constexpr std::string_view kPreDecrement = "{{ ctx->vi[{}] = (ctx->vi[{}] - 1) & 0x3FF; ";
// The halves of VLQI and VLQD that remain when one of their registers is constant: the step of is when ft is vf0,
// the load through vi0 (always slot 0) when is is vi0.
constexpr std::string_view kStepOnlyIncrement = "ctx->vi[{}] = (ctx->vi[{}] + 1) & 0x3FF;";
constexpr std::string_view kStepOnlyDecrement = "ctx->vi[{}] = (ctx->vi[{}] - 1) & 0x3FF;";

// ---- Register-destination families ----

constexpr std::string_view kBroadcastResult =
    "{{ __m128 res = {}(ctx->vu0_vf[{}], _mm_shuffle_ps(ctx->vu0_vf[{}], ctx->vu0_vf[{}], {}));";
// The macro name is filled in after the multiply operands, because it spells the second operation.
// The codes for this piece are therefore "dttcn", while kBroadcastResult takes "ndttc". The
// accumulator is the first argument, so a subtracting macro gives ACC minus the product.
constexpr std::string_view kBroadcastMultiplyAccumulate =
    "{{ __m128 mul_res = PS2_VMUL(ctx->vu0_vf[{}], _mm_shuffle_ps(ctx->vu0_vf[{}], ctx->vu0_vf[{}], {})); __m128 res "
    "= {}(ctx->vu0_acc, mul_res);";
// Has two name fields: the macro first, then the C++ expression that is spread over all four
// lanes. The block stays open for a mask piece.
constexpr std::string_view kScalarResult = "{{ __m128 res = {}(ctx->vu0_vf[{}], _mm_set1_ps({}));";
constexpr std::string_view kScalarMultiplyAccumulate =
    "{{ __m128 mul_res = PS2_VMUL(ctx->vu0_vf[{}], _mm_set1_ps({})); __m128 res = {}(ctx->vu0_acc, mul_res);";
constexpr std::string_view kVectorResult = "{{ __m128 res = {}(ctx->vu0_vf[{}], ctx->vu0_vf[{}]);";
constexpr std::string_view kVectorMultiplyAccumulate =
    "{{ __m128 mul_res = PS2_VMUL(ctx->vu0_vf[{}], ctx->vu0_vf[{}]); __m128 res = {}(ctx->vu0_acc, mul_res);";
// The shuffles rotate the operands for a cross product: 0xC9 orders fs as (y, z, x, w) and 0xD2
// orders ft as (z, x, y, w). So mul_res holds (fs.y*ft.z, fs.z*ft.x, fs.x*ft.y, fs.w*ft.w), and a
// complete cross product takes a second step with the registers exchanged.
constexpr std::string_view kOuterProduct =
    "{{ __m128 fs_v = ctx->vu0_vf[{}]; __m128 ft_v = ctx->vu0_vf[{}]; __m128 mul_res = "
    "PS2_VMUL(_mm_shuffle_ps(fs_v, fs_v, 0xC9), _mm_shuffle_ps(ft_v, ft_v, 0xD2));";

// The operand codes of a joined shape are the codes of its pieces in the same order: "ndttc" for
// the result, "m" and "aa" for the masked write, nothing for the brace, which gives "ndttcmaa".
// Reordering pieces means reordering the codes in the rows that use the shape.
constexpr std::string_view kBroadcastToVf = join<kBroadcastResult, kMaskIntoVf, kClose>;
constexpr std::string_view kBroadcastMacToVf = join<kBroadcastMultiplyAccumulate, kMaskIntoVf, kClose>;
constexpr std::string_view kScalarToVf = join<kScalarResult, kMaskIntoVf, kClose>;
constexpr std::string_view kScalarMacToVf = join<kScalarMultiplyAccumulate, kMaskIntoVf, kClose>;
constexpr std::string_view kVectorToVf = join<kVectorResult, kMaskIntoVf, kClose>;
// Used by the plain add, subtract and multiply forms; the maximum and minimum forms use
// kVectorToVf, with the same operand codes.
constexpr std::string_view kVectorToVfWithMacro = join<kVectorResult, kMaskIntoVfWithMacro, kClose>;
constexpr std::string_view kVectorMacToVf = join<kVectorMultiplyAccumulate, kMaskIntoVf, kClose>;
// Has no fields, so it adds no operand code between the product's "dt" and the masked write's
// "maa". The product is the second argument: the result is ACC minus mul_res.
constexpr std::string_view kOuterSubtract = " __m128 res = PS2_VSUB(ctx->vu0_acc, mul_res);";
constexpr std::string_view kOuterProductSubtractToVf = join<kOuterProduct, kOuterSubtract, kMaskIntoVf, kClose>;

constexpr std::string_view kQ = "ctx->vu0_q";
constexpr std::string_view kI = "ctx->vu0_i";

// fs is rd, ft is rt, fd is sa.
consteval Row broadcastToVf(std::string_view op) { return {kBroadcastToVf, "ndttcmaa", {op}}; }
// The name is consumed fifth, after the multiply operands, to match the position of the macro
// field in kBroadcastMultiplyAccumulate.
consteval Row broadcastMacToVf(std::string_view op) { return {kBroadcastMacToVf, "dttcnmaa", {op}}; }
// Names are consumed in the order of the n codes: op fills the first field, scalar the third.
consteval Row scalarToVf(std::string_view op, std::string_view scalar) { return {kScalarToVf, "ndnmaa", {op, scalar}}; }
// The scalar is spelled before the accumulate macro here, so both the parameters and the names
// array are in the reverse order of scalarToVf. Row's check cannot notice a swap, since both
// fields have code n; the emitted text would then hold _mm_set1_ps(PS2_VADD).
consteval Row scalarMacToVf(std::string_view scalar, std::string_view op) {
    return {kScalarMacToVf, "dnnmaa", {scalar, op}};
}

// ---- Accumulator-destination families ----

constexpr std::string_view kIntoAcc = " ctx->vu0_acc = res; }}";
// Writes all four lanes. Its users pass the rendered text through accDestMask, which puts in a
// blend when the instruction names fewer components.
constexpr std::string_view kBroadcastToAcc = join<kBroadcastResult, kIntoAcc>;
// Carries the blend in the template, so the mask is written out even when all four components are
// selected, and the text needs no pass through accDestMask.
constexpr std::string_view kBroadcastToAccMasked = join<kBroadcastResult, kMaskIntoAcc>;
constexpr std::string_view kBroadcastMacToAccMasked = join<kBroadcastMultiplyAccumulate, kMaskIntoAcc>;
// The spelling "ctx->vu0_acc = " is what accDestMask searches for. If it changes here and not
// there, the search fails and the statement is returned without its destination mask.
constexpr std::string_view kVectorToAcc = "ctx->vu0_acc = {}(ctx->vu0_vf[{}], ctx->vu0_vf[{}]);";
// The accumulator also appears as an argument, but without the following " = ", so accDestMask
// still finds the assignment.
constexpr std::string_view kVectorMacToAcc =
    "{{ __m128 mul_res = PS2_VMUL(ctx->vu0_vf[{}], ctx->vu0_vf[{}]); ctx->vu0_acc = {}(ctx->vu0_acc, mul_res); }}";
constexpr std::string_view kScalarToAcc = "ctx->vu0_acc = {}(ctx->vu0_vf[{}], _mm_set1_ps({}));";
constexpr std::string_view kScalarMacToAcc =
    "{{ __m128 mul_res = PS2_VMUL(ctx->vu0_vf[{}], _mm_set1_ps({})); ctx->vu0_acc = {}(ctx->vu0_acc, mul_res); }}";
// The mask is fixed: _mm_set_epi32 lists the highest lane first, so (0, -1, -1, -1) keeps w of the
// accumulator and replaces x, y and z. The instruction's own mask is not consulted, and the row
// needs just "dt".
constexpr std::string_view kOuterProductToAcc =
    "{{ __m128 fs_v = ctx->vu0_vf[{}]; __m128 ft_v = ctx->vu0_vf[{}]; __m128 res = PS2_VMUL(_mm_shuffle_ps(fs_v, "
    "fs_v, 0xC9), _mm_shuffle_ps(ft_v, ft_v, 0xD2)); __m128i mask = _mm_set_epi32(0, -1, -1, -1); ctx->vu0_acc = "
    "_mm_blendv_ps(ctx->vu0_acc, res, _mm_castsi128_ps(mask)); }}";

consteval Row scalarToAcc(std::string_view op, std::string_view scalar) { return {kScalarToAcc, "ndn", {op, scalar}}; }
// As in scalarMacToVf, the scalar is the first name and the macro the second, because the template
// multiplies before it accumulates.
consteval Row scalarMacToAcc(std::string_view scalar, std::string_view op) {
    return {kScalarMacToAcc, "dnn", {scalar, op}};
}

// ---- Conversions, integer registers, memory, Q and R ----

constexpr std::string_view kIntToFloat =
    "{{ __m128i src = _mm_castps_si128(ctx->vu0_vf[{}]); __m128 res = _mm_cvtepi32_ps(src); res = _mm_mul_ps(res, "
    "_mm_set1_ps({}));";
// The second field is the scale, given as text by the caller through operand code x. The
// conversion itself is left to ps2VuFtoi, whereas kIntToFloat converts first and then multiplies
// by its scale in the emitted code.
constexpr std::string_view kFloatToInt = "{{ __m128 src = ctx->vu0_vf[{}]; __m128 res = ps2VuFtoi(src, {});";
constexpr std::string_view kIntToFloatToVf = join<kIntToFloat, kMaskIntoVf, kClose>;
constexpr std::string_view kFloatToIntToVf = join<kFloatToInt, kMaskIntoVf, kClose>;

// Operand codes by piece: d for the address register, m and tt for the masked load, dd for the
// step, together "dmttdd". The load finishes before the register changes.
constexpr std::string_view kLoadQuadIncrement = join<kOpen, kVuAddress, kLoadQuad, kMaskIntoVf, kPostIncrement>;
constexpr std::string_view kStoreQuadIncrement = join<kOpen, kVuAddress, kMaskedStoreQuad, kPostIncrement>;
// kPreDecrement supplies the opening brace, so kOpen is absent; the step's two register fields
// come first and the codes are "dddmtt".
constexpr std::string_view kLoadQuadDecrement = join<kPreDecrement, kVuAddress, kLoadQuad, kMaskIntoVf, kClose>;
// The same load with no change to the address register. VLQI and VLQD share it when is is vi0.
constexpr std::string_view kLoadQuadNoStep = join<kOpen, kVuAddress, kLoadQuad, kMaskIntoVf, kClose>;
constexpr std::string_view kStoreQuadDecrement = join<kPreDecrement, kVuAddress, kMaskedStoreQuad, kClose>;
constexpr std::string_view kStoreQuadNoStep = join<kOpen, kVuAddress, kMaskedStoreQuad, kClose>;

// _MM_SHUFFLE(0,0,0,n) brings component n into the lowest lane, which is the one _mm_cvtss_f32
// returns: with selector 2 the emitted code reads z. Each operand names its register twice and
// then its selector, and the helper's name comes last, hence "ddSttTn".
constexpr std::string_view kQFromFields =
    "{{ float fs = _mm_cvtss_f32(_mm_shuffle_ps(ctx->vu0_vf[{}], ctx->vu0_vf[{}], _MM_SHUFFLE(0,0,0,{}))); float ft = "
    "_mm_cvtss_f32(_mm_shuffle_ps(ctx->vu0_vf[{}], ctx->vu0_vf[{}], _MM_SHUFFLE(0,0,0,{}))); ctx->vu0_q = {}(fs, ft); "
    "}}";

// The third field takes the C++ operator itself as a name. With rd 1, rt 2, sa 3 and "+", the row
// prints "ctx->vi[3] = ctx->vi[1] + ctx->vi[2];".
constexpr std::string_view kIntegerOperation = "ctx->vi[{}] = ctx->vi[{}] {} ctx->vi[{}];";
consteval Row integerOperation(std::string_view op) { return {kIntegerOperation, "adnt", {op}}; }

// Without a field of its own, so kRGet starts directly with the mask code: "mtt".
constexpr std::string_view kFromR = "{{ __m128 res = ctx->vu0_r;";
constexpr std::string_view kRGet = join<kFromR, kMaskIntoVf, kClose>;

// Moves bits, not a number: the 16-bit value is sign-extended to 32 bits and copied into a float
// with memcpy. A register holding 0xFFFF puts the pattern 0xFFFFFFFF in each lane of res, where a
// numeric conversion would give -1.0f.
constexpr std::string_view kMoveIntegerToFloat =
    "{{ uint32_t tmp = (uint32_t)(int32_t)(int16_t)ctx->vi[{}]; float val; std::memcpy(&val, &tmp, sizeof(val)); "
    "__m128 res = _mm_set1_ps(val);";
// _MM_SHUFFLE lists the source of the highest lane first, so x takes y, y takes z, z takes w and w
// takes x: (1, 2, 3, 4) becomes (2, 3, 4, 1).
constexpr std::string_view kRotate = "{{ __m128 res = _mm_shuffle_ps(ctx->vu0_vf[{}], ctx->vu0_vf[{}], _MM_SHUFFLE(0,3,2,1));";
// Clears the sign bit of each lane and leaves the other 31 bits as they are, so negative zero
// becomes zero and no arithmetic is done on the value.
constexpr std::string_view kAbsolute =
    "{{ __m128 res = _mm_and_ps(ctx->vu0_vf[{}], _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));";

// ---- Dispatch tables ----

using VuTranslator = std::string (CodeGenerator::*)(const Instruction&) const;

// The register an operation writes when that write is its only effect: fd or id (sa), ft or it (rt).
enum class Destination : uint8_t { Other, VfSa, VfRt, ViSa, ViRt };

// An operation is rendered by its translator member or, when it has none, straight from its row.
struct VuEntry {
    // Used when member is null; if both are set, renderEntry calls the member and this row is
    // ignored.
    Row row;
    VuTranslator member = nullptr;
    // Set this when the register write is the whole effect of the operation. An operation that
    // also steps an address register or starts a micro program must stay Other, or the extra
    // effect would vanish from the output when the register number is 0.
    Destination destination = Destination::Other;

    // Looks at the row and the member but not at the destination. The fixed-point conversions rely
    // on this distinction: their entries carry a destination and still count as empty.
    constexpr bool empty() const { return row.empty() && member == nullptr; }
};

// The index is the operation code itself. Value initialization leaves a null member and an empty
// row in the codes that are not filled in, and those are reported as unhandled.
template <std::size_t N>
using VuTable = std::array<VuEntry, N>;

// Gives one member to count consecutive codes starting at first: (4, 4) covers 4 to 7. The tables
// are built in constant expressions, so a key past the end of the array stops the build.
template <std::size_t N>
constexpr void setRange(VuTable<N>& table, unsigned first, unsigned count, VuTranslator member) {
    for (unsigned key = first; key < first + count; ++key) {
        table[key].member = member;
    }
}

// Leaves row and member untouched, so it may run before or after the entries are filled, and may
// mark codes that have neither.
template <std::size_t N>
constexpr void setDestination(VuTable<N>& table, std::initializer_list<unsigned> keys, Destination destination) {
    for (unsigned key : keys) {
        table[key].destination = destination;
    }
}

// Holds 60 entries because function codes 0x3C to 0x3F select the second table. Codes 51, 54, 55,
// 58 and 59 stay empty and produce the unhandled comment.
constexpr VuTable<60> kSpecial1 = [] {
    VuTable<60> t{};
    // Broadcast operations take four codes each, and the low two bits name the component. One
    // member serves all four because operand code c reads those bits: function 5 reaches the VSUB
    // member and broadcasts component 1, which is y.
    setRange(t, 0, 4, &CodeGenerator::translateVU_VADD_Field);
    setRange(t, 4, 4, &CodeGenerator::translateVU_VSUB_Field);
    setRange(t, 8, 4, &CodeGenerator::translateVU_VMADD_Field);
    setRange(t, 12, 4, &CodeGenerator::translateVU_VMSUB_Field);
    setRange(t, 16, 4, &CodeGenerator::translateVU_VMAX_Field);
    setRange(t, 20, 4, &CodeGenerator::translateVU_VMINI_Field);
    setRange(t, 24, 4, &CodeGenerator::translateVU_VMUL_Field);
    t[28].member = &CodeGenerator::translateVU_VMULq;
    t[29].member = &CodeGenerator::translateVU_VMAXi;
    t[30].member = &CodeGenerator::translateVU_VMULi;
    t[31].member = &CodeGenerator::translateVU_VMINIi;
    t[32].member = &CodeGenerator::translateVU_VADDq;
    t[33].member = &CodeGenerator::translateVU_VMADDq;
    t[34].member = &CodeGenerator::translateVU_VADDi;
    t[35].member = &CodeGenerator::translateVU_VMADDi;
    t[36].member = &CodeGenerator::translateVU_VSUBq;
    t[37].member = &CodeGenerator::translateVU_VMSUBq;
    t[38].member = &CodeGenerator::translateVU_VSUBi;
    t[39].member = &CodeGenerator::translateVU_VMSUBi;
    t[40].member = &CodeGenerator::translateVU_VADD;
    t[41].member = &CodeGenerator::translateVU_VMADD;
    t[42].member = &CodeGenerator::translateVU_VMUL;
    t[43].member = &CodeGenerator::translateVU_VMAX;
    t[44].member = &CodeGenerator::translateVU_VSUB;
    t[45].member = &CodeGenerator::translateVU_VMSUB;
    t[46].member = &CodeGenerator::translateVU_VOPMSUB;
    t[47].member = &CodeGenerator::translateVU_VMINI;
    t[48].row = integerOperation("+");
    t[49].row = integerOperation("-");
    t[50].member = &CodeGenerator::translateVU_VIADDI;
    t[52].row = integerOperation("&");
    t[53].row = integerOperation("|");
    t[56].member = &CodeGenerator::translateVU_VCALLMS;
    // The start index is read from vu0_cmsar0 when the emitted code runs, whereas VCALLMS prints
    // it as a constant. It is cut to 9 bits and multiplied by 8 for the byte address: 0x10 gives
    // 0x80.
    t[57].row = {"{{     uint16_t instr_index = (uint16_t)(ctx->vu0_cmsar0 & 0x1FF);     uint32_t target_byte_addr = "
                 "(uint32_t)instr_index << 3;     ctx->vu0_tpc = instr_index;     "
                 "runtime->vu0StartMicroProgram(rdram, ctx, target_byte_addr); }}",
                 ""};
    // Codes 0 to 47 all write vf[sa] and nothing else. The bound must stay at 48, because the
    // integer operations begin there and a zero register number means vi0 for them.
    for (unsigned key = 0; key < 48; ++key) {
        t[key].destination = Destination::VfSa;
    }
    // Codes 56 and 57 are left as Other: they start micro programs, which must happen whatever the
    // register fields hold.
    setDestination(t, {48, 49, 52, 53}, Destination::ViSa);
    setDestination(t, {50}, Destination::ViRt);
    return t;
}();

// special2Index yields at most 31 * 4 + 3 = 127, so with 128 entries each index it produces is in
// range. Codes 16 to 23 have no row or member here, since their translators take a shift as an
// extra argument and do not fit VuTranslator.
constexpr VuTable<128> kSpecial2 = [] {
    VuTable<128> t{};
    setRange(t, 0, 4, &CodeGenerator::translateVU_VADDA_Field);
    setRange(t, 4, 4, &CodeGenerator::translateVU_VSUBA_Field);
    setRange(t, 8, 4, &CodeGenerator::translateVU_VMADDA_Field);
    setRange(t, 12, 4, &CodeGenerator::translateVU_VMSUBA_Field);
    setRange(t, 24, 4, &CodeGenerator::translateVU_VMULA_Field);
    t[28].member = &CodeGenerator::translateVU_VMULAq;
    t[29].row = {join<kAbsolute, kMaskIntoVf, kClose>, "dmtt"};
    t[30].member = &CodeGenerator::translateVU_VMULAi;
    // Each clip result is 6 bits wide and is pushed in from the right, and the 24-bit mask keeps
    // the latest four. With old flags 0x1 and a new result of 0x2 the register becomes 0x42.
    t[31].row = {"{{ __m128 fs = ctx->vu0_vf[{}]; __m128 ft = _mm_shuffle_ps(ctx->vu0_vf[{}], ctx->vu0_vf[{}], {}); "
                 "uint32_t flags = ps2Vu0Clip(fs, ft); /* ZEL_EE_FPCLAMP: PCSX2 _vuCLIP */ ctx->vu0_clip_flags = "
                 "((ctx->vu0_clip_flags << 6) | (flags & 0x3F)) & 0xFFFFFF; }}",
                 "dttc"};
    t[32].member = &CodeGenerator::translateVU_VADDAq;
    t[33].member = &CodeGenerator::translateVU_VMADDAq;
    t[34].member = &CodeGenerator::translateVU_VADDAi;
    t[35].member = &CodeGenerator::translateVU_VMADDAi;
    t[36].member = &CodeGenerator::translateVU_VSUBAq;
    t[37].member = &CodeGenerator::translateVU_VMSUBAq;
    t[38].member = &CodeGenerator::translateVU_VSUBAi;
    t[39].member = &CodeGenerator::translateVU_VMSUBAi;
    t[40].member = &CodeGenerator::translateVU_VADDA;
    t[41].member = &CodeGenerator::translateVU_VMADDA;
    t[42].member = &CodeGenerator::translateVU_VMULA;
    t[44].member = &CodeGenerator::translateVU_VSUBA;
    t[45].member = &CodeGenerator::translateVU_VMSUBA;
    // The fixed mask is already part of this text, so it is rendered as a plain row and does not
    // go through accDestMask.
    t[46].row = {kOuterProductToAcc, "dt"};
    // A row holding just a comment is not empty, so the instruction counts as translated; its text
    // does not begin with "// Unhandled".
    t[47].row = {"// NOP operation, no action needed for VU0", ""};
    // The mask fields come first here, then the destination twice and the source last, hence
    // "mttd".
    t[48].row = {"{{ __m128i mask = _mm_set_epi32({}, {}, {}, {}); ctx->vu0_vf[{}] = _mm_blendv_ps(ctx->vu0_vf[{}], "
                 "ctx->vu0_vf[{}], _mm_castsi128_ps(mask)); }}",
                 "mttd"};
    t[49].row = {join<kRotate, kMaskIntoVf, kClose>, "ddmtt"};
    t[52].member = &CodeGenerator::translateVU_VLQI;
    t[53].member = &CodeGenerator::translateVU_VSQI;
    t[54].member = &CodeGenerator::translateVU_VLQD;
    t[55].member = &CodeGenerator::translateVU_VSQD;
    t[56].member = &CodeGenerator::translateVU_VDIV;
    // Reads ft alone, so it cannot share kQFromFields, which extracts a component of both fs and
    // ft.
    t[57].row = {"{{ float ft = _mm_cvtss_f32(_mm_shuffle_ps(ctx->vu0_vf[{}], ctx->vu0_vf[{}], _MM_SHUFFLE(0,0,0,{}))); "
                 "ctx->vu0_q = ps2Vu0Sqrt(ft); }}",
                 "ttT"};
    t[58].member = &CodeGenerator::translateVU_VRSQRT;
    // The divide and square root statements store vu0_q as they run, so there is nothing left to
    // wait for.
    t[59].row = {"// VWAITQ (Q already resolved in this runtime)", ""};
    t[60].member = &CodeGenerator::translateVU_VMTIR;
    t[61].member = &CodeGenerator::translateVU_VMFIR;
    t[62].member = &CodeGenerator::translateVU_VILWR;
    t[63].member = &CodeGenerator::translateVU_VISWR;
    t[64].row = {"{{\n    uint32_t r_vals[4];\n    _mm_storeu_si128((__m128i*)r_vals, _mm_castps_si128(ctx->vu0_r));\n\n "
                 "   // Simple LFSR-based random number generation (PS2-like behavior)\n    uint32_t feedback = "
                 "r_vals[0] ^ (r_vals[0] << 13) ^ (r_vals[1] >> 19) ^ (r_vals[2] << 7);\n    r_vals[0] = "
                 "r_vals[1];\n    r_vals[1] = r_vals[2];\n    r_vals[2] = r_vals[3];\n    r_vals[3] = feedback;\n\n  "
                 "  ctx->vu0_r = _mm_castsi128_ps(_mm_loadu_si128((__m128i*)r_vals));\n}}",
                 ""};
    t[65].member = &CodeGenerator::translateVU_VRGET;
    t[66].row = {"{{\n    float src = _mm_cvtss_f32(_mm_shuffle_ps(ctx->vu0_vf[{}], ctx->vu0_vf[{}], "
                 "_MM_SHUFFLE(0,0,0,{})));\n    uint32_t seed; std::memcpy(&seed, &src, sizeof(seed));\n\n    // PS2 "
                 "uses a specific LFSR initialization pattern\n    if (seed == 0) seed = 1;\n\n    uint32_t r0 = "
                 "seed;\n    uint32_t r1 = seed * 0x41C64E6D + 0x3039;\n    uint32_t r2 = r1 * 0x41C64E6D + 0x3039;\n "
                 "   uint32_t r3 = r2 * 0x41C64E6D + 0x3039;\n\n    ctx->vu0_r = _mm_castsi128_ps(_mm_set_epi32(r3, r2, "
                 "r1, r0));\n}}",
                 "ddS"};
    t[67].row = {"{{\n    float src = _mm_cvtss_f32(_mm_shuffle_ps(ctx->vu0_vf[{}], ctx->vu0_vf[{}], "
                 "_MM_SHUFFLE(0,0,0,{})));\n    uint32_t src_bits; std::memcpy(&src_bits, &src, "
                 "sizeof(src_bits));\n    __m128i r_current = _mm_castps_si128(ctx->vu0_r);\n    __m128i fs_data = "
                 "_mm_set1_epi32((int)src_bits);\n\n    // XOR the current random value with the data from the VU "
                 "vector register\n    __m128i xored = _mm_xor_si128(r_current, fs_data);\n\n    // Apply a simple "
                 "mixing function similar to PS2's LFSR\n    __m128i mixed = _mm_xor_si128(xored, "
                 "_mm_slli_epi32(xored, 7));\n    mixed = _mm_xor_si128(mixed, _mm_srli_epi32(mixed, 9));\n\n    "
                 "ctx->vu0_r = _mm_castsi128_ps(mixed);\n}}",
                 "ddS"};
    // Includes 16 to 23, although those entries are otherwise empty, because
    // translateVUInstruction reads the destination before it dispatches them. The loads 52 and 54
    // are absent: with ft equal to vf0 they still step their address register.
    setDestination(t, {16, 17, 18, 19, 20, 21, 22, 23, 29, 48, 49, 61, 65}, Destination::VfRt);
    setDestination(t, {60, 62}, Destination::ViRt);
    return t;
}();

// Special-2 codes 16 to 23: VITOF and VFTOI with these fixed-point shifts.
constexpr std::array<int, 4> kFixedPointShifts = {0, 4, 12, 15};
// These two bases turn a code into an index of kFixedPointShifts: 18 - 16 = 2 selects a shift of
// 12 for VITOF, and 21 - 20 = 1 a shift of 4 for VFTOI.
constexpr uint32_t kFirstIntToFloat = 16;
constexpr uint32_t kFirstFloatToInt = 20;

// CFC2 moves the 32-bit register value sign-extended into the GPR, as the R5900's coprocessor moves do.
constexpr translate::Table<32> kCfc2 = [] {
    translate::Table<32> t{};
    for (unsigned reg = 0; reg < 16; ++reg) {
        // The same row serves all sixteen keys: the table is indexed by rd, and operand code d
        // prints that same rd as the integer register number.
        t[reg] = {"{SET_S32}ctx->vi[{}]);", "td"};
    }
    t[16] = {"{SET_S32}ctx->vu0_status);", "t"};
    t[17] = {"{SET_S32}ctx->vu0_mac_flags);", "t"};
    t[18] = {"{SET_S32}ctx->vu0_clip_flags);", "t"};
    // A reserved register still writes its destination, with zero, so the general register does
    // not keep a stale value.
    t[19] = {"{SET_U32}0); // CFC2: reserved CCR 19", "t"};
    // Just the lowest of the four words of R is returned; kCtc2 replaces the same word when it
    // writes.
    t[20] = {"{{ uint32_t r_vals[4]; _mm_storeu_si128((__m128i*)r_vals, _mm_castps_si128(ctx->vu0_r)); "
             "{SET_S32}r_vals[0]); }}",
             "t"};
    t[21] = {"{{ uint32_t bits; std::memcpy(&bits, &ctx->vu0_i, sizeof(bits)); {SET_S32}bits); }}", "t"};
    t[22] = {"{{ uint32_t bits; std::memcpy(&bits, &ctx->vu0_q, sizeof(bits)); {SET_S32}bits); }}", "t"};
    for (unsigned reg : {23u, 24u, 25u}) {
        t[reg] = {"{SET_U32}0); // CFC2: reserved CCR {}", "td"};
    }
    t[26] = {"{SET_S32}ctx->vu0_tpc);", "t"};
    t[27] = {"{SET_S32}ctx->vu0_cmsar0);", "t"};
    t[28] = {"{SET_S32}ctx->vu0_fbrst);", "t"};
    t[29] = {"{SET_S32}ctx->vu0_vpu_stat);", "t"};
    t[30] = {"{SET_U32}0); // CFC2: reserved CCR 30", "t"};
    t[31] = {"{SET_S32}ctx->vu0_cmsar1);", "t"};
    return t;
}();

constexpr translate::Table<32> kCtc2 = [] {
    translate::Table<32> t{};
    t[0] = {"// CTC2: write to vi0 (CCR 0) ignored, hardwired zero", ""};
    // Starts at 1 because key 0 has its own row above: vi0 is constant and a write to it leaves
    // only a comment.
    for (unsigned reg = 1; reg < 16; ++reg) {
        // Keeps the low 16 bits of the general register: 0x12345 is stored as 0x2345.
        t[reg] = {"ctx->vi[{}] = (uint16_t)({U32} & 0xFFFF);", "dt"};
    }
    t[16] = {"ctx->vu0_status = {U32} & 0xFFFF;", "t"};
    t[17] = {"ctx->vu0_mac_flags = {U32};", "t"};
    t[18] = {"ctx->vu0_clip_flags = {U32};", "t"};
    t[19] = {"// CTC2: reserved CCR 19 ignored ({U32})", "t"};
    // Loads all of R, replaces its lowest word and stores it back, so the other three words
    // survive the write.
    t[20] = {"{{ uint32_t r_vals[4]; _mm_storeu_si128((__m128i*)r_vals, _mm_castps_si128(ctx->vu0_r)); r_vals[0] = "
             "{U32}; ctx->vu0_r = _mm_castsi128_ps(_mm_loadu_si128((__m128i*)r_vals)); }}",
             "t"};
    // The reverse of the CFC2 row: the 32 bits are copied into the float unchanged, with no
    // numeric conversion.
    t[21] = {"{{ uint32_t tmp = {U32}; std::memcpy(&ctx->vu0_i, &tmp, sizeof(tmp)); }}", "t"};
    t[22] = {"{{ uint32_t tmp = {U32}; std::memcpy(&ctx->vu0_q, &tmp, sizeof(tmp)); }}", "t"};
    for (unsigned reg : {23u, 24u, 25u}) {
        t[reg] = {"// CTC2: reserved CCR {} ignored ({U32})", "dt"};
    }
    t[26] = {"ctx->vu0_tpc = {U32};", "t"};
    // Stored whole; the VU0 start row in kSpecial1 takes the 9 bits it needs when it reads this
    // register.
    t[27] = {"ctx->vu0_cmsar0 = {U32};", "t"};
    t[28] = {"ctx->vu0_fbrst = {U32};", "t"};
    t[29] = {"ctx->vu0_vpu_stat = {U32};", "t"};
    t[30] = {"// CTC2: reserved CCR 30 ignored ({U32})", "t"};
    t[31] = {"ctx->vu0_cmsar1 = {U32};", "t"};
    return t;
}();

// The scale of a fixed-point conversion: 2^shift, or its inverse.
std::string fixedPointScale(int shift, bool inverse) {
    // The shifts used are 0 to 15, so the result is a power of two from 1 to 32768. That value and
    // its inverse are exact in a float: shift 4 gives 16 or 0.0625.
    const float scale = static_cast<float>(1u << shift);
    return formatFloatLiteral(inverse ? 1.0f / scale : scale);
}

}  // namespace

// Narrows an accumulator assignment to the components the instruction names, by editing the
// rendered text: the assigned expression becomes the second argument of a blend with the old
// accumulator. Text before the assignment and after its semicolon is kept. A statement without
// such an assignment comes back unchanged.
std::string accDestMask(const Instruction& instruction, std::string statement) {
    // The trailing " = " separates the assignment from places where the accumulator is merely an
    // argument.
    constexpr std::string_view kAccumulatorWrite = "ctx->vu0_acc = ";
    // With all four components selected the plain assignment is already right and no blend is
    // emitted. 15 is the length of the searched text, so a shorter statement cannot contain it.
    if ((instruction.vectorField & 0xFu) == 0xFu || statement.size() < 15) {
        return statement;
    }
    // Searches from the end, since the accumulator write is the last assignment in the shapes
    // passed here, after any mul_res or res.
    const std::size_t write = statement.rfind(kAccumulatorWrite);
    if (write == std::string::npos) {
        return statement;
    }
    const std::size_t expressionStart = write + kAccumulatorWrite.size();
    // The expression is taken to end at the first semicolon, so it must not contain one itself. If
    // none follows, end is npos, the rest of the text is the expression, and nothing is appended
    // later.
    const std::size_t end = statement.find(';', expressionStart);
    const std::array<int, 4> mask = translate::laneMask(instruction.vectorField);
    // For a mask of x and y, "ctx->vu0_acc = E;" becomes "ctx->vu0_acc =
    // _mm_blendv_ps(ctx->vu0_acc, E, _mm_castsi128_ps(_mm_set_epi32(0, 0, -1, -1)));". The mask is
    // in the order w, z, y, x that _mm_set_epi32 expects.
    std::string masked = fmt::format(
        "{}ctx->vu0_acc = _mm_blendv_ps(ctx->vu0_acc, {}, _mm_castsi128_ps(_mm_set_epi32({}, {}, {}, {})))",
        std::string_view(statement).substr(0, write),
        std::string_view(statement).substr(expressionStart, end - expressionStart), mask[0], mask[1], mask[2],
        mask[3]);
    // Puts back the semicolon and what follows it, such as the closing brace of the block.
    if (end != std::string::npos) {
        masked.append(statement, end, std::string::npos);
    }
    return masked;
}

namespace {

// The comment that stands for an operation whose only write is aimed at vf0 or vi0, else the empty view.
std::string_view constantRegisterWrite(Destination destination, const Instruction& i) {
    // The destination kind decides both which field holds the register number and which comment
    // stands in for the write. An empty view tells the caller to emit the real statement.
    switch (destination) {
        case Destination::VfSa: return i.sa == 0 ? translate::kVf0WriteIgnored : std::string_view{};
        case Destination::VfRt: return i.rt == 0 ? translate::kVf0WriteIgnored : std::string_view{};
        case Destination::ViSa: return i.sa == 0 ? translate::kVi0WriteIgnored : std::string_view{};
        case Destination::ViRt: return i.rt == 0 ? translate::kVi0WriteIgnored : std::string_view{};
        case Destination::Other: break;
    }
    return {};
}

// The entry must not be empty, since an empty row would be rendered as a statement;
// translateVUInstruction checks this first. A member gets no mode argument and uses the
// generator's own emissionMode, while a row is rendered with the mode passed in.
std::string renderEntry(const CodeGenerator& generator, const VuEntry& entry, const Instruction& instruction,
                        EmissionMode mode) {
    // Tested before rendering, so the whole statement is dropped, including the reads of its
    // source registers.
    if (const std::string_view ignored = constantRegisterWrite(entry.destination, instruction); !ignored.empty()) {
        return std::string(ignored);
    }
    return entry.member != nullptr ? (generator.*entry.member)(instruction) : render(entry.row, instruction, mode);
}

}  // namespace

// Dispatches in stages: rs separates the register moves and the branch from the macro operations,
// then the function field selects an entry of kSpecial1, and codes beyond that table go on to
// kSpecial2. Combinations without an entry return an "// Unhandled" comment, which isUntranslated
// recognizes.
std::string CodeGenerator::translateVUInstruction(const Instruction& instruction) const {
    switch (instruction.rs) {
        case 1: return render({"{SET_VEC}_mm_castps_si128(ctx->vu0_vf[{}]));", "td"}, instruction, emissionMode);
        // The five-bit mask keeps the index inside the 32 rows.
        case 2: return render(kCfc2[instruction.rd & 0x1Fu], instruction, emissionMode);
        case 5:
            return instruction.rd == 0
                       ? std::string(translate::kVf0WriteIgnored)
                       : render({"ctx->vu0_vf[{}] = _mm_castsi128_ps({VEC});", "dt"}, instruction, emissionMode);
        case 6: return render(kCtc2[instruction.rd & 0x1Fu], instruction, emissionMode);
        // Emits just a comment, with the condition taken from rt.
        case 8: return render({"// BC2 (Condition: 0x{:X}) - Handled by branch logic", "t"}, instruction, emissionMode);
        default: break;
    }
    // Macro operations have the top bit of rs set, so they cover 16 to 31; the moves handled above
    // use values below that.
    if (instruction.rs < 16 || instruction.rs > 31) {
        return comment("// Unhandled COP2 format: 0x{:X}", instruction.rs);
    }
    const uint32_t special1 = instruction.function & 0x3Fu;
    // The table size is the boundary: 0x3C to 0x3F are not below 60 and fall through to the second
    // table.
    if (special1 < kSpecial1.size()) {
        const VuEntry& entry = kSpecial1[special1];
        if (entry.empty()) {
            return comment("// Unhandled VU0 Special1 function: 0x{:X}", special1);
        }
        return renderEntry(*this, entry, instruction, emissionMode);
    }
    // The code is split over two places in the word: with 7 in bits 6 to 10 and 1 in the low two
    // bits it is 7 * 4 + 1 = 29, the absolute value row.
    const uint32_t special2 = translate::special2Index(instruction);
    const VuEntry& entry = kSpecial2[special2];
    // Has to be tested here as well as in renderEntry, because the fixed-point conversions below
    // are called directly and would otherwise emit a write to vf0.
    if (const std::string_view ignored = constantRegisterWrite(entry.destination, instruction); !ignored.empty()) {
        return std::string(ignored);
    }
    // The range is 16 to 23: the upper bound is 20 plus the four shifts. It must come before the
    // empty test, which would report these codes as unhandled.
    if (special2 >= kFirstIntToFloat && special2 < kFirstFloatToInt + kFixedPointShifts.size()) {
        return special2 < kFirstFloatToInt
                   ? translateVU_VITOF(instruction, kFixedPointShifts[special2 - kFirstIntToFloat])
                   : translateVU_VFTOI(instruction, kFixedPointShifts[special2 - kFirstFloatToInt]);
    }
    if (entry.empty()) {
        return comment("// Unhandled VU0 Special2 function: 0x{:X}", special2);
    }
    return renderEntry(*this, entry, instruction, emissionMode);
}

// ---- Broadcast forms: the second operand is one component of ft in every lane ----

std::string CodeGenerator::translateVU_VADD_Field(const Instruction& i) const {
    return render(broadcastToVf("PS2_VADD"), i, emissionMode);
}
std::string CodeGenerator::translateVU_VSUB_Field(const Instruction& i) const {
    return render(broadcastToVf("PS2_VSUB"), i, emissionMode);
}
std::string CodeGenerator::translateVU_VMUL_Field(const Instruction& i) const {
    return render(broadcastToVf("PS2_VMUL"), i, emissionMode);
}
std::string CodeGenerator::translateVU_VMAX_Field(const Instruction& i) const {
    return render(broadcastToVf("ps2VuMax"), i, emissionMode);
}
std::string CodeGenerator::translateVU_VMINI_Field(const Instruction& i) const {
    return render(broadcastToVf("ps2VuMin"), i, emissionMode);
}
// The product and the accumulation are two separate macro calls, so each step gets its own PS2
// treatment; they are not merged into one fused operation.
std::string CodeGenerator::translateVU_VMADD_Field(const Instruction& i) const {
    return render(broadcastMacToVf("PS2_VADD"), i, emissionMode);
}
std::string CodeGenerator::translateVU_VMSUB_Field(const Instruction& i) const {
    return render(broadcastMacToVf("PS2_VSUB"), i, emissionMode);
}
// Rendered without a mask code, then masked by accDestMask. The multiply and accumulate forms
// below have the code m in their rows instead, and so skip that call.
std::string CodeGenerator::translateVU_VADDA_Field(const Instruction& i) const {
    return accDestMask(i, render({kBroadcastToAcc, "ndttc", {"PS2_VADD"}}, i, emissionMode));
}
std::string CodeGenerator::translateVU_VSUBA_Field(const Instruction& i) const {
    return accDestMask(i, render({kBroadcastToAcc, "ndttc", {"PS2_VSUB"}}, i, emissionMode));
}
// The masked shape closes its own block and ends with the mask, so the codes stop at m: the
// accumulator has no register number to fill in.
std::string CodeGenerator::translateVU_VMADDA_Field(const Instruction& i) const {
    return render({kBroadcastMacToAccMasked, "dttcnm", {"PS2_VADD"}}, i, emissionMode);
}
std::string CodeGenerator::translateVU_VMSUBA_Field(const Instruction& i) const {
    return render({kBroadcastMacToAccMasked, "dttcnm", {"PS2_VSUB"}}, i, emissionMode);
}
std::string CodeGenerator::translateVU_VMULA_Field(const Instruction& i) const {
    return render({kBroadcastToAccMasked, "ndttcm", {"PS2_VMUL"}}, i, emissionMode);
}

// ---- Full-vector forms ----

std::string CodeGenerator::translateVU_VADD(const Instruction& i) const {
    return render({kVectorToVfWithMacro, "ndtmaa", {"PS2_VADD"}}, i, emissionMode);
}
std::string CodeGenerator::translateVU_VSUB(const Instruction& i) const {
    return render({kVectorToVfWithMacro, "ndtmaa", {"PS2_VSUB"}}, i, emissionMode);
}
std::string CodeGenerator::translateVU_VMUL(const Instruction& i) const {
    return render({kVectorToVfWithMacro, "ndtmaa", {"PS2_VMUL"}}, i, emissionMode);
}
std::string CodeGenerator::translateVU_VMAX(const Instruction& i) const {
    return render({kVectorToVf, "ndtmaa", {"ps2VuMax"}}, i, emissionMode);
}
std::string CodeGenerator::translateVU_VMINI(const Instruction& i) const {
    return render({kVectorToVf, "ndtmaa", {"ps2VuMin"}}, i, emissionMode);
}
std::string CodeGenerator::translateVU_VMADD(const Instruction& i) const {
    return render({kVectorMacToVf, "dtnmaa", {"PS2_VADD"}}, i, emissionMode);
}
std::string CodeGenerator::translateVU_VMSUB(const Instruction& i) const {
    return render({kVectorMacToVf, "dtnmaa", {"PS2_VSUB"}}, i, emissionMode);
}
// Uses the instruction's mask for its destination, in contrast to the outer product that writes
// the accumulator with a fixed mask. The shape has no name field, so the row gives no names.
std::string CodeGenerator::translateVU_VOPMSUB(const Instruction& i) const {
    return render({kOuterProductSubtractToVf, "dtmaa"}, i, emissionMode);
}
std::string CodeGenerator::translateVU_VADDA(const Instruction& i) const {
    return accDestMask(i, render({kVectorToAcc, "ndt", {"PS2_VADD"}}, i, emissionMode));
}
std::string CodeGenerator::translateVU_VSUBA(const Instruction& i) const {
    return accDestMask(i, render({kVectorToAcc, "ndt", {"PS2_VSUB"}}, i, emissionMode));
}
std::string CodeGenerator::translateVU_VMULA(const Instruction& i) const {
    return accDestMask(i, render({kVectorToAcc, "ndt", {"PS2_VMUL"}}, i, emissionMode));
}
// The blend goes around the accumulate call; the multiplication before it stays outside the edited
// part of the statement.
std::string CodeGenerator::translateVU_VMADDA(const Instruction& i) const {
    return accDestMask(i, render({kVectorMacToAcc, "dtn", {"PS2_VADD"}}, i, emissionMode));
}
std::string CodeGenerator::translateVU_VMSUBA(const Instruction& i) const {
    return accDestMask(i, render({kVectorMacToAcc, "dtn", {"PS2_VSUB"}}, i, emissionMode));
}

// ---- Q and I forms: the second operand is the Q or I register in every lane ----

std::string CodeGenerator::translateVU_VADDq(const Instruction& i) const {
    return render(scalarToVf("PS2_VADD", kQ), i, emissionMode);
}
std::string CodeGenerator::translateVU_VSUBq(const Instruction& i) const {
    return render(scalarToVf("PS2_VSUB", kQ), i, emissionMode);
}
std::string CodeGenerator::translateVU_VMULq(const Instruction& i) const {
    return render(scalarToVf("PS2_VMUL", kQ), i, emissionMode);
}
std::string CodeGenerator::translateVU_VMADDq(const Instruction& i) const {
    return render(scalarMacToVf(kQ, "PS2_VADD"), i, emissionMode);
}
std::string CodeGenerator::translateVU_VMSUBq(const Instruction& i) const {
    return render(scalarMacToVf(kQ, "PS2_VSUB"), i, emissionMode);
}
std::string CodeGenerator::translateVU_VADDi(const Instruction& i) const {
    return render(scalarToVf("PS2_VADD", kI), i, emissionMode);
}
std::string CodeGenerator::translateVU_VSUBi(const Instruction& i) const {
    return render(scalarToVf("PS2_VSUB", kI), i, emissionMode);
}
std::string CodeGenerator::translateVU_VMULi(const Instruction& i) const {
    return render(scalarToVf("PS2_VMUL", kI), i, emissionMode);
}
std::string CodeGenerator::translateVU_VMAXi(const Instruction& i) const {
    return render(scalarToVf("ps2VuMax", kI), i, emissionMode);
}
std::string CodeGenerator::translateVU_VMINIi(const Instruction& i) const {
    return render(scalarToVf("ps2VuMin", kI), i, emissionMode);
}
std::string CodeGenerator::translateVU_VMADDi(const Instruction& i) const {
    return render(scalarMacToVf(kI, "PS2_VADD"), i, emissionMode);
}
std::string CodeGenerator::translateVU_VMSUBi(const Instruction& i) const {
    return render(scalarMacToVf(kI, "PS2_VSUB"), i, emissionMode);
}
std::string CodeGenerator::translateVU_VADDAq(const Instruction& i) const {
    return accDestMask(i, render(scalarToAcc("PS2_VADD", kQ), i, emissionMode));
}
std::string CodeGenerator::translateVU_VSUBAq(const Instruction& i) const {
    return accDestMask(i, render(scalarToAcc("PS2_VSUB", kQ), i, emissionMode));
}
std::string CodeGenerator::translateVU_VMULAq(const Instruction& i) const {
    return accDestMask(i, render(scalarToAcc("PS2_VMUL", kQ), i, emissionMode));
}
std::string CodeGenerator::translateVU_VMADDAq(const Instruction& i) const {
    return accDestMask(i, render(scalarMacToAcc(kQ, "PS2_VADD"), i, emissionMode));
}
std::string CodeGenerator::translateVU_VMSUBAq(const Instruction& i) const {
    return accDestMask(i, render(scalarMacToAcc(kQ, "PS2_VSUB"), i, emissionMode));
}
std::string CodeGenerator::translateVU_VADDAi(const Instruction& i) const {
    return accDestMask(i, render(scalarToAcc("PS2_VADD", kI), i, emissionMode));
}
std::string CodeGenerator::translateVU_VSUBAi(const Instruction& i) const {
    return accDestMask(i, render(scalarToAcc("PS2_VSUB", kI), i, emissionMode));
}
std::string CodeGenerator::translateVU_VMULAi(const Instruction& i) const {
    return accDestMask(i, render(scalarToAcc("PS2_VMUL", kI), i, emissionMode));
}
std::string CodeGenerator::translateVU_VMADDAi(const Instruction& i) const {
    return accDestMask(i, render(scalarMacToAcc(kI, "PS2_VADD"), i, emissionMode));
}
std::string CodeGenerator::translateVU_VMSUBAi(const Instruction& i) const {
    return accDestMask(i, render(scalarMacToAcc(kI, "PS2_VSUB"), i, emissionMode));
}

// ---- Integer registers and micro programs ----

std::string CodeGenerator::translateVU_VIADDI(const Instruction& i) const {
    // The immediate is 5 bits and signed, so it runs from -16 to 15. A negative one is printed
    // after the plus sign, which is still valid C++: a field of 0x1D gives "+ -3".
    return render({"ctx->vi[{}] = ctx->vi[{}] + {};", "tdI"}, i, emissionMode);
}
std::string CodeGenerator::translateVU_VCALLMS(const Instruction& i) const {
    // Both numbers are known at translation time and printed as hexadecimal constants: vu0_tpc
    // gets the instruction index and the call gets the byte address.
    return render({"{{     ctx->vu0_tpc = 0x{:X};     runtime->executeVU0Microprogram(rdram, ctx, 0x{:X}); }}", "MN"}, i,
                  emissionMode);
}

// ---- VU0 data memory: fs/ft is the vector register, is/it the address register ----

// A load into vf0 keeps only the step of is; a load through vi0 reads slot 0 and steps nothing.
std::string CodeGenerator::translateVU_VLQI(const Instruction& i) const {
    return i.rt == 0   ? render({kStepOnlyIncrement, "dd"}, i, emissionMode)
           : i.rd == 0 ? render({kLoadQuadNoStep, "dmtt"}, i, emissionMode)
                       : render({kLoadQuadIncrement, "dmttdd"}, i, emissionMode);
}
std::string CodeGenerator::translateVU_VLQD(const Instruction& i) const {
    // The three leading d codes are the step's target, the step's source and the address register;
    // m and tt belong to the masked load.
    return i.rt == 0   ? render({kStepOnlyDecrement, "dd"}, i, emissionMode)
           : i.rd == 0 ? render({kLoadQuadNoStep, "dmtt"}, i, emissionMode)
                       : render({kLoadQuadDecrement, "dddmtt"}, i, emissionMode);
}
// VSQI and VSQD store fs (rd) at the address held in it (rt) and step it; a store through vi0 writes slot 0 and
// steps nothing.
std::string CodeGenerator::translateVU_VSQI(const Instruction& i) const {
    // The registers swap roles compared with the loads: t is the address register and d the vector
    // register. The test is therefore on rt alone, and a store of vf0 is emitted like any other.
    return i.rt == 0 ? render({kStoreQuadNoStep, "tdm"}, i, emissionMode)
                     : render({kStoreQuadIncrement, "tdmtt"}, i, emissionMode);
}
std::string CodeGenerator::translateVU_VSQD(const Instruction& i) const {
    return i.rt == 0 ? render({kStoreQuadNoStep, "tdm"}, i, emissionMode)
                     : render({kStoreQuadDecrement, "tttdm"}, i, emissionMode);
}
std::string CodeGenerator::translateVU_VILWR(const Instruction& i) const {
    // One component is loaded, the first selected one in the order x, y, z, w: a mask of 2 gives
    // byte offset 8. If several bits are set the highest wins, and with none of x, y and z
    // selected the offset is 12.
    const unsigned offset = (i.vectorField & 8u) ? 0u : (i.vectorField & 4u) ? 4u : (i.vectorField & 2u) ? 8u : 12u;
    // The offset goes in through operand code x. The temporary string behind it lives until the
    // end of the full expression, which is long enough because render returns its own string.
    return render({"{{ uint32_t addr = 0x11004000u + (((uint32_t)(ctx->vi[{}] & 0xFF)) << 4) + {}u; ctx->vi[{}] = "
                   "static_cast<uint16_t>(READ32(addr)); }}",
                   "dxt"},
                  i, emissionMode, {std::to_string(offset)});
}
std::string CodeGenerator::translateVU_VISWR(const Instruction& i) const {
    // Listed in the order x, y, z, w, to match the mask bits tested from 8 downwards in the loop.
    static constexpr std::array<std::string_view, 4> kComponentWrites = {
        " WRITE32(base + 0u, v);", " WRITE32(base + 4u, v);", " WRITE32(base + 8u, v);", " WRITE32(base + 12u, v);"};
    // Leaves the block open for the component writes. The integer register is zero-extended, so
    // 0xFFFF is stored as the word 0x0000FFFF.
    std::string text = render({"{{ const uint32_t base = 0x11004000u + (((uint32_t)(ctx->vi[{}] & 0xFF)) << 4); const "
                               "uint32_t v = (uint32_t)(uint16_t)ctx->vi[{}];",
                               "dt"},
                              i, emissionMode);
    for (unsigned component = 0; component < kComponentWrites.size(); ++component) {
        // Several components may be written: a mask of 0xA selects x and z, at offsets 0 and 8. An
        // empty mask leaves a block that writes nothing.
        if (i.vectorField & (8u >> component)) {
            text += kComponentWrites[component];
        }
    }
    // This text is appended after formatting, so the brace is single; the doubled kClose would
    // print two braces here.
    return text + " }";
}

// ---- Q, moves between integer and float registers, R ----

std::string CodeGenerator::translateVU_VDIV(const Instruction& i) const {
    return render({kQFromFields, "ddSttTn", {"ps2Vu0Div"}}, i, emissionMode);
}
std::string CodeGenerator::translateVU_VRSQRT(const Instruction& i) const {
    return render({kQFromFields, "ddSttTn", {"ps2Vu0Rsqrt"}}, i, emissionMode);
}
// Takes the low 16 bits of the component's bit pattern without converting the number: 1.0f is
// 0x3F800000 and therefore gives 0.
std::string CodeGenerator::translateVU_VMTIR(const Instruction& i) const {
    return render({"{{ uint32_t bits; float src = _mm_cvtss_f32(_mm_shuffle_ps(ctx->vu0_vf[{}], ctx->vu0_vf[{}], "
                   "_MM_SHUFFLE(0,0,0,{}))); std::memcpy(&bits, &src, sizeof(bits)); ctx->vi[{}] = (uint16_t)(bits & "
                   "0xFFFF); }}",
                   "ddSt"},
                  i, emissionMode);
}
// Spreads the moved pattern over all lanes and lets the mask choose which of them reach the
// destination.
std::string CodeGenerator::translateVU_VMFIR(const Instruction& i) const {
    return render({join<kMoveIntegerToFloat, kMaskIntoVf, kClose>, "dmtt"}, i, emissionMode);
}
std::string CodeGenerator::translateVU_VRGET(const Instruction& i) const {
    return render({kRGet, "mtt"}, i, emissionMode);
}

// Passes the inverse scale, so the integer is divided by 2^shift: with shift 4, the integer 32
// becomes 32 * 0.0625 = 2.0. The scale text is consumed between the source register and the mask,
// hence "dxmtt".
std::string CodeGenerator::translateVU_VITOF(const Instruction& i, int shift) const {
    return render({kIntToFloatToVf, "dxmtt"}, i, emissionMode, {fixedPointScale(shift, true)});
}
// Uses the direct scale 2^shift, the reciprocal of the one VITOF uses for the same shift. A
// destination of vf0 has already been filtered out by translateVUInstruction, since this member
// does not test it.
std::string CodeGenerator::translateVU_VFTOI(const Instruction& i, int shift) const {
    return render({kFloatToIntToVf, "dxmtt"}, i, emissionMode, {fixedPointScale(shift, false)});
}

}  // namespace eegen
