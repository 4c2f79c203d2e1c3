// Function discovery: the starts of a program's functions from its symbols, a function list and its code and data.
//
// A wrong guess must never give a wrong result. Every word of code from a section's first start on belongs to some
// function, so a missed start leaves its code inside the function before it, where a jump or call to it finds no
// entry and stops the program with the address. A false start cuts a function in two: its first part falls
// through into the second by way of the runtime, and branches across the cut become entries, so the cost is speed.
// Two cuts would break that: one between a branch and its delay slot, and one inside a switch whose table then
// names code of another function; starts in delay slots and at the targets of resolved tables are refused.
#include "eerecompile/function_discovery.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "eegen/r5900_decoder.h"
#include "mips/facts.h"
#include "mips/r5900.h"

namespace eerecompile {
namespace {

namespace mips = orvane::mips;

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

constexpr uint32_t kStackPointer = 29;
constexpr uint32_t kReturnAddress = 31;
// Compilers align function starts with at most a few words of NOP padding.
constexpr uint32_t kMaxPaddingWords = 8;

uint32_t rsOf(uint32_t word) { return (word >> 21) & 31u; }
uint32_t rtOf(uint32_t word) { return (word >> 16) & 31u; }
uint32_t rdOf(uint32_t word) { return (word >> 11) & 31u; }
uint32_t immediateOf(uint32_t word) { return word & 0xFFFFu; }
uint32_t signedImmediateOf(uint32_t word) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(word & 0xFFFFu)));
}

// The instructions discovery tells apart, by the table's ids.
struct Ids {
    mips::InstrId lui = mips::findInstrId("lui");
    mips::InstrId addiu = mips::findInstrId("addiu");
    mips::InstrId ori = mips::findInstrId("ori");
    mips::InstrId addu = mips::findInstrId("addu");
    mips::InstrId lw = mips::findInstrId("lw");
    mips::InstrId sltiu = mips::findInstrId("sltiu");
    mips::InstrId j = mips::findInstrId("j");
    mips::InstrId jal = mips::findInstrId("jal");
    mips::InstrId jr = mips::findInstrId("jr");
    mips::InstrId jalr = mips::findInstrId("jalr");
    mips::InstrId b = mips::findInstrId("b");
    mips::InstrId eret = mips::findInstrId("eret");
    mips::InstrId breakpoint = mips::findInstrId("break");
};

const Ids& ids() {
    static const Ids kIds;
    return kIds;
}

// The target of a direct jump or branch at `address`, if the word is one.
std::optional<uint32_t> directTarget(const mips::Instr& instruction, uint32_t address) {
    if (instruction.has(mips::kIsBranch)) {
        return address + 4 + (signedImmediateOf(instruction.word()) << 2);
    }
    if (instruction.id() == ids().j || instruction.id() == ids().jal) {
        return ((address + 4) & 0xF0000000u) | ((instruction.word() & 0x03FFFFFFu) << 2);
    }
    return std::nullopt;
}

// The first word of most prologues: ADDIU $sp, $sp, -N makes room on the stack.
bool isPrologue(uint32_t word) {
    return mips::Instr(word, 0).id() == ids().addiu && rsOf(word) == kStackPointer && rtOf(word) == kStackPointer &&
           static_cast<int32_t>(signedImmediateOf(word)) < 0;
}

// After this word and its delay slot the code never goes on to the next word.
bool endsFlowAfterSlot(const mips::Instr& instruction) {
    return mips::facts(instruction.id()).has(mips::kEndsBlock);
}

// The registers a word may write, one bit each: its fields' and its link's.
uint32_t writtenRegisters(const mips::Instr& instruction) {
    const mips::Facts& facts = mips::factsOf(instruction.word());
    const bool linksRa = (facts.implicit.written & mips::kReturnAddress) != 0;
    return mips::registersOf(instruction.word(), facts.gpr.written) | (linksRa ? 1u << kReturnAddress : 0u);
}

struct CodeRange {
    uint32_t begin = 0;
    uint32_t end = 0;
    const uint8_t* bytes = nullptr;
    const ElfSection* section = nullptr;
};

struct Start {
    FunctionEvidence evidence;
    std::string name;
    uint32_t size = 0;  // 0: to the next start
};

// What one pass over every word of code collects.
struct CodeFacts {
    std::vector<uint32_t> calls;  // targets of JAL, the linking branches, and JALR through an address built in code
    std::vector<std::pair<uint32_t, uint32_t>> jumps;        // J: source, target
    std::vector<std::pair<uint32_t, uint32_t>> transfers;    // every direct jump and branch but JAL, by source
    std::vector<uint32_t> codeAddresses;                     // addresses of code built in registers
    std::vector<uint32_t> registerJumps;  // JR through another register than $ra to an unknown target, ascending
    std::vector<std::pair<uint32_t, uint32_t>> tableReads;  // such a JR to a word of a table: JR, table address
    std::vector<uint32_t> dataAddresses;  // addresses of data the code builds or loads from, ascending
};

// What a register is known to hold at a point of a linear pass over the code.
struct Known {
    enum Kind : uint8_t {
        Nothing,
        Upper,      // value: what a LUI loaded
        Address,    // value: an address a LUI and an ADDIU or ORI built
        Indexed,    // value: such an address, or a LUI's value, plus an index
        TableWord,  // value: the address of a table, a word of which a LW read at an index
    } kind = Nothing;
    uint32_t value = 0;
    uint32_t reg = 0;  // the register that holds it, for a result
};

class Discovery {
public:
    explicit Discovery(const ElfImage& image) : image_(image), sections_(generatorSections(image)) {
        for (const ElfSection& section : image.sections()) {
            // Instructions are whole aligned words; a section that cannot hold one, or that runs past the end of the
            // address space, holds no code.
            if (section.allocated && section.executable && section.hasBytes && section.size >= 4 &&
                section.address % 4 == 0 && uint64_t{section.address} + section.size <= UINT32_MAX) {
                ranges_.push_back({section.address, static_cast<uint32_t>(section.address + (section.size & ~3u)),
                                   image.sectionData(section), &section});
            }
        }
        std::sort(ranges_.begin(), ranges_.end(), [](const CodeRange& a, const CodeRange& b) {
            return a.begin < b.begin;
        });
        refuseOverlappingCode(image);
    }

    std::vector<FoundFunction> run(const std::vector<ListedFunction>& listed) {
        addSymbols();
        addListed(listed);
        addEntry();
        const CodeFacts facts = scanCode();
        for (uint32_t target : facts.calls) {
            addGuess(target, FunctionEvidence::Call);
        }
        addCodeAfterFunctions();

        // Switch tables are read by the generator's own analysis over the functions known so far, so that no guess
        // below cuts a switch from the cases its table names.
        findTables(facts);
        const std::vector<uint32_t> strong = startList();
        addTableWords(facts, strong);
        findEndlessFunctions(strong);
        for (const auto& [source, target] : facts.jumps) {
            if (!sameRegion(strong, source, target) && looksLikeStart(target)) {
                addGuess(target, FunctionEvidence::TailJump);
            }
        }
        for (uint32_t address : facts.codeAddresses) {
            if (looksLikeStart(address)) {
                addGuess(address, FunctionEvidence::CodeAddress);
            }
        }
        for (uint32_t address : dataPointers()) {
            if (looksLikeStart(address)) {
                addGuess(address, FunctionEvidence::DataPointer);
            }
        }
        addCodeAfterReturns(facts);
        std::vector<FoundFunction> found = functions();
        markEveryWordEntries(facts, strong, found);
        return found;
    }

private:
    // A function's words are read from the one section that holds its start, so no two may hold the same address.
    static void refuseOverlappingCode(const ElfImage& image) {
        std::vector<std::pair<uint64_t, uint64_t>> code;
        for (const ElfSection& section : image.sections()) {
            if (section.allocated && section.executable && section.hasBytes && section.size != 0) {
                code.emplace_back(section.address, uint64_t{section.address} + section.size);
            }
        }
        std::sort(code.begin(), code.end());
        uint64_t farthest = 0;
        for (const auto& [begin, end] : code) {
            if (begin < farthest) {
                fail("The ELF file has code sections that overlap.");
            }
            farthest = std::max(farthest, end);
        }
    }

    const CodeRange* rangeHolding(uint32_t address) const {
        const auto after = std::upper_bound(ranges_.begin(), ranges_.end(), address,
                                            [](uint32_t a, const CodeRange& r) { return a < r.begin; });
        if (after == ranges_.begin()) {
            return nullptr;
        }
        const CodeRange& range = *std::prev(after);
        return address < range.end ? &range : nullptr;
    }

    uint32_t wordAt(const CodeRange& range, uint32_t address) const {
        uint32_t word;
        std::memcpy(&word, range.bytes + (address - range.begin), 4);
        return word;
    }

    // Function symbols in code: a sized one must cover whole instructions inside its section.
    void addSymbols() {
        for (const ElfSymbol& symbol : image_.symbols()) {
            const CodeRange* range = symbol.isFunction ? rangeHolding(symbol.address) : nullptr;
            if (range == nullptr) {
                continue;
            }
            if (symbol.size != 0) {
                checkExtent(symbol.name, symbol.address, symbol.size, *range->section);
            }
            if (symbol.address % 4 != 0) {
                continue;
            }
            // The first sized symbol at an address wins, else the first one.
            const auto [at, added] = starts_.try_emplace(symbol.address, Start{FunctionEvidence::Symbol, symbol.name,
                                                                               symbol.size});
            if (!added && at->second.size == 0 && symbol.size != 0) {
                at->second = {FunctionEvidence::Symbol, symbol.name, symbol.size};
            }
        }
    }

    static void checkExtent(const std::string& name, uint32_t address, uint32_t size, const ElfSection& section) {
        if (address % 4 != 0 || size % 4 != 0) {
            fail(fmt::format("Function {} at 0x{:x} is not made of whole instructions.", name, address));
        }
        if (uint64_t{address} + size > uint64_t{section.address} + section.size) {
            fail(fmt::format("Function {} at 0x{:x} runs past the end of section {}.", name, address, section.name));
        }
    }

    // A listed function names and sizes the start, over a symbol's.
    void addListed(const std::vector<ListedFunction>& listed) {
        for (const ListedFunction& function : listed) {
            const CodeRange* range = rangeHolding(function.address);
            if (range == nullptr || function.address % 4 != 0) {
                fail(fmt::format("The function list names 0x{:x}, which is not an instruction of the program's code.",
                                 function.address));
            }
            if (inDelaySlot(*range, function.address)) {
                fail(fmt::format("The function list names 0x{:x}, the delay slot of the jump or branch before it.",
                                 function.address));
            }
            const std::string name = function.name.empty() ? fmt::format("function_{:x}", function.address)
                                                           : function.name;
            if (function.size != 0) {
                checkExtent(name, function.address, function.size, *range->section);
            }
            auto [at, added] = starts_.try_emplace(function.address, Start{FunctionEvidence::List, name, function.size});
            if (!added) {
                if (!function.name.empty()) {
                    at->second.name = function.name;
                }
                if (function.size != 0) {
                    at->second.size = function.size;
                }
            }
        }
        collectOwned();
    }

    void addEntry() {
        const uint32_t entry = image_.entry();
        if (rangeHolding(entry) == nullptr || entry % 4 != 0) {
            fail(fmt::format("The ELF file's entry point 0x{:x} is not in its code.", entry));
        }
        starts_.try_emplace(entry, Start{FunctionEvidence::Entry, "", 0});
    }

    // The sized functions own their words: no guess starts strictly inside one.
    void collectOwned() {
        owned_.clear();
        ownedEnds_.clear();
        uint32_t farthest = 0;
        for (const auto& [start, claim] : starts_) {
            if (claim.size != 0) {
                farthest = std::max(farthest, start + claim.size);
                owned_.push_back({start, farthest});
                ownedEnds_.insert(start + claim.size);
            }
        }
    }

    bool insideOwned(uint32_t address) const {
        const auto after = std::lower_bound(owned_.begin(), owned_.end(), address,
                                            [](const Owned& o, uint32_t a) { return o.start < a; });
        return after != owned_.begin() && std::prev(after)->farthestEnd > address;
    }

    // Whether the word before the address is a jump or branch, so the address is its delay slot.
    bool inDelaySlot(const CodeRange& range, uint32_t address) const {
        return address > range.begin && mips::Instr(wordAt(range, address - 4), address - 4).hasDelaySlot();
    }

    void addGuess(uint32_t address, FunctionEvidence evidence) {
        const CodeRange* range = rangeHolding(address);
        if (range == nullptr || address % 4 != 0 || starts_.contains(address) || insideOwned(address) ||
            inDelaySlot(*range, address) || tableTargets_.contains(address)) {
            return;
        }
        starts_.emplace(address, Start{evidence, "", 0});
    }

    // Code where a function may begin: at the start of its section, after code that never runs on into it (and any
    // NOP padding), after a sized function, or at a prologue that makes room on the stack.
    bool looksLikeStart(uint32_t address) const {
        const CodeRange* range = rangeHolding(address);
        if (range == nullptr || address % 4 != 0) {
            return false;
        }
        if (isPrologue(wordAt(*range, address))) {
            return true;
        }
        const uint32_t wordsBefore = (address - range->begin) / 4;
        for (uint32_t padding = 0; padding <= std::min(kMaxPaddingWords, wordsBefore); ++padding) {
            const uint32_t after = address - padding * 4;
            if (padding > 0 && wordAt(*range, after) != 0) {
                return false;
            }
            if (after == range->begin || endsOwnedFunction(after) || flowEndsBefore(*range, after)) {
                return true;
            }
        }
        return false;
    }

    bool endsOwnedFunction(uint32_t address) const { return ownedEnds_.contains(address); }

    CodeFacts scanCode() const {
        CodeFacts facts;
        for (const CodeRange& range : ranges_) {
            std::array<Known, 32> known{};
            for (uint32_t address = range.begin; address < range.end; address += 4) {
                const uint32_t word = wordAt(range, address);
                const mips::Instr instruction(word, address);
                noteTransfer(instruction, address, known[rsOf(word)], facts);
                const Known result = knownResult(instruction, known);
                if (result.kind == Known::Address && rangeHolding(result.value) != nullptr) {
                    if (result.value % 4 == 0) {
                        facts.codeAddresses.push_back(result.value);
                    }
                } else if (result.kind == Known::Address || result.kind == Known::TableWord) {
                    facts.dataAddresses.push_back(result.value);
                } else if (instruction.has(mips::kDoesLoad) && known[rsOf(word)].kind == Known::Upper) {
                    facts.dataAddresses.push_back(known[rsOf(word)].value + signedImmediateOf(word));
                }
                const uint32_t written = writtenRegisters(instruction);
                for (uint32_t reg = 0; reg < 32; ++reg) {
                    if ((written >> reg & 1u) != 0) {
                        known[reg] = {};
                    }
                }
                if (result.kind != Known::Nothing && result.reg != 0) {
                    known[result.reg] = result;
                }
            }
        }
        std::sort(facts.transfers.begin(), facts.transfers.end());
        std::sort(facts.registerJumps.begin(), facts.registerJumps.end());
        std::sort(facts.dataAddresses.begin(), facts.dataAddresses.end());
        return facts;
    }

    // What the word leaves in the register it writes, in the shapes compilers build addresses and read tables with:
    // LUI; ADDIU or ORI on it; ADDU of an index to either; LW from that sum.
    static Known knownResult(const mips::Instr& instruction, const std::array<Known, 32>& known) {
        const uint32_t word = instruction.word();
        const mips::InstrId id = instruction.id();
        const Known& base = known[rsOf(word)];
        if (id == ids().lui) {
            return {Known::Upper, immediateOf(word) << 16, rtOf(word)};
        }
        if ((id == ids().addiu || id == ids().ori) && base.kind == Known::Upper) {
            return {Known::Address,
                    id == ids().addiu ? base.value + signedImmediateOf(word) : base.value | immediateOf(word),
                    rtOf(word)};
        }
        if (id == ids().addu) {
            const Known& other = known[rtOf(word)];
            const bool left = base.kind == Known::Upper || base.kind == Known::Address;
            const bool right = other.kind == Known::Upper || other.kind == Known::Address;
            if (left != right && rdOf(word) != 0) {
                return {Known::Indexed, left ? base.value : other.value, rdOf(word)};
            }
        }
        if (id == ids().lw && base.kind == Known::Indexed && rtOf(word) != 0) {
            return {Known::TableWord, base.value + signedImmediateOf(word), rtOf(word)};
        }
        return {};
    }

    // `source`: what the register the word reads as rs is known to hold.
    static void noteTransfer(const mips::Instr& instruction, uint32_t address, const Known& source,
                             CodeFacts& facts) {
        if (instruction.id() == ids().jr && rsOf(instruction.word()) != kReturnAddress) {
            if (source.kind == Known::Address) {
                facts.transfers.emplace_back(address, source.value);
                return;
            }
            facts.registerJumps.push_back(address);
            if (source.kind == Known::TableWord) {
                facts.tableReads.emplace_back(address, source.value);
            }
            return;
        }
        if (instruction.id() == ids().jalr) {
            if (source.kind == Known::Address) {
                facts.calls.push_back(source.value);
            }
            return;
        }
        const std::optional<uint32_t> target = directTarget(instruction, address);
        if (!target) {
            return;
        }
        if (instruction.isFunctionCall()) {
            facts.calls.push_back(*target);
        }
        if (instruction.id() == ids().j) {
            facts.jumps.emplace_back(address, *target);
        }
        if (instruction.id() != ids().jal) {
            facts.transfers.emplace_back(address, *target);
        }
    }

    // The first code of each section before its first start, and the first code after each sized function that
    // the next start does not begin: code without a symbol between the functions that have one.
    void addCodeAfterFunctions() {
        std::vector<uint32_t> gaps;
        for (const CodeRange& range : ranges_) {
            gaps.push_back(range.begin);
        }
        gaps.insert(gaps.end(), ownedEnds_.begin(), ownedEnds_.end());
        for (uint32_t gap : gaps) {
            const CodeRange* range = rangeHolding(gap);
            if (range == nullptr) {
                continue;
            }
            const auto next = starts_.lower_bound(gap);
            const uint32_t limit = next == starts_.end() ? range->end : std::min(next->first, range->end);
            uint32_t code = gap;
            while (code < limit && wordAt(*range, code) == 0) {
                code += 4;
            }
            if (code < limit && !insideOwned(code)) {
                starts_.emplace(code, Start{FunctionEvidence::AfterFunction, "", 0});
            }
        }
    }

    std::vector<uint32_t> startList() const {
        std::vector<uint32_t> list;
        list.reserve(starts_.size());
        for (const auto& [start, claim] : starts_) {
            list.push_back(start);
        }
        return list;
    }

    // The function of `starts` that holds the address: [start, end), bounded by its section.
    std::pair<uint32_t, uint32_t> regionOf(const std::vector<uint32_t>& starts, uint32_t address) const {
        const CodeRange* range = rangeHolding(address);
        if (range == nullptr) {
            return {address, address};
        }
        const auto after = std::upper_bound(starts.begin(), starts.end(), address);
        const uint32_t begin = after == starts.begin() ? range->begin : std::max(*std::prev(after), range->begin);
        const uint32_t end = after == starts.end() ? range->end : std::min(*after, range->end);
        return {begin, end};
    }

    bool sameRegion(const std::vector<uint32_t>& starts, uint32_t a, uint32_t b) const {
        return regionOf(starts, a) == regionOf(starts, b);
    }

    // The targets of the switch tables the generator resolves in the functions known so far.
    void findTables(const CodeFacts& facts) {
        if (facts.registerJumps.empty()) {
            return;
        }
        const std::vector<uint32_t> starts = startList();
        eegen::CodeGenerator generator({}, sections_);
        generator.setEmissionMode(eegen::EmissionMode::Fast);
        generator.setGuessTableBases(false);  // addTableWords reads the tables whose base is not followed
        const eegen::R5900Decoder decoder;
        std::unordered_set<uint32_t> analysed;
        std::vector<eegen::Instruction> instructions;
        for (uint32_t jump : facts.registerJumps) {
            const auto [begin, end] = regionOf(starts, jump);
            if (!analysed.insert(begin).second) {
                continue;
            }
            const CodeRange& range = *rangeHolding(jump);
            instructions.clear();
            for (uint32_t address = begin; address < end; address += 4) {
                instructions.push_back(decoder.decodeInstruction(address, wordAt(range, address), false));
            }
            eegen::Function function;
            function.start = begin;
            function.end = end;
            const eegen::AnalysisResult analysis = generator.collectInternalBranchTargets(function, instructions,
                                                                                          nullptr);
            for (const auto& [address, targets] : analysis.jumpTableTargets) {
                if (mips::Instr(wordAt(range, address), address).id() != ids().jr) {
                    continue;
                }
                tables_[address] = targets;
                tableTargets_.insert(targets.begin(), targets.end());
            }
        }
    }

    // The switch tables the generator's analysis does not resolve (their bound is checked on another register, say)
    // but whose read the code shows: the words from the table's address on that point into the function of the JR,
    // no more than the bound an SLTIU shortly before the JR checks, and up to the next data the code refers to.
    void addTableWords(const CodeFacts& facts, const std::vector<uint32_t>& starts) {
        constexpr uint32_t kBoundWindow = 16;
        for (const auto& [jump, table] : facts.tableReads) {
            if (tables_.contains(jump)) {
                continue;
            }
            const auto [begin, end] = regionOf(starts, jump);
            const CodeRange& range = *rangeHolding(jump);
            std::optional<uint32_t> bound;
            for (uint32_t address = jump; address > begin && jump - address < kBoundWindow * 4 && !bound;) {
                address -= 4;
                const uint32_t word = wordAt(range, address);
                if (mips::Instr(word, address).id() == ids().sltiu) {
                    bound = immediateOf(word);
                }
            }
            if (!bound) {
                continue;
            }
            const auto next = std::upper_bound(facts.dataAddresses.begin(), facts.dataAddresses.end(), table);
            const uint64_t limit = next == facts.dataAddresses.end() ? uint64_t{UINT32_MAX} + 1 : *next;
            std::vector<uint32_t>& targets = tables_[jump];
            for (uint32_t index = 0; index < *bound && table + uint64_t{index} * 4 + 4 <= limit; ++index) {
                const uint32_t address = table + index * 4;
                const ElfSection* section = image_.sectionHolding(address, 4);
                if (section == nullptr || address % 4 != 0) {
                    break;
                }
                uint32_t target;
                std::memcpy(&target, image_.sectionData(*section) + (address - section->address), 4);
                if (target < begin || target >= end || target % 4 != 0) {
                    break;
                }
                targets.push_back(target);
                tableTargets_.insert(target);
            }
        }
    }

    // Words of data that point at code. Code sections are read too: without a section table, read-only data shares
    // the segment of the code.
    std::vector<uint32_t> dataPointers() const {
        std::vector<uint32_t> pointers;
        for (const ElfSection& section : image_.sections()) {
            if (!section.allocated || !section.hasBytes) {
                continue;
            }
            const uint8_t* bytes = image_.sectionData(section);
            // In 64 bits: a section that starts in the last word of the address space must not wrap to 0.
            const uint64_t first = (uint64_t{section.address} + 3) & ~uint64_t{3};
            for (uint64_t address = first; address + 4 <= uint64_t{section.address} + section.size; address += 4) {
                uint32_t word;
                std::memcpy(&word, bytes + (address - section.address), 4);
                if (word % 4 == 0 && rangeHolding(word) != nullptr) {
                    pointers.push_back(word);
                }
            }
        }
        std::sort(pointers.begin(), pointers.end());
        pointers.erase(std::unique(pointers.begin(), pointers.end()), pointers.end());
        return pointers;
    }

    // Within each function without a size: code after a return or a jump, past any padding, that no branch, jump
    // or switch table of the code before it reaches starts a function of its own. A jump through a register that
    // no table explains may go anywhere, so no cut follows it.
    void addCodeAfterReturns(const CodeFacts& facts) {
        const std::vector<uint32_t> starts = startList();
        findEndlessFunctions(starts);
        auto transfer = facts.transfers.begin();
        for (size_t index = 0; index < starts.size(); ++index) {
            const uint32_t begin = starts[index];
            const Start& claim = starts_.at(begin);
            const CodeRange& range = *rangeHolding(begin);
            const uint32_t end = index + 1 < starts.size() ? std::min(starts[index + 1], range.end) : range.end;
            if (claim.size != 0) {
                continue;
            }
            transfer = std::lower_bound(facts.transfers.begin(), facts.transfers.end(), std::pair(begin, 0u));
            uint32_t reach = begin;  // the farthest address of [begin, end) that the code so far reaches
            for (uint32_t address = begin + 4; address < end; address += 4) {
                const uint32_t previous = address - 4;
                for (; transfer != facts.transfers.end() && transfer->first <= previous; ++transfer) {
                    if (transfer->second < end) {
                        reach = std::max(reach, transfer->second);
                    }
                }
                reach = std::max(reach, registerJumpReach(facts, previous, end));
                if (reach >= address || address < begin + 8) {
                    continue;
                }
                uint32_t code = address;
                while (code < end && wordAt(range, code) == 0) {
                    code += 4;
                }
                // A prologue where a call returns follows a call that never returns: compilers adjust the stack
                // pointer by a constant only on the way into and out of a function.
                const bool afterCall = mips::Instr(wordAt(range, address - 8), address - 8).isFunctionCall() &&
                                       code < end && isPrologue(wordAt(range, code));
                if (code < end && (afterCall || flowEndsBefore(range, address)) && !tableTargets_.contains(code)) {
                    starts_.emplace(code, Start{FunctionEvidence::AfterReturn, "", 0});
                    reach = code;
                    address = code;
                }
            }
        }
    }

    // How far a jump through a register at the address may reach within [.., end): a resolved table's farthest
    // target, the end for any other jump whose target is not known, nothing for other words.
    uint32_t registerJumpReach(const CodeFacts& facts, uint32_t address, uint32_t end) const {
        if (!std::binary_search(facts.registerJumps.begin(), facts.registerJumps.end(), address)) {
            return 0;
        }
        const auto table = tables_.find(address);
        if (table == tables_.end()) {
            return end;
        }
        uint32_t reach = 0;
        for (uint32_t target : table->second) {
            if (target < end) {
                reach = std::max(reach, target);
            }
        }
        return reach;
    }

    // Whether the code before the address never runs on into it: a return or jump and its delay slot, a call of a
    // function that never returns and its delay slot, or a breakpoint end there.
    bool flowEndsBefore(const CodeRange& range, uint32_t address) const {
        if (address < range.begin + 4) {
            return false;
        }
        const mips::Instr before(wordAt(range, address - 4), address - 4);
        if (before.id() == ids().breakpoint || before.id() == ids().eret) {
            return true;
        }
        if (address < range.begin + 8) {
            return false;
        }
        const mips::Instr jump(wordAt(range, address - 8), address - 8);
        if (jump.id() == ids().jal) {
            return endless_.contains(*directTarget(jump, address - 8));
        }
        return endsFlowAfterSlot(jump);
    }

    // The functions of `starts` that never return (exit, abort): no jump through a register, no jump or branch out
    // of the function, and its last words do not run on into the next one (a call of another such function may end
    // it, so the search repeats a few times).
    void findEndlessFunctions(const std::vector<uint32_t>& starts) {
        constexpr int kRounds = 8;
        endless_.clear();
        std::vector<std::pair<uint32_t, uint32_t>> closed;  // functions that stay inside themselves: [begin, end)
        for (size_t index = 0; index < starts.size(); ++index) {
            const uint32_t begin = starts[index];
            const CodeRange& range = *rangeHolding(begin);
            const uint32_t end = index + 1 < starts.size() ? std::min(starts[index + 1], range.end) : range.end;
            bool leaves = false;
            for (uint32_t address = begin; address < end && !leaves; address += 4) {
                const mips::Instr instruction(wordAt(range, address), address);
                const std::optional<uint32_t> target = directTarget(instruction, address);
                leaves = instruction.id() == ids().jr || instruction.id() == ids().eret ||
                         (target && !instruction.isFunctionCall() && (*target < begin || *target >= end));
            }
            if (!leaves) {
                closed.emplace_back(begin, end);
            }
        }
        for (int round = 0; round < kRounds; ++round) {
            const size_t before = endless_.size();
            for (const auto& [begin, end] : closed) {
                if (!endless_.contains(begin) && end - begin >= 8 && flowEndsBefore(*rangeHolding(begin), end)) {
                    endless_.insert(begin);
                }
            }
            if (endless_.size() == before) {
                break;
            }
        }
    }

    // The generator makes every word of a function an entry when a jump through a register in it stays unresolved.
    // Where discovery cut the code around such a jump (at a pointer to a case, say), the jump may also land in the
    // other parts of what the functions known before the guesses held: every word of those becomes an entry too.
    // Tables are read as the exact mode reads them, the stricter way.
    void markEveryWordEntries(const CodeFacts& facts, const std::vector<uint32_t>& strong,
                              std::vector<FoundFunction>& found) const {
        const eegen::CodeGenerator generator({}, sections_);
        const eegen::R5900Decoder decoder;
        std::vector<eegen::Instruction> instructions;
        std::unordered_map<size_t, eegen::AnalysisResult> analyses;  // by index in `found`
        const auto byStart = [](const FoundFunction& f, uint32_t address) { return f.start < address; };
        for (uint32_t jump : facts.registerJumps) {
            const auto after = std::lower_bound(found.begin(), found.end(), jump + 1, byStart);
            if (after == found.begin() || jump - std::prev(after)->start >= std::prev(after)->size) {
                continue;
            }
            const size_t holder = static_cast<size_t>(std::prev(after) - found.begin());
            auto analysis = analyses.find(holder);
            if (analysis == analyses.end()) {
                const FoundFunction& function = found[holder];
                const CodeRange& range = *rangeHolding(function.start);
                instructions.clear();
                for (uint32_t address = function.start; address - function.start < function.size; address += 4) {
                    instructions.push_back(decoder.decodeInstruction(address, wordAt(range, address), false));
                }
                eegen::Function emitted;
                emitted.start = function.start;
                emitted.end = function.start + function.size;
                analysis =
                    analyses.emplace(holder, generator.collectInternalBranchTargets(emitted, instructions, nullptr))
                        .first;
            }
            if (analysis->second.jumpTableTargets.contains(jump)) {
                continue;
            }
            const auto [begin, end] = regionOf(strong, jump);
            for (auto part = std::lower_bound(found.begin(), found.end(), begin, byStart);
                 part != found.end() && part->start < end; ++part) {
                if (static_cast<size_t>(part - found.begin()) != holder) {
                    part->entryAtEveryWord = true;
                }
            }
        }
    }

    std::vector<FoundFunction> functions() const {
        std::vector<FoundFunction> found;
        found.reserve(starts_.size());
        for (auto at = starts_.begin(); at != starts_.end(); ++at) {
            const auto& [start, claim] = *at;
            const CodeRange& range = *rangeHolding(start);
            uint32_t size = claim.size;
            if (size == 0) {
                const auto next = std::next(at);
                const uint32_t end = next == starts_.end() ? range.end : std::min(next->first, range.end);
                size = end - start;
                // A jump or branch whose delay slot lies past the end (data at the end of a section, as the code
                // segment of a file without section table ends) is left out: no code runs into it.
                if (inDelaySlot(range, end)) {
                    size -= 4;
                }
                if (size == 0) {
                    continue;
                }
            }
            std::string name = claim.name.empty() ? fmt::format("function_{:x}", start) : claim.name;
            found.push_back({start, size, std::move(name), claim.evidence});
        }
        return found;
    }

    const ElfImage& image_;
    std::vector<eegen::Section> sections_;
    std::vector<CodeRange> ranges_;  // the code sections, by address
    std::map<uint32_t, Start> starts_;
    struct Owned {
        uint32_t start;
        uint32_t farthestEnd;  // the farthest end of this sized function and those that start before it
    };
    std::vector<Owned> owned_;  // the sized functions, by start
    std::unordered_set<uint32_t> ownedEnds_;
    std::unordered_map<uint32_t, std::vector<uint32_t>> tables_;  // JR address -> the targets of its table
    std::unordered_set<uint32_t> tableTargets_;
    std::unordered_set<uint32_t> endless_;  // starts of the functions that never return
};

// Parses a number of the function list: hexadecimal with 0x, decimal otherwise, or hexadecimal alone when `hex`.
std::optional<uint32_t> parseNumber(std::string_view text, bool hex) {
    int base = hex ? 16 : 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty() || text.size() > 8 + (base == 10 ? 2 : 0)) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    if (value > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

// The characters of a function's name in a function list: those of symbol names that compilers make (C and C++
// identifiers, and the '.' and '$' of their local copies, such as "f.constprop.0").
bool isNameCharacter(char c) {
    return c == '_' || c == '.' || c == '$' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9');
}

bool isName(std::string_view text) {
    return !text.empty() && !(text.front() >= '0' && text.front() <= '9') &&
           std::all_of(text.begin(), text.end(), isNameCharacter);
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
        const size_t begin = line.find_first_not_of(" \t\r", at);
        if (begin == std::string_view::npos) {
            break;
        }
        const size_t end = std::min(line.find_first_of(" \t\r", begin), line.size());
        fields.push_back(line.substr(begin, end - begin));
        at = end;
    }
    return fields;
}

}  // namespace

std::string_view evidenceName(FunctionEvidence evidence) {
    static constexpr std::string_view kNames[] = {"symbol",      "list",         "entry",
                                                  "call",        "after function", "tail jump",
                                                  "code address", "data pointer", "after return"};
    return kNames[static_cast<size_t>(evidence)];
}

std::vector<ListedFunction> parseFunctionList(std::string_view text, std::string_view origin) {
    std::vector<ListedFunction> functions;
    size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t newline = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(std::min(newline + 1, text.size()));
        line = line.substr(0, std::min(line.find('#'), line.size()));
        const std::vector<std::string_view> fields = fieldsOf(line);
        if (fields.empty()) {
            continue;
        }
        const auto wrong = [&](std::string_view what) {
            fail(fmt::format("{}:{}: {}; a line is ADDRESS [SIZE] [NAME].", origin, lineNumber, what));
        };
        ListedFunction function;
        const std::optional<uint32_t> address = parseNumber(fields[0], true);
        if (!address) {
            wrong(fmt::format("\"{}\" is not a hexadecimal address", fields[0]));
        }
        function.address = *address;
        size_t next = 1;
        if (next < fields.size()) {
            if (const std::optional<uint32_t> size = parseNumber(fields[next], false)) {
                function.size = *size;
                ++next;
            } else if (fields[next].front() >= '0' && fields[next].front() <= '9') {
                wrong(fmt::format("\"{}\" is not a size", fields[next]));
            }
        }
        if (next < fields.size()) {
            if (!isName(fields[next])) {
                wrong(fmt::format("\"{}\" is not a name of letters, digits, '_', '.' and '$'", fields[next]));
            }
            function.name = std::string(fields[next]);
            ++next;
        }
        if (next < fields.size()) {
            wrong("it has more than three fields");
        }
        functions.push_back(std::move(function));
    }
    return functions;
}

std::vector<ListedFunction> readFunctionList(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        fail("Cannot open the function list " + path.string() + ".");
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        fail("Cannot read the function list " + path.string() + ".");
    }
    return parseFunctionList(text, path.string());
}

std::vector<eegen::Section> generatorSections(const ElfImage& image) {
    std::vector<eegen::Section> sections;
    for (const ElfSection& section : image.sections()) {
        if (!section.allocated) {
            continue;
        }
        eegen::Section entry;
        entry.name = section.name;
        entry.address = section.address;
        entry.size = section.size;
        entry.isCode = section.executable;
        entry.readOnly = !section.writable;
        entry.data = image.sectionData(section);
        sections.push_back(entry);
    }
    return sections;
}

std::vector<FoundFunction> discoverFunctions(const ElfImage& image, const std::vector<ListedFunction>& listed) {
    return Discovery(image).run(listed);
}

std::string functionListText(const std::vector<FoundFunction>& functions) {
    std::string text;
    for (const FoundFunction& function : functions) {
        // A symbol's name may hold any byte; the list shows the others as '_', as it reads names back.
        std::string name = function.name;
        std::replace_if(name.begin(), name.end(), [](char c) { return !isNameCharacter(c); }, '_');
        if (!isName(name)) {
            name.insert(0, "_");
        }
        fmt::format_to(std::back_inserter(text), "0x{:x} 0x{:x} {} # {}\n", function.start, function.size, name,
                       evidenceName(function.evidence));
    }
    return text;
}

}  // namespace eerecompile
