// Generator construction, settings and the naming of emitted functions.
#include "eegen/code_generator.h"

#include <algorithm>
#include <string_view>

namespace eegen {

namespace {

// Keywords and alternative operator tokens of C++ that an emitted function name must not be.
const std::unordered_set<std::string_view> kKeywords = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
    "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
    "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union",
    "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};

// Plain range tests keep the answer independent of the locale, and a byte above 127, as in UTF-8
// text, counts as neither letter nor digit.
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Sorting has to come first because std::unique drops only neighbouring duplicates: {8, 4, 8}
// becomes {4, 8, 8}, then {4, 8}.
void sortUnique(std::vector<uint32_t>& values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

}  // namespace

CodeGenerator::CodeGenerator(const std::vector<Symbol>& symbols, const std::vector<Section>& sectionList)
    : symbolsByAddress(symbols), sections(sectionList) {
    // A sorted list rather than a hash map: functions are named in address order, so lookups stay in the cache.
    const auto byAddress = [](const Symbol& a, const Symbol& b) { return a.address < b.address; };
    const auto sameAddress = [](const Symbol& a, const Symbol& b) { return a.address == b.address; };
    // Stability matters here: symbols that share an address keep their input order, and
    // std::unique keeps the first of each run. The order also serves the binary search in
    // findSymbolByAddress.
    std::stable_sort(symbolsByAddress.begin(), symbolsByAddress.end(), byAddress);
    // The first symbol at an address wins.
    symbolsByAddress.erase(std::unique(symbolsByAddress.begin(), symbolsByAddress.end(), sameAddress),
                           symbolsByAddress.end());
}

// Replaces the earlier map as a whole. getFunctionName returns these names as they are, without
// sanitizing, so each must already be a usable C++ identifier.
void CodeGenerator::setRenamedFunctions(const std::unordered_map<uint32_t, std::string>& names) {
    renamedFunctions = names;
}

void CodeGenerator::setRelocationCallNames(const std::unordered_map<uint32_t, std::string>& names) {
    relocationCallNames = names;
}

// Discards the previous tables. Tables that share an address are merged into one target list, and
// a table without entries still gets a key with an empty list.
void CodeGenerator::setConfiguredJumpTables(const std::vector<JumpTable>& tables) {
    configuredJumpTables.clear();
    for (const JumpTable& table : tables) {
        std::vector<uint32_t>& targets = configuredJumpTables[table.address];
        for (const JumpTableEntry& entry : table.entries) {
            targets.push_back(entry.target);
        }
    }
    // The jump-table analysis walks these lists as already sorted and unique, so this must run
    // after all tables have been merged.
    for (auto& [address, targets] : configuredJumpTables) {
        sortUnique(targets);
    }
}

void CodeGenerator::setResumeEntryTargets(const std::unordered_map<uint32_t, std::vector<uint32_t>>& targets) {
    resumeEntryTargets = targets;
    for (auto& [start, addresses] : resumeEntryTargets) {
        sortUnique(addresses);
    }
}

void CodeGenerator::setBootstrapInfo(const BootstrapInfo& info) { bootstrapInfo = info; }

void CodeGenerator::setEmitInstructionComments(bool emit) { emitInstructionComments = emit; }

// Besides the emission itself, the mode picks the default in pieceSize and the rules by which
// control-flow analysis treats unresolved register jumps.
void CodeGenerator::setEmissionMode(EmissionMode mode) { emissionMode = mode; }

// Matters only outside the fast mode, which follows hoisted bases whatever this says.
void CodeGenerator::setFollowHoistedTableBases(bool follow) { followHoistedTableBases = follow; }
// Has an effect only in the fast mode, since the analysis consults it there alone.
void CodeGenerator::setGuessTableBases(bool guess) { guessTableBases = guess; }
void CodeGenerator::setInstructionSet(InstructionSet set) { instructionSet = set; }
void CodeGenerator::setStopAtUntranslated(bool stop) { stopAtUntranslated = stop; }
void CodeGenerator::setPieceInstructions(std::size_t instructions) { pieceInstructions = instructions; }

// An explicitly set count wins over the mode's default, even a count of 0, because value_or asks
// whether a value is present and not whether it is nonzero.
std::size_t CodeGenerator::pieceSize() const {
    return pieceInstructions.value_or(emissionMode == EmissionMode::Exact ? kExactPieceInstructions
                                                                          : kFastPieceInstructions);
}

const Symbol* CodeGenerator::findSymbolByAddress(uint32_t address) const {
    // Finds the first symbol not below the address, so the equality test is still needed: with
    // symbols at 0x1000 and 0x1010, a lookup of 0x1008 lands on 0x1010 and gives null.
    const auto found = std::lower_bound(symbolsByAddress.begin(), symbolsByAddress.end(), address,
                                        [](const Symbol& symbol, uint32_t value) { return symbol.address < value; });
    return found == symbolsByAddress.end() || found->address != address ? nullptr : &*found;
}

// A configured rename takes precedence over the symbol table. An empty result means that no
// function name is known for exactly this address.
std::string CodeGenerator::getFunctionName(uint32_t address) const {
    if (const auto renamed = renamedFunctions.find(address); renamed != renamedFunctions.end()) {
        return renamed->second;
    }
    const Symbol* symbol = findSymbolByAddress(address);
    if (symbol != nullptr && symbol->isFunction) {
        return sanitizeFunctionName(symbol->name);
    }
    return {};
}

std::string CodeGenerator::sanitizeFunctionName(const std::string& name) const {
    std::string result = name;
    for (char& c : result) {
        if (c != '_' && !isAsciiLetter(c) && !isAsciiDigit(c)) {
            c = '_';
        }
    }
    if (result.empty()) {
        return result;
    }
    // A leading digit gets an underscore here and the prefix further down: 3dInit becomes _3dInit,
    // then ps2_3dInit.
    if (!isAsciiLetter(result.front()) && result.front() != '_') {
        result.insert(result.begin(), '_');
    }
    if (result == "main") {
        return "ps2_main";
    }
    if (kKeywords.contains(result)) {
        return "ps2_" + result;
    }
    // The name's own underscore serves as the separator, so _exit becomes ps2_exit.
    if (result.front() == '_') {
        return "ps2" + result;
    }
    return result;
}

}  // namespace eegen
