// Reads the word files of the translator tests: "[label] 0xWORD [@0xADDRESS] [mmio] [| expected text]" per line,
// with "\n" in the expected text standing for a line feed; empty lines and lines starting with '#' are skipped.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "instruction_words.h"

namespace translators_test {

struct WordLine {
    std::string word;      // everything before the expected text, as written
    std::string label;     // name of an execution case
    uint32_t raw = 0;
    uint32_t address = 0x00100000u;
    bool mmio = false;
    std::string expected;  // golden text, line feeds restored

    eegen::Instruction instruction() const { return fromWord(raw, address, mmio); }
};

inline std::string unescapeLineFeeds(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

inline WordLine parseWordLine(const std::string& text) {
    WordLine line;
    const std::size_t bar = text.find(" | ");
    line.word = text.substr(0, bar);
    if (bar != std::string::npos) {
        line.expected = unescapeLineFeeds(text.substr(bar + 3));
    }
    std::istringstream tokens(line.word);
    std::string token;
    while (tokens >> token) {
        if (token.rfind("0x", 0) == 0) {
            line.raw = static_cast<uint32_t>(std::stoul(token, nullptr, 16));
        } else if (token.rfind("@0x", 0) == 0) {
            line.address = static_cast<uint32_t>(std::stoul(token.substr(1), nullptr, 16));
        } else if (token == "mmio") {
            line.mmio = true;
        } else {
            line.label = token;
        }
    }
    return line;
}

inline std::vector<WordLine> readWordLines(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::vector<WordLine> lines;
    std::string text;
    while (std::getline(in, text)) {
        if (!text.empty() && text[0] != '#') {
            lines.push_back(parseWordLine(text));
        }
    }
    return lines;
}

}  // namespace translators_test
