// The facts of every row: derived from its operands, its descriptor flags and its group, then the rows whose
// behaviour the operand list does not show, named one by one.
#include "mips/facts.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "table.h"

namespace orvane::mips {
namespace {

using detail::Isa;
using detail::Operand;
using detail::Row;

// Where an operand's register lives: its class and field, or a register no field names.
struct Place {
    Fields Facts::*file = nullptr;
    uint8_t field = 0;
    uint16_t implicit = 0;
    bool alsoWritten = false;  // the post-increments and pre-decrements of VU0 addresses
    bool isBase = false;       // the base of an address, read even where the operand list leads with the data
};

Place placeOf(Operand operand) {
    using enum Operand;
    switch (operand) {
        case Rs: return {&Facts::gpr, kFieldRs};
        case Rt: return {&Facts::gpr, kFieldRt};
        case Rd:
        case RdUnlessRa: return {&Facts::gpr, kFieldRd};
        case OffsetBase: return {&Facts::gpr, kFieldRs, 0, false, true};
        case Fs: return {&Facts::fpr, kFieldFs};
        case Ft: return {&Facts::fpr, kFieldFt};
        case Fd: return {&Facts::fpr, kFieldFd};
        case FpControlRd: return {nullptr, 0, kFpuControl};
        case Cop0Rd: return {nullptr, 0, kCop0};
        case VfS:
        case VfSFsf: return {&Facts::vf, kFieldFs};
        case VfT:
        case VfTBc:
        case VfTFtf: return {&Facts::vf, kFieldFt};
        case VfD: return {&Facts::vf, kFieldFd};
        case ViS:
        case ViSAddr: return {&Facts::vi, kFieldFs};
        case ViSPostInc:
        case ViSPreDec: return {&Facts::vi, kFieldFs, 0, true};
        case ViT: return {&Facts::vi, kFieldFt};
        case ViTPostInc:
        case ViTPreDec: return {&Facts::vi, kFieldFt, 0, true};
        case ViD: return {&Facts::vi, kFieldFd};
        case VuAcc: return {nullptr, 0, kVuAccumulator};
        case VuI: return {nullptr, 0, kVuI};
        case VuQ: return {nullptr, 0, kVuQ};
        case VuR: return {nullptr, 0, kVuR};
        default: return {};  // immediates, codes, targets, and the coprocessor 2 register of LWC2/SWC2
    }
}

bool isNamed(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// VU0 operations write their first operand, except those that only read, store or test.
bool vuWritesFirstOperand(const Row& row) {
    const std::string_view name = row.name;
    return !(name.starts_with("vsq") || name.starts_with("viswr") ||
             isNamed(name, {"sqc2", "vclipw", "vcallms", "vcallmsr"}));
}

// The registers of the operand list: the descriptor flags say which general and FPU fields are written (VU0 rows
// write their first operand), everything else named is read.
void addOperands(const Row& row, Facts& facts) {
    const bool vu = row.isa == Isa::Vu0 && row.operands[0] != Operand::Rt;
    for (std::size_t k = 0; k < row.operands.size(); ++k) {
        const Place place = placeOf(row.operands[k]);
        bool written = false;
        if (vu) {
            written = k == 0 && !place.isBase && vuWritesFirstOperand(row);
        } else if (place.file == &Facts::gpr && !place.isBase) {
            written = (place.field == kFieldRs && (row.flags & kModifiesRs)) ||
                      (place.field == kFieldRt && (row.flags & kModifiesRt)) ||
                      (place.field == kFieldRd && (row.flags & kModifiesRd));
        } else if (place.file == &Facts::fpr) {
            written = (place.field == kFieldFs && (row.flags & kModifiesFs)) ||
                      (place.field == kFieldFt && (row.flags & kModifiesFt)) ||
                      (place.field == kFieldFd && (row.flags & kModifiesFd));
        }
        if (place.file != nullptr) {
            Fields& fields = facts.*place.file;
            (written ? fields.written : fields.read) |= place.field;
            if (place.alsoWritten) {
                fields.written |= place.field;
            }
        }
        (written ? facts.implicit.written : facts.implicit.read) |= place.implicit;
    }
    if (row.flags & kModifiesHi) facts.implicit.written |= kHiLo;
    if (row.flags & kModifiesLo) facts.implicit.written |= kHiLo;
}

// What a conditional branch tests, by its name without the likely and linking suffixes.
Condition conditionOf(std::string_view name) {
    struct Named {
        std::string_view prefix;
        Condition condition;
    };
    // Longer names first: "bgez" before "bgtz" does not matter, "beqz" before "beq" does not either, but "bc0f"
    // must not be taken for "bc0t".
    static constexpr Named kConditions[] = {
        {"beq", Condition::equal},         {"b", Condition::equal},
        {"bne", Condition::notEqual},      {"blez", Condition::lessOrEqualZero},
        {"bgtz", Condition::greaterThanZero}, {"bltz", Condition::lessThanZero},
        {"bgez", Condition::greaterOrEqualZero}, {"bal", Condition::greaterOrEqualZero},
        {"bc0f", Condition::cop0False},    {"bc0t", Condition::cop0True},
        {"bc1f", Condition::fpuFalse},     {"bc1t", Condition::fpuTrue},
        {"bc2f", Condition::vuFalse},      {"bc2t", Condition::vuTrue},
    };
    Condition best = Condition::none;
    std::size_t bestLength = 0;
    for (const Named& named : kConditions) {
        if (name.starts_with(named.prefix) && named.prefix.size() > bestLength) {
            best = named.condition;
            bestLength = named.prefix.size();
        }
    }
    return best;
}

void addTransfer(const Row& row, Facts& facts) {
    const std::string_view name = row.name;
    if (row.flags & kIsBranch) {
        facts.transfer |= kBranch | kDelaySlot;
        facts.condition = conditionOf(name);
        // beql, bltzall, bc1tl...; but bal, bgezal and bltzal link without being likely.
        if (name.ends_with('l') && !name.ends_with("al")) facts.transfer |= kLikely;
        if (name == "b") facts.transfer |= kEndsBlock;
        if (facts.condition == Condition::fpuFalse || facts.condition == Condition::fpuTrue) {
            facts.implicit.read |= kFpuCondition;
        } else if (facts.condition == Condition::vuFalse || facts.condition == Condition::vuTrue) {
            facts.implicit.read |= kVuStatus;
        } else if (facts.condition == Condition::cop0False || facts.condition == Condition::cop0True) {
            facts.implicit.read |= kCop0;
        }
    }
    if (row.flags & kIsJump) {
        facts.transfer |= kDelaySlot;
        facts.transfer |= row.operands[0] == Operand::Jump26 ? kDirectJump : kRegisterJump;
        if (!(row.flags & kDoesLink)) facts.transfer |= kEndsBlock;
    }
    if (row.shape & detail::kReturnThroughRa) facts.transfer |= kReturnThroughRa;
    if (row.flags & kDoesLink) {
        facts.transfer |= kLinks;
        if (!(facts.transfer & kRegisterJump)) facts.implicit.written |= kReturnAddress;  // JALR links through rd
    }
}

struct Access {
    std::string_view name;
    uint8_t bytes;
    uint8_t access;
};

constexpr Access kAccesses[] = {
    {"lb", 1, kLoads},   {"lbu", 1, kLoads},   {"sb", 1, kStores},
    {"lh", 2, kLoads},   {"lhu", 2, kLoads},   {"sh", 2, kStores},
    {"lw", 4, kLoads},   {"lwu", 4, kLoads},   {"sw", 4, kStores},
    {"lwl", 4, kLoads | kUnaligned},  {"lwr", 4, kLoads | kUnaligned},
    {"swl", 4, kStores | kUnaligned}, {"swr", 4, kStores | kUnaligned},
    {"ll", 4, kLoads | kLinked},      {"sc", 4, kStores | kLinked},
    {"lwc1", 4, kLoads}, {"swc1", 4, kStores}, {"lwc2", 4, kLoads}, {"swc2", 4, kStores},
    {"ld", 8, kLoads},   {"sd", 8, kStores},
    {"ldl", 8, kLoads | kUnaligned},  {"ldr", 8, kLoads | kUnaligned},
    {"sdl", 8, kStores | kUnaligned}, {"sdr", 8, kStores | kUnaligned},
    {"lld", 8, kLoads | kLinked},     {"scd", 8, kStores | kLinked},
    {"ldc1", 8, kLoads}, {"sdc1", 8, kStores},
    {"lq", 16, kLoads},  {"sq", 16, kStores},  {"lqc2", 16, kLoads}, {"sqc2", 16, kStores},
    {"vlqi", 16, kLoads | kVuMemory},  {"vlqd", 16, kLoads | kVuMemory},
    {"vsqi", 16, kStores | kVuMemory}, {"vsqd", 16, kStores | kVuMemory},
    {"vilwr.x", 4, kLoads | kVuMemory},  {"vilwr.y", 4, kLoads | kVuMemory},
    {"vilwr.z", 4, kLoads | kVuMemory},  {"vilwr.w", 4, kLoads | kVuMemory},
    {"viswr.x", 4, kStores | kVuMemory}, {"viswr.y", 4, kStores | kVuMemory},
    {"viswr.z", 4, kStores | kVuMemory}, {"viswr.w", 4, kStores | kVuMemory},
};

void addMemory(const Row& row, Facts& facts) {
    for (const Access& access : kAccesses) {
        if (access.name == row.name) {
            facts.memory = {access.bytes, access.access};
        }
    }
    const std::string_view name = row.name;
    if (facts.memory.access & kUnaligned) {
        facts.gpr.read |= facts.gpr.written;  // the part not loaded keeps the register's bytes
    }
    if (name == "sc" || name == "scd") {
        facts.gpr.written |= kFieldRt;  // whether the store took place
        facts.implicit.read |= kLinkBit;
    }
    if (name == "ll" || name == "lld") facts.implicit.written |= kLinkBit;
}

// The registers beside the operand list: HI/LO and HI1/LO1, SA, the FPU's and VU0's accumulators, flags and
// control registers, COP0.
void addImplicit(const Row& row, Facts& facts) {
    const std::string_view name = row.name;
    uint16_t& read = facts.implicit.read;
    uint16_t& written = facts.implicit.written;
    if (isNamed(name, {"mfhi", "mflo"})) read |= kHiLo;
    if (isNamed(name, {"mult", "multu"})) written |= kHiLo, facts.gpr.written |= kFieldRd;
    if (isNamed(name, {"div", "divu", "ddiv", "ddivu"})) facts.gpr.read &= ~kFieldRd;  // printed as $zero, unused
    if (isNamed(name, {"madd", "maddu"})) read |= kHiLo, written |= kHiLo;
    if (isNamed(name, {"madd1", "maddu1"})) read |= kHiLo1, written |= kHiLo1;
    if (isNamed(name, {"mult1", "multu1", "div1", "divu1", "mthi1", "mtlo1"})) written |= kHiLo1;
    if (isNamed(name, {"mfhi1", "mflo1"})) read |= kHiLo1, facts.gpr = {0, kFieldRd};
    // The 128-bit HI and LO of the multimedia operations are HI/LO below HI1/LO1.
    if (isNamed(name, {"pmaddw", "pmsubw", "pmaddh", "phmadh", "pmsubh", "phmsbh", "pmadduw"})) {
        read |= kHiLo | kHiLo1, written |= kHiLo | kHiLo1;
    }
    if (isNamed(name, {"pmultw", "pdivw", "pmulth", "pdivbw", "pmultuw", "pdivuw", "pmthi", "pmtlo", "pmthl.lw"})) {
        written |= kHiLo | kHiLo1;
    }
    if (name.starts_with("pmfhl") || isNamed(name, {"pmfhi", "pmflo"})) read |= kHiLo | kHiLo1;
    if (isNamed(name, {"mtsa", "mtsab", "mtsah"})) written |= kShiftAmount;
    if (isNamed(name, {"mfsa", "qfsrv"})) read |= kShiftAmount;
    if (isNamed(name, {"movz", "movn"})) facts.gpr.read |= kFieldRd;  // kept when the condition fails

    if (row.isa == Isa::Cop0 && !(row.flags & kIsBranch)) {
        // Moves from COP0 read it, moves to it write it, the TLB and exception operations do both.
        const bool fromCop0 = isNamed(name, {"mfc0", "dmfc0", "cfc0"});
        const bool toCop0 = isNamed(name, {"mtc0", "dmtc0", "ctc0"});
        read = toCop0 ? read & ~kCop0 : read | kCop0;
        written = fromCop0 ? written : written | kCop0;
    }
    if (name == "eret") {
        written |= kLinkBit;
        facts.transfer |= kExceptionReturn | kEndsBlock;
    }
    if (name == "c1" && row.table == detail::DecodeTable::R5900Cop1FpuS) {
        // SQRT.S, which the table shows as a bare coprocessor function: the R5900 takes its operand from ft, MIPS I
        // to III from fs.
        facts.fpr = {kFieldFs | kFieldFt, kFieldFd};
    }
    if (name.starts_with("c.")) written |= kFpuCondition;
    if (name == "ctc1") read &= ~kFpuControl, written |= kFpuControl | kFpuCondition;
    // The table marks their fs as modified; they read fs and ft and write the accumulator only.
    if (isNamed(name, {"adda.s", "suba.s", "mula.s"})) facts.fpr = {kFieldFs | kFieldFt, 0}, written |= kFpuAccumulator;
    if (isNamed(name, {"madda.s", "msuba.s"})) read |= kFpuAccumulator, written |= kFpuAccumulator;
    if (isNamed(name, {"madd.s", "msub.s"})) read |= kFpuAccumulator;

    if (row.isa == Isa::Vu0 && row.table != detail::DecodeTable::R5900Cop2NoHighBit) {
        if (name.starts_with("vmadd") || name.starts_with("vmsub") || name.starts_with("vopmsub")) {
            read |= kVuAccumulator;
        }
        const bool arithmetic = name.starts_with("vadd") || name.starts_with("vsub") || name.starts_with("vmul") ||
                                name.starts_with("vmadd") || name.starts_with("vmsub") || name.starts_with("vopm");
        if (arithmetic || isNamed(name, {"vclipw", "vdiv", "vsqrt", "vrsqrt"})) written |= kVuStatus;
        if (isNamed(name, {"vrnext", "vrget"})) read |= kVuR;
        if (name == "vrnext") written |= kVuR;
        if (name == "vwaitq") read |= kVuQ;
    }
    if (name.starts_with("ctc2") || name.starts_with("qmtc2")) {
        // The moves into VU0 write the register the rd field names.
        facts.gpr.read |= kFieldRt, facts.gpr.written &= ~kFieldRt;
        (name.starts_with("ctc2") ? facts.vi : facts.vf).written = kFieldFs;
        (name.starts_with("ctc2") ? facts.vi : facts.vf).read = 0;
    }
}

void addWidthAndNeeds(const Row& row, Facts& facts) {
    const std::string_view name = row.name;
    if (isNamed(name, {"daddi", "daddiu", "ldl", "ldr", "lwu", "sdl", "sdr", "lld", "ld", "scd", "sd", "dsllv",
                       "dsrlv", "dsrav", "dmult", "dmultu", "ddiv", "ddivu", "dadd", "daddu", "dsub", "dsubu", "dsll",
                       "dsrl", "dsra", "dsll32", "dsrl32", "dsra32", "dmfc0", "dmtc0", "dmfc1", "dmtc1"})) {
        facts.width |= kUpper32;
    }
    const bool quadword = row.isa == Isa::Mmi || isNamed(name, {"lq", "sq"}) || name.starts_with("qmfc2") ||
                          name.starts_with("qmtc2");
    if (quadword) facts.width |= kUpper32 | kUpper64;

    if (row.isa == Isa::Vu0 || row.isa == Isa::Mmi || isNamed(name, {"lq", "sq", "movz", "movn"})) {
        facts.needs |= kVectors;
    }
    if (isNamed(name, {"rsqrt.s", "max.s", "min.s"})) facts.needs |= kStandardMath;
    // The overflow checks of ADD, SUB and their forms raise the exception through the runtime.
    if (isNamed(name, {"syscall", "break", "tlbr", "tlbwi", "tlbwr", "tlbp", "eret", "add", "addi", "dadd", "daddi",
                       "sub", "neg", "dsub", "vcallms", "vcallmsr"})) {
        facts.needs |= kRuntimeService;
    }
    if (row.flags & kIsTrap) facts.needs |= kRuntimeService | kGuardedService;
    if (name == "syscall") facts.needs |= kRuntimeWritesAny;
}

// The rows that move or make a double in a register pair (MIPS I to III; the R5900 has none).
void addPairs(const Row& row, Facts& facts) {
    const std::string_view name = row.name;
    if (isNamed(name, {"ldc1", "sdc1"})) facts.fprPairs = kFieldFt;
    if (isNamed(name, {"cvt.d.s", "cvt.d.w"})) facts.fprPairs = kFieldFd;
}

Facts derive(const Row& row) {
    Facts facts;
    addOperands(row, facts);
    addTransfer(row, facts);
    addMemory(row, facts);
    addImplicit(row, facts);
    addWidthAndNeeds(row, facts);
    addPairs(row, facts);
    return facts;
}

// COP1's format D, by function ranges: the FPU fields read and written, those naming pairs, the implicit registers.
struct DoubleOperations {
    uint8_t first, last;
    Fields fpr;
    uint8_t pairs;
    ImplicitRegisters implicit;
};

constexpr uint8_t kFsFt = kFieldFs | kFieldFt;
constexpr DoubleOperations kFormatD[] = {
    {0, 3, {kFsFt, kFieldFd}, kFsFt | kFieldFd, {}},                // add.d, sub.d, mul.d, div.d
    {4, 7, {kFieldFs, kFieldFd}, kFieldFs | kFieldFd, {}},          // sqrt.d, abs.d, mov.d, neg.d
    {12, 15, {kFieldFs, kFieldFd}, kFieldFs, {}},                   // round, trunc, ceil and floor.w.d
    {32, 32, {kFieldFs, kFieldFd}, kFieldFs, {}},                   // cvt.s.d
    {36, 36, {kFieldFs, kFieldFd}, kFieldFs, {kFpuControl, 0}},     // cvt.w.d, by the rounding mode
    {48, 63, {kFsFt, 0}, kFsFt, {0, kFpuCondition}},                // c.cond.d
};

constexpr uint32_t kFormatDMask = 0xFFE00000;
constexpr uint32_t kFormatDMatch = 17u << 26 | 17u << 21;

const std::array<Facts, 64>& formatDFacts() {
    static const std::array<Facts, 64> table = [] {
        std::array<Facts, 64> facts{};
        for (const DoubleOperations& operations : kFormatD) {
            for (unsigned function = operations.first; function <= operations.last; ++function) {
                facts[function].fpr = operations.fpr;
                facts[function].fprPairs = operations.pairs;
                facts[function].implicit = operations.implicit;
            }
        }
        return facts;
    }();
    return table;
}

// The facts of the words of a decode table that no row matches.
Facts unknownIn(detail::DecodeTable table) {
    using T = detail::DecodeTable;
    Facts facts;
    switch (table) {
        case T::CpuNormal:
        case T::R5900Normal: facts.gpr = {kFieldRs | kFieldRt, kFieldRt}; break;
        case T::CpuSpecial:
        case T::R5900Special: facts.gpr = {kFieldRs | kFieldRt, kFieldRd}; break;
        case T::CpuRegimm:
        case T::R5900Regimm: facts.gpr = {kFieldRs, 0}; break;
        case T::R5900Mmi:
        case T::R5900Mmi0:
        case T::R5900Mmi1:
        case T::R5900Mmi2:
        case T::R5900Mmi3:
        case T::R5900MmiPmfhl:
        case T::R5900MmiPmthl:
            facts.gpr = {kFieldRs | kFieldRt, kFieldRd};
            facts.implicit = {kHiLo | kHiLo1, kHiLo | kHiLo1};
            facts.width = kUpper32 | kUpper64;
            facts.needs = kVectors;
            break;
        case T::R5900Cop2Bc2:
        case T::R5900Cop2NoHighBit:
        case T::R5900Cop2Special1:
        case T::R5900Cop2Special2:
        case T::R5900Cop2Viwr: facts.needs = kVectors; break;
        default: break;  // COP0 and COP1: their own registers only
    }
    return facts;
}

const std::vector<Facts>& unknownFacts() {
    static const std::vector<Facts> table = [] {
        std::vector<Facts> facts;
        for (std::size_t t = 0; t < detail::kDecodeTableCount; ++t) {
            facts.push_back(unknownIn(static_cast<detail::DecodeTable>(t)));
        }
        return facts;
    }();
    return table;
}

const std::vector<Facts>& allFacts() {
    static const std::vector<Facts> table = [] {
        std::vector<Facts> facts;
        facts.reserve(instrIdCount());
        facts.emplace_back();  // a word of no row does nothing
        for (std::size_t id = 1; id < instrIdCount(); ++id) {
            facts.push_back(derive(detail::row(static_cast<InstrId>(id))));
        }
        return facts;
    }();
    return table;
}

// The registers a field set names in a word, one bit per register number.
uint32_t fieldRegisters(uint32_t word, uint8_t fields) {
    const auto bit = [](uint32_t n) { return 1u << n; };
    return ((fields & kFieldRs) ? bit((word >> 21) & 31u) : 0u) | ((fields & kFieldRt) ? bit((word >> 16) & 31u) : 0u) |
           ((fields & kFieldRd) ? bit((word >> 11) & 31u) : 0u) | ((fields & kFieldSa) ? bit((word >> 6) & 31u) : 0u);
}

}  // namespace

const Facts& facts(InstrId id) { return allFacts()[id]; }

InstrId idOf(uint32_t word) { return detail::decodeWord(word).id; }

const Facts& factsOf(uint32_t word) {
    const detail::Decoded& decoded = detail::decodeWord(word);
    if (decoded.id != kInvalidId) {
        return allFacts()[decoded.id];
    }
    return (word & kFormatDMask) == kFormatDMatch ? formatDFacts()[word & 0x3Fu]
                                                   : unknownFacts()[static_cast<std::size_t>(decoded.table)];
}

uint32_t registersOf(uint32_t word, uint8_t fields) { return fieldRegisters(word, fields) & ~1u; }

uint32_t fpuRegistersOf(uint32_t word, uint8_t fields) { return fieldRegisters(word, fields); }

}  // namespace orvane::mips
