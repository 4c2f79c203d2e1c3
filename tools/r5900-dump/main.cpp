// r5900-dump: prints, for each "ADDRESS WORD" line on standard input, the R5900 table's view of the word.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "mips/r5900.h"

namespace {

std::optional<uint32_t> parseHex8(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = value << 4 | digit;
    }
    return value;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool isBlankLine(std::string_view line) {
    for (char c : line)
        if (!isBlank(c)) return false;
    return true;
}

// Splits "ADDRESS WORD" (blank-separated, surrounding blanks allowed) into its two values.
std::optional<std::pair<uint32_t, uint32_t>> parseLine(std::string_view line) {
    std::string_view fields[2];
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && isBlank(line[pos])) ++pos;
        if (pos == line.size()) break;
        std::size_t const end = line.find_first_of(" \t\r", pos);
        if (count == 2) return std::nullopt;
        fields[count++] = line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? line.size() : end;
    }
    if (count != 2) return std::nullopt;
    auto const address = parseHex8(fields[0]);
    auto const word = parseHex8(fields[1]);
    if (!address || !word) return std::nullopt;
    return std::pair{*address, *word};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 1) {
        std::cerr << "usage: " << argv[0] << " < lines of \"ADDRESS WORD\" (8 hex digits each)\n";
        return 2;
    }
    std::ios::sync_with_stdio(false);
    std::cout << orvane::mips::corpusHeader() << '\n';
    std::string line;
    for (unsigned long number = 1; std::getline(std::cin, line); ++number) {
        if (isBlankLine(line)) continue;
        auto const pair = parseLine(line);
        if (!pair) {
            std::cout.flush();
            std::cerr << "r5900-dump: line " << number << ": expected ADDRESS WORD, 8 hex digits each.\n";
            return 1;
        }
        std::cout << orvane::mips::corpusLine(pair->first, pair->second) << '\n';
    }
    return 0;
}
