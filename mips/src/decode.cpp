// Decoding a word to its unique id: the decode tables, built once from the rows, walked from the opcode down.
#include <array>
#include <vector>

#include "table.h"

namespace orvane::mips::detail {
namespace {

// The decode tables as dispatch nodes. Several decode tables share a node where the R5900 adds encodings to a
// generic CPU table (their rows differ only in the table name they print).
enum class Node : uint8_t {
    Normal, Special, Regimm, Cop0, Bc0, Tlb, Cop1, Bc1, FpuS, FpuW, Cop2, Bc2, Vu1, Vu2, Viwr,
    Mmi, Mmi0, Mmi1, Mmi2, Mmi3, Pmfhl, Pmthl,
};
static_assert(static_cast<std::size_t>(Node::Pmthl) + 1 == kDecodeNodeCount, "one picker per node");
constexpr uint32_t kDestBits = 0x01E00000;  // VU destination mask

constexpr Key kFunction{0, 6};
// Special-2 operation code: bits 10..6, then bits 1..0.
//   31    26 25 24  21 20  16 15  11 10    6 5  2 1 0
//   | COP2 | 1 | dest |  ft  |  fs  | code  |1111|code|
constexpr Key kVu2Code{6, 5, 0, 2};
// VILWR/VISWR: the store bit (bit 0 of the code) above the destination mask (bits 24..21).
constexpr Key kViwrKey{0, 1, 21, 4};

struct NodeDef {
    Node node;
    Key key;
    DecodeTable empty;  // the table an unknown encoding reports at this node
    Node parent;
    uint8_t firstKey, lastKey;  // the parent's slots that lead here
};

// Tried in this order from the opcode: COP2 rs 16..31 are macro operations, special-1 functions 60..63
// lead to the special-2 codes, whose codes 62 and 63 split by destination mask.
constexpr NodeDef kNodes[] = {
    {Node::Normal, kOpcodeField, DecodeTable::CpuNormal, Node::Normal, 0, 0},
    {Node::Special, kFunction, DecodeTable::CpuSpecial, Node::Normal, 0, 0},
    {Node::Regimm, kRtField, DecodeTable::CpuRegimm, Node::Normal, 1, 1},
    {Node::Cop0, kRsField, DecodeTable::R5900Cop0, Node::Normal, 16, 16},
    {Node::Bc0, kRtField, DecodeTable::CpuCop0Bc0, Node::Cop0, 8, 8},
    {Node::Tlb, kFunction, DecodeTable::CpuCop0Tlb, Node::Cop0, 16, 16},
    {Node::Cop1, kRsField, DecodeTable::R5900Cop1, Node::Normal, 17, 17},
    {Node::Bc1, kRtField, DecodeTable::CpuCop1Bc1, Node::Cop1, 8, 8},
    {Node::FpuS, kFunction, DecodeTable::CpuCop1FpuS, Node::Cop1, 16, 16},
    {Node::FpuW, kFunction, DecodeTable::CpuCop1FpuW, Node::Cop1, 20, 20},
    {Node::Cop2, kRsField, DecodeTable::R5900Cop2NoHighBit, Node::Normal, 18, 18},
    {Node::Bc2, kRtField, DecodeTable::R5900Cop2Bc2, Node::Cop2, 8, 8},
    {Node::Vu1, kFunction, DecodeTable::R5900Cop2Special1, Node::Cop2, 16, 31},
    {Node::Vu2, kVu2Code, DecodeTable::R5900Cop2Special2, Node::Vu1, 60, 63},
    {Node::Viwr, kViwrKey, DecodeTable::R5900Cop2Viwr, Node::Vu2, 62, 63},
    {Node::Mmi, kFunction, DecodeTable::R5900Mmi, Node::Normal, 28, 28},
    {Node::Mmi0, kSaField, DecodeTable::R5900Mmi0, Node::Mmi, 8, 8},
    {Node::Mmi1, kSaField, DecodeTable::R5900Mmi1, Node::Mmi, 40, 40},
    {Node::Mmi2, kSaField, DecodeTable::R5900Mmi2, Node::Mmi, 9, 9},
    {Node::Mmi3, kSaField, DecodeTable::R5900Mmi3, Node::Mmi, 41, 41},
    {Node::Pmfhl, kSaField, DecodeTable::R5900MmiPmfhl, Node::Mmi, 48, 48},
    {Node::Pmthl, kSaField, DecodeTable::R5900MmiPmthl, Node::Mmi, 49, 49},
};
static_assert(std::size(kNodes) == kDecodeNodeCount, "one definition per node");
static_assert(kNodes[0].node == Node::Normal, "the walk starts at the opcode's node, whose slots come first");
static_assert(
    [] {
        for (std::size_t i = 0; i < kDecodeNodeCount; ++i)
            if (static_cast<std::size_t>(kNodes[i].node) != i) return false;
        return true;
    }(),
    "nodes are listed in their enum's order, which child links index");

struct TableInfo {
    std::string_view name;
    Node node;
};

// Indexed by DecodeTable.
constexpr TableInfo kTableInfo[] = {
    {"CPU_NORMAL", Node::Normal},
    {"CPU_SPECIAL", Node::Special},
    {"CPU_REGIMM", Node::Regimm},
    {"CPU_COP0_BC0", Node::Bc0},
    {"CPU_COP0_TLB", Node::Tlb},
    {"CPU_COP1_BC1", Node::Bc1},
    {"CPU_COP1_FPUS", Node::FpuS},
    {"CPU_COP1_FPUW", Node::FpuW},
    {"R5900_NORMAL", Node::Normal},
    {"R5900_SPECIAL", Node::Special},
    {"R5900_REGIMM", Node::Regimm},
    {"R5900_COP0", Node::Cop0},
    {"R5900_COP0_TLB", Node::Tlb},
    {"R5900_COP1", Node::Cop1},
    {"R5900_COP1_FPUS", Node::FpuS},
    {"R5900_COP2_BC2", Node::Bc2},
    {"R5900_COP2_NOHIGHBIT", Node::Cop2},
    {"R5900_COP2_SPECIAL1", Node::Vu1},
    {"R5900_COP2_SPECIAL2", Node::Vu2},
    {"R5900_COP2_VIWR", Node::Viwr},
    {"R5900_MMI", Node::Mmi},
    {"R5900_MMI_0", Node::Mmi0},
    {"R5900_MMI_1", Node::Mmi1},
    {"R5900_MMI_2", Node::Mmi2},
    {"R5900_MMI_3", Node::Mmi3},
    {"R5900_MMI_PMFHL", Node::Pmfhl},
    {"R5900_MMI_PMTHL", Node::Pmthl},
};
static_assert(std::size(kTableInfo) == kDecodeTableCount, "one entry per decode table");

std::size_t index(Node node) { return static_cast<std::size_t>(node); }

const NodeDef& nodeOf(DecodeTable table) { return kNodes[index(kTableInfo[static_cast<std::size_t>(table)].node)]; }

DecodeEntry entryOf(const Row& row, InstrId id) {
    return {row.match, row.mask, {row.flags, id, row.table, row.shape}, kNoChild};
}

}  // namespace

// A row's pseudo-instructions come just before it: each is a narrower form of its row, so trying them first picks
// the same id as trying them after the row matched.
DecodeTables::DecodeTables() {
    for (const NodeDef& def : kNodes) {
        const Key& key = def.key;
        pickers[index(def.node)] = {key.highShift, key.lowShift, key.lowWidth, (1u << key.highWidth) - 1,
                                    (1u << key.lowWidth) - 1, static_cast<uint16_t>(slots.size())};
        slots.resize(slots.size() + key.slots());
    }
    std::vector<uint8_t> children(slots.size(), kNoChild);
    for (const NodeDef& def : kNodes) {
        if (def.node == Node::Normal) continue;
        for (unsigned key = def.firstKey; key <= def.lastKey; ++key)
            children[pickers[index(def.parent)].firstSlot + key] = static_cast<uint8_t>(def.node);
    }
    std::vector<std::vector<DecodeEntry>> bySlot(slots.size());
    for (std::size_t id = 1; id < kRows.size(); ++id) {
        const Row& row = kRows[id];
        const NodeDef& def = nodeOf(row.table);
        std::vector<DecodeEntry>& slot = bySlot[pickers[index(def.node)].firstSlot + def.key.of(row.match)];
        for (std::size_t i = 0; i < kAliases.size(); ++i) {
            if (kAliases[i].canonical != row.name) continue;
            const Row& pseudo = kAliases[i].row;
            assert((pseudo.mask & row.mask) == row.mask && (pseudo.match & row.mask) == row.match);
            slot.push_back(entryOf(pseudo, static_cast<InstrId>(kRows.size() + i)));
        }
        slot.push_back(entryOf(row, static_cast<InstrId>(id)));
    }
    for (const NodeDef& def : kNodes) {
        Decoded const unknown{kRows[kInvalidId].flags, kInvalidId, def.empty, kRows[kInvalidId].shape};
        for (std::size_t slot = pickers[index(def.node)].firstSlot, end = slot + def.key.slots(); slot < end; ++slot) {
            slots[slot] = static_cast<uint16_t>(entries.size());
            entries.insert(entries.end(), bySlot[slot].begin(), bySlot[slot].end());
            entries.push_back({0, 0, unknown, children[slot]});
        }
    }
}

std::string_view decodeTableName(DecodeTable table) { return kTableInfo[static_cast<std::size_t>(table)].name; }

const Row& row(InstrId id) {
    return id < kRows.size() ? kRows[id] : kAliases[id - kRows.size()].row;
}

uint32_t validBits(const Row& row) {
    uint32_t bits = row.mask;
    if ((row.shape & kDestSuffix) != 0) bits |= kDestBits;
    for (Operand operand : row.operands) bits |= operandBits(operand);
    return bits;
}

}  // namespace orvane::mips::detail
