// r5900-dump: prints, for each "ADDRESS WORD" line on standard input, the R5900 table's view of the word.
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "mips/r5900.h"

namespace {

// Digit values of the hexadecimal characters, kNotHex for every other byte.
constexpr uint8_t kNotHex = 0xFF;
constexpr std::array<uint8_t, 256> kHexDigits = [] {
    std::array<uint8_t, 256> digits{};
    digits.fill(kNotHex);
    for (int i = 0; i < 10; ++i) digits['0' + i] = uint8_t(i);
    for (int i = 0; i < 6; ++i) digits['a' + i] = digits['A' + i] = uint8_t(10 + i);
    return digits;
}();

std::optional<uint32_t> parseHex8(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        uint8_t const digit = kHexDigits[static_cast<unsigned char>(c)];
        if (digit == kNotHex) return std::nullopt;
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
    // The usual form, "XXXXXXXX XXXXXXXX" alone on its line, needs no scan for blanks.
    if (line.size() == 17 && line[8] == ' ') {
        auto const address = parseHex8(line.substr(0, 8));
        auto const word = parseHex8(line.substr(9));
        if (address && word) return std::pair{*address, *word};
    }
    std::string_view fields[2];
    std::size_t count = 0;
    std::size_t pos = 0;
    for (;;) {
        while (pos < line.size() && isBlank(line[pos])) ++pos;
        if (pos == line.size()) break;
        if (count == 2) return std::nullopt;
        std::size_t end = pos;
        while (end < line.size() && !isBlank(line[end])) ++end;
        fields[count++] = line.substr(pos, end - pos);
        pos = end;
    }
    if (count != 2) return std::nullopt;
    auto const address = parseHex8(fields[0]);
    auto const word = parseHex8(fields[1]);
    if (!address || !word) return std::nullopt;
    return std::pair{*address, *word};
}

// Standard output in blocks of about kBlockBytes: one write per line would cost a system call per word.
class BlockWriter {
public:
    static constexpr std::size_t kBlockBytes = std::size_t(1) << 20;

    BlockWriter() { buffer_.reserve(2 * kBlockBytes); }
    std::string& buffer() { return buffer_; }
    // Writes the buffer once it holds a block; false when standard output fails.
    bool flushIfFull() { return buffer_.size() < kBlockBytes || flush(); }
    bool flush() {
        const bool written = std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) == buffer_.size();
        buffer_.clear();
        return written && std::fflush(stdout) == 0;
    }

private:
    std::string buffer_;
};

// Standard input in blocks, handed out line by line; the last line may lack its line feed.
class LineReader {
public:
    static constexpr std::size_t kBlockBytes = std::size_t(1) << 20;

    bool next(std::string_view& line) {
        for (;;) {
            const std::size_t end = data_.find('\n', start_);
            if (end != std::string::npos) {
                line = std::string_view(data_).substr(start_, end - start_);
                start_ = end + 1;
                return true;
            }
            if (atEnd_) {
                if (start_ == data_.size()) return false;
                line = std::string_view(data_).substr(start_);
                start_ = data_.size();
                return true;
            }
            refill();
        }
    }

private:
    void refill() {
        data_.erase(0, start_);
        start_ = 0;
        const std::size_t kept = data_.size();
        data_.resize(kept + kBlockBytes);
        const std::size_t got = std::fread(data_.data() + kept, 1, kBlockBytes, stdin);
        data_.resize(kept + got);
        atEnd_ = got < kBlockBytes;
    }

    std::string data_;
    std::size_t start_ = 0;
    bool atEnd_ = false;
};

int cannotWrite() {
    std::fprintf(stderr, "r5900-dump: cannot write the output.\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s < lines of \"ADDRESS WORD\" (8 hex digits each)\n", argv[0]);
        return 2;
    }
    BlockWriter out;
    out.buffer().append(orvane::mips::corpusHeader()).push_back('\n');
    LineReader in;
    std::string_view line;
    for (unsigned long number = 1; in.next(line); ++number) {
        auto const pair = parseLine(line);
        if (!pair && isBlankLine(line)) continue;
        if (!pair) {
            out.flush();
            std::fprintf(stderr, "r5900-dump: line %lu: expected ADDRESS WORD, 8 hex digits each.\n", number);
            return 1;
        }
        orvane::mips::appendCorpusLine(out.buffer(), pair->first, pair->second);
        out.buffer().push_back('\n');
        if (!out.flushIfFull()) return cannotWrite();
    }
    return out.flush() ? 0 : cannotWrite();
}
