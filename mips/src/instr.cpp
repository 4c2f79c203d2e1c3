// One decoded word: its queries, its disassembly text and its line in the reference corpus format.
#include <string>

#include "table.h"

namespace orvane::mips {

using detail::DecodeTable;
using detail::Row;
using detail::TextWriter;

namespace {

constexpr std::size_t kMnemonicColumn = 11;   // operands start one blank after it
constexpr std::size_t kDataCommentColumn = 40; // where the ".word" form's comment starts
constexpr std::string_view kDestLetters = "xyzw";  // bits 24, 23, 22, 21

// Mnemonic (with the VU destination suffix) and operands, the form of a valid instruction.
void writeInstruction(const Row& row, uint32_t word, uint32_t vram, TextWriter& out) {
    std::size_t const start = out.size();
    out.put(row.name);
    uint32_t const dest = (word >> 21) & 0xF;
    if ((row.shape & detail::kDestSuffix) != 0 && dest != 0) {
        out.put('.');
        for (int bit = 3; bit >= 0; --bit)
            if ((dest >> bit) & 1) out.put(kDestLetters[static_cast<std::size_t>(3 - bit)]);
    }
    std::size_t const mnemonicEnd = out.size();
    out.padTo(start + kMnemonicColumn);
    out.put(' ');
    bool printed = false;
    for (detail::Operand operand : row.operands) {
        std::size_t const before = out.size();
        if (printed) out.put(", ");
        if (detail::printOperand(operand, word, vram, out)) {
            printed = true;
        } else {
            out.truncate(before);
        }
    }
    if (!printed) out.truncate(mnemonicEnd);
}

}  // namespace

std::size_t instrIdCount() { return detail::kRows.size() + detail::kAliases.size(); }

std::string_view instrName(InstrId id) { return detail::row(id).name; }

InstrId findInstrId(std::string_view name) {
    for (std::size_t id = 0; id < instrIdCount(); ++id)
        if (detail::row(static_cast<InstrId>(id)).name == name) return static_cast<InstrId>(id);
    return kInvalidId;
}

Instr::Instr(uint32_t word, uint32_t vram) : word_(word), vram_(vram) {
    const detail::Decoded& decoded = detail::decodeWord(word);
    flags_ = decoded.flags;
    id_ = decoded.id;
    table_ = static_cast<uint8_t>(decoded.table);
    isReturn_ = (decoded.shape & detail::kReturnThroughRa) != 0 && ((word >> 21) & 0x1F) == 31;
}

bool Instr::isValid() const {
    const Row& row = detail::row(id_);
    return id_ != kInvalidId && (row.shape & detail::kGnuRejects) == 0 && (word_ & ~detail::validBits(row)) == 0;
}

std::string_view Instr::decodeTableName() const { return detail::decodeTableName(static_cast<DecodeTable>(table_)); }

std::size_t Instr::sizeForBuffer() const {
    const Row& row = detail::row(id_);
    std::size_t size = kMnemonicColumn + 1 + row.name.size() + 5;
    for (detail::Operand operand : row.operands) size += detail::operandMaxWidth(operand) + 2;
    if (!isValid()) {
        // ".word" column, " # ", the instruction, " # XXXXXXXX", " <InstrIdType: NAME>".
        size += kDataCommentColumn + 3 + 11 + 16 + decodeTableName().size();
    }
    return size;
}

std::size_t Instr::disassemble(char* out) const {
    const Row& row = detail::row(id_);
    TextWriter text(out);
    if (isValid()) {
        writeInstruction(row, word_, vram_, text);
        return text.finish();
    }
    // Data form: ".word 0x...", then the instruction it would be, the stray bits and the decode table.
    text.put(".word");
    text.padTo(kMnemonicColumn);
    text.put(" 0x");
    text.hex(word_, 8);
    text.padTo(kDataCommentColumn);
    text.put(" # ");
    writeInstruction(row, word_, vram_, text);
    text.put(" # ");
    text.hex(id_ == kInvalidId ? 0 : word_ & ~detail::validBits(row), 8);
    text.put(" <InstrIdType: ");
    text.put(decodeTableName());
    text.put('>');
    return text.finish();
}

std::string Instr::disassembly() const {
    std::string text(sizeForBuffer() + 1, '\0');
    text.resize(disassemble(text.data()));
    return text;
}

std::string_view corpusHeader() {
    return "address\tword\tid\tisBranch\tisJump\tdoesLoad\tdoesStore\tmodifiesRs\tmodifiesRt\tmodifiesRd\tdoesLink\t"
           "isTrap\tmodifiesHI\tmodifiesLO\tmodifiesFs\tmodifiesFt\tmodifiesFd\tisFunctionCall\tisReturn\t"
           "hasDelaySlot\ttext";
}

void appendCorpusLine(std::string& line, uint32_t address, uint32_t word) {
    Instr const instr(word, address);
    // Address, word, id, 17 flag columns, then the text.
    std::size_t constexpr kFixedColumns = 9 + 9 + 1 + 2 * (kDescriptorFlagCount + 3);
    std::size_t const lineStart = line.size();
    line.resize(lineStart + kFixedColumns + instr.name().size() + instr.sizeForBuffer() + 1);
    TextWriter out(line.data() + lineStart);
    out.hex(address, 8);
    out.put('\t');
    out.hex(word, 8);
    out.put('\t');
    out.put(instr.name());
    auto column = [&out](bool value) {
        out.put('\t');
        out.put(value ? '1' : '0');
    };
    for (int bit = 0; bit < kDescriptorFlagCount; ++bit) column(instr.has(static_cast<Flag>(1u << bit)));
    column(instr.isFunctionCall());
    column(instr.isReturn());
    column(instr.hasDelaySlot());
    out.put('\t');
    std::size_t const textStart = lineStart + out.size();
    line.resize(textStart + instr.disassemble(line.data() + textStart));
}

std::string corpusLine(uint32_t address, uint32_t word) {
    std::string line;
    appendCorpusLine(line, address, word);
    return line;
}

}  // namespace orvane::mips
