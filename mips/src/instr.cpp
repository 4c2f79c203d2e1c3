// One decoded word: its queries, its disassembly text and its line in the reference corpus format.
#include <algorithm>
#include <string>
#include <vector>

#include "table.h"

namespace orvane::mips {

using detail::DecodeTable;
using detail::FixedText;
using detail::Operand;
using detail::Row;
using detail::TextWriter;

namespace {

constexpr std::size_t kMnemonicColumn = 11;     // operands start one blank after it
constexpr std::size_t kDataCommentColumn = 40;  // where the ".word" form's comment starts

// The ".word" form's start: the word's digits go between these two.
constexpr std::string_view kDataWord = ".word       0x";
constexpr std::string_view kDataComment = "                   # ";
static_assert(kDataWord.size() + 8 + kDataComment.size() == kDataCommentColumn + 3);

// Buffer for one text: the longest text (checked when the tables are built) and the writer's slack.
constexpr std::size_t kTextRoom = 256;

// VU destination mask suffixes, by the mask of bits 24..21 (x = 8, y = 4, z = 2, w = 1); none for 0.
constexpr auto kDestSuffixes = [] {
    constexpr std::string_view kLetters = "xyzw";
    std::array<FixedText<8>, 16> suffixes{};
    for (uint32_t dest = 1; dest < 16; ++dest) {
        suffixes[dest].append(".");
        for (uint32_t letter = 0; letter < 4; ++letter)
            if ((dest >> (3 - letter)) & 1) suffixes[dest].append(kLetters.substr(letter, 1));
    }
    return suffixes;
}();

// An id's corpus columns after the word: its name, its descriptor flags, isFunctionCall, isReturn (as if 0) and
// hasDelaySlot, each after a tab, and the tab before the text.
using CorpusColumns = FixedText<48>;
// isReturn's digit, counted back from the end of the columns ("0\t1\t").
constexpr std::size_t kReturnDigitFromEnd = 4;
static_assert(8 + 1 + 8 + sizeof(CorpusColumns::chars) + kTextRoom <= kCorpusLineRoom,
              "a corpus line fits its announced room");

// What printing an id needs, derived once from its row.
struct IdText {
    CorpusColumns columns;
    FixedText<16> mnemonic;             // the name, blanks after it
    detail::OperandsPrinter operands = nullptr;
    bool hasOperands = false;  // any that print
    bool destSuffix = false;
    bool alwaysData = false;  // INVALID and the encodings the GNU assembler rejects
    uint32_t validBits = 0;
    uint8_t instructionWidth = 0;  // longest text of the instruction form
};

struct TextTables {
    std::vector<IdText> ids;
    std::array<FixedText<40>, detail::kDecodeTableCount> tableSuffixes{};  // " <InstrIdType: NAME>"
    static constexpr std::size_t kLongestTableSuffix = 40;

    // Out of line, so that the writers around its one call keep no registers for it.
    [[gnu::noinline]] TextTables() {
        for (std::size_t table = 0; table < detail::kDecodeTableCount; ++table)
            tableSuffixes[table].append(" <InstrIdType: ")
                .append(detail::decodeTableName(static_cast<DecodeTable>(table)))
                .append(">");
        for (std::size_t id = 0; id < instrIdCount(); ++id) {
            const Row& row = detail::row(static_cast<InstrId>(id));
            ids.push_back(idText(row));
            assert(dataFormWidth(ids.back().instructionWidth, kLongestTableSuffix) + detail::kWriterSlack <= kTextRoom);
        }
    }

    static IdText idText(const Row& row) {
        // Shorter than the operand column, so that the blanks after a name and its suffix reach it.
        assert(row.name.size() < kMnemonicColumn);
        IdText text{corpusColumns(row), FixedText<16>(row.name)};
        text.destSuffix = (row.shape & detail::kDestSuffix) != 0;
        text.alwaysData = &row == &detail::kRows[kInvalidId] || (row.shape & detail::kGnuRejects) != 0;
        text.validBits = detail::validBits(row);
        text.operands = detail::operandsPrinter(row.operands);
        assert(text.operands != nullptr);
        std::size_t operandsWidth = 0;
        for (Operand operand : row.operands) {
            if (operand == Operand::None || operand == Operand::SyncType) continue;
            operandsWidth += (text.hasOperands ? 2 : 0) + detail::operandMaxWidth(operand);
            text.hasOperands = true;
        }
        std::size_t const mnemonicWidth = row.name.size() + (text.destSuffix ? 5 : 0);
        std::size_t const width =
            text.hasOperands ? std::max(mnemonicWidth, kMnemonicColumn) + 1 + operandsWidth : mnemonicWidth;
        assert(width <= UINT8_MAX);
        text.instructionWidth = static_cast<uint8_t>(width);
        return text;
    }

    static CorpusColumns corpusColumns(const Row& row) {
        CorpusColumns columns;
        columns.append("\t").append(row.name);
        for (int bit = 0; bit < kDescriptorFlagCount; ++bit) columns.append((row.flags >> bit) & 1 ? "\t1" : "\t0");
        columns.append((row.flags & kDoesLink) != 0 ? "\t1" : "\t0");
        columns.append("\t0");
        columns.append((row.flags & (kIsBranch | kIsJump)) != 0 ? "\t1" : "\t0");
        return columns.append("\t");
    }

    // The ".word" form: its head, the instruction, " # ", the stray bits and the decode table's suffix.
    static std::size_t dataFormWidth(std::size_t instructionWidth, std::size_t tableSuffixWidth) {
        return kDataCommentColumn + 3 + instructionWidth + 3 + 8 + tableSuffixWidth;
    }
};

[[gnu::always_inline]] inline const TextTables& textTables() {
    static const TextTables tables;
    return tables;
}

// False for the ".word" data form.
bool isValidText(const IdText& text, uint32_t word) { return !text.alwaysData && (word & ~text.validBits) == 0; }

// jr through $ra.
bool returnsThroughRa(const detail::Decoded& decoded, uint32_t word) {
    return (decoded.shape & detail::kReturnThroughRa) != 0 && ((word >> 21) & 0x1F) == 31;
}

// The text of a word: the instruction, mnemonic (with the VU destination suffix) and operands, or the data form
// with the instruction it would be, the stray bits and the decode table. Inlined into its few callers, so that
// the writer's cursor stays in a register.
[[gnu::always_inline]] inline void writeText(const IdText& text, uint32_t word, uint32_t vram, uint8_t table,
                                             TextWriter& out) {
    bool const valid = isValidText(text, word);
    if (!valid) {
        out.put(kDataWord);
        out.hex8(word);
        out.put(kDataComment);
    }
    char* const start = out.cursor();
    out.put(text.mnemonic);
    if (text.destSuffix) out.put(kDestSuffixes[(word >> 21) & 0xF]);
    if (text.hasOperands) {
        // The blanks up to the operand column came with the mnemonic and its suffix.
        out.moveTo(text.operands(word, vram, std::max(out.cursor(), start + kMnemonicColumn) + 1));
    }
    if (!valid) {
        const TextTables& tables = textTables();
        out.put(" # ");
        out.hex8(word & ~text.validBits);  // INVALID's valid bits are all bits
        out.put(tables.tableSuffixes[table]);
    }
}

// The text into a buffer of kTextRoom bytes; returns its length.
std::size_t writeText(const Instr& instr, char* buffer) {
    TextWriter writer(buffer);
    writeText(textTables().ids[instr.id()], instr.word(), instr.vram(), instr.decodeTableIndex(), writer);
    return writer.size();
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
    isReturn_ = returnsThroughRa(decoded, word);
}

bool Instr::isValid() const { return isValidText(textTables().ids[id_], word_); }

std::string_view Instr::decodeTableName() const { return detail::decodeTableName(static_cast<DecodeTable>(table_)); }

std::size_t Instr::sizeForBuffer() const {
    const TextTables& tables = textTables();
    std::size_t const instruction = tables.ids[id_].instructionWidth;
    if (isValid()) return instruction;
    return TextTables::dataFormWidth(instruction, tables.tableSuffixes[table_].length);
}

std::size_t Instr::disassemble(char* out) const {
    char text[kTextRoom];
    std::size_t const size = writeText(*this, text);
    std::memcpy(out, text, size);
    out[size] = '\0';
    return size;
}

std::string Instr::disassembly() const {
    char text[kTextRoom];
    return std::string(text, writeText(*this, text));
}

std::string_view corpusHeader() {
    return "address\tword\tid\tisBranch\tisJump\tdoesLoad\tdoesStore\tmodifiesRs\tmodifiesRt\tmodifiesRd\tdoesLink\t"
           "isTrap\tmodifiesHI\tmodifiesLO\tmodifiesFs\tmodifiesFt\tmodifiesFd\tisFunctionCall\tisReturn\t"
           "hasDelaySlot\ttext";
}

char* writeCorpusLine(char* out, uint32_t address, uint32_t word) {
    TextWriter line(out);
    line.hex8(address);
    line.put('\t');
    line.hex8(word);
    return writeCorpusColumns(line.cursor(), address, word);
}

char* writeCorpusColumns(char* out, uint32_t address, uint32_t word) {
    const detail::Decoded& decoded = detail::decodeWord(word);
    const IdText& text = textTables().ids[decoded.id];
    TextWriter line(out);
    line.put(text.columns);
    line.cursor()[-static_cast<std::ptrdiff_t>(kReturnDigitFromEnd)] = returnsThroughRa(decoded, word) ? '1' : '0';
    writeText(text, word, address, static_cast<uint8_t>(decoded.table), line);
    return line.cursor();
}

std::string corpusLine(uint32_t address, uint32_t word) {
    char line[kCorpusLineRoom];
    return std::string(line, writeCorpusLine(line, address, word));
}

}  // namespace orvane::mips
