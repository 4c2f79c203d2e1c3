// r5900-dump: prints, for each "ADDRESS WORD" line on standard input, the R5900 table's view of the word.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "mips/r5900.h"

namespace {

// A field of eight hexadecimal digits as the output prints it: its value, its text in upper case, and whether
// every byte is a digit.
struct HexField {
    uint64_t text;
    uint32_t value;
    bool valid;
};

// Every byte is checked and turned into its value at once, then the values are gathered into one number.
[[gnu::always_inline]] inline HexField hexField(const char* text) {
    static_assert(std::endian::native == std::endian::little, "text order is memory order");
    constexpr uint64_t kOnes = 0x0101010101010101;
    uint64_t chars;
    std::memcpy(&chars, text, sizeof chars);
    // Letters have bit 6 set and digits have it clear. Clearing a letter's 0x20 bit gives its upper case, and
    // moving "A".."F" down by 7 puts them right after "9": every byte of a field of digits is then a nibble, at
    // least 10 exactly where bit 6 was set. No byte borrows from the next: a letter is at least 0x40.
    uint64_t const letters = (chars >> 6) & kOnes;
    uint64_t const upper = chars & ~(letters << 5);
    uint64_t const nibbles = (upper - 7 * letters) ^ ('0' * kOnes);
    uint64_t const atLeastTen = ((nibbles + 6 * kOnes) >> 4) & kOnes;  // no carries while every byte is a nibble
    bool const valid = ((nibbles & 0xF0 * kOnes) | (atLeastTen ^ letters)) == 0;
    // The last digit in the lowest byte, then pairs, quads and all eight joined.
    uint64_t value = __builtin_bswap64(nibbles);
    value = (value | value >> 4) & 0x00FF00FF00FF00FF;
    value = (value | value >> 8) & 0x0000FFFF0000FFFF;
    value = (value | value >> 16) & 0xFFFFFFFF;
    return {upper, static_cast<uint32_t>(value), valid};
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool isBlankLine(std::string_view line) {
    for (char c : line)
        if (!isBlank(c)) return false;
    return true;
}

// The two blank-separated fields of a line, surrounding blanks allowed; false unless there are exactly two.
bool splitFields(std::string_view line, std::string_view (&fields)[2]) {
    std::size_t count = 0;
    std::size_t pos = 0;
    for (;;) {
        while (pos < line.size() && isBlank(line[pos])) ++pos;
        if (pos == line.size()) return count == 2;
        if (count == 2) return false;
        std::size_t end = pos;
        while (end < line.size() && !isBlank(line[end])) ++end;
        fields[count++] = line.substr(pos, end - pos);
        pos = end;
    }
}

struct AddressWord {
    HexField address;
    HexField word;
};

// Both fields, or nothing unless both are eight hexadecimal digits. Inlined with hexField into the line loop: fields
// handed back through memory cost more than reading them.
[[gnu::always_inline]] inline std::optional<AddressWord> parseFields(const char* address, const char* word) {
    AddressWord const fields{hexField(address), hexField(word)};
    if (!(fields.address.valid & fields.word.valid)) return std::nullopt;
    return fields;
}

// The usual line, "XXXXXXXX XXXXXXXX" and its line feed, read without looking for the line's end first.
constexpr std::size_t kUsualLineBytes = 18;

std::optional<AddressWord> parseUsualLine(const char* text) {
    if (text[8] != ' ' || text[17] != '\n') return std::nullopt;
    return parseFields(text, text + 9);
}

// Splits "ADDRESS WORD", with any blanks around the fields, into its two values.
std::optional<AddressWord> parseLine(std::string_view line) {
    std::string_view fields[2];
    if (!splitFields(line, fields) || fields[0].size() != 8 || fields[1].size() != 8) return std::nullopt;
    return parseFields(fields[0].data(), fields[1].data());
}

// Standard output in blocks of about kBlockBytes: one write per line would cost a system call per word.
class BlockWriter {
public:
    static constexpr std::size_t kBlockBytes = std::size_t(1) << 18;

    BlockWriter() : buffer_(std::make_unique_for_overwrite<char[]>(kBlockBytes + orvane::mips::kCorpusLineRoom)) {}
    void put(std::string_view text) { end_ = std::copy(text.begin(), text.end(), end_); }
    // Appends a corpus line and its line feed; false when standard output fails. The address and word columns are
    // the input's fields in upper case.
    bool putCorpusLine(const AddressWord& fields) {
        std::memcpy(end_, &fields.address.text, sizeof fields.address.text);
        end_[8] = '\t';
        std::memcpy(end_ + 9, &fields.word.text, sizeof fields.word.text);
        end_ = orvane::mips::writeCorpusColumns(end_ + 17, fields.address.value, fields.word.value);
        *end_++ = '\n';
        return static_cast<std::size_t>(end_ - buffer_.get()) < kBlockBytes || flush();
    }
    bool flush() {
        std::size_t const size = static_cast<std::size_t>(end_ - buffer_.get());
        end_ = buffer_.get();
        return std::fwrite(buffer_.get(), 1, size, stdout) == size && std::fflush(stdout) == 0;
    }

private:
    std::unique_ptr<char[]> buffer_;
    char* end_ = buffer_.get();
};

// Standard input in blocks, handed out line by line; the last line may lack its line feed.
class LineReader {
public:
    static constexpr std::size_t kBlockBytes = std::size_t(1) << 18;

    LineReader() : data_(std::make_unique_for_overwrite<char[]>(kBlockBytes)), capacity_(kBlockBytes) {}

    // The next `count` unread bytes, or nullptr when fewer are left.
    const char* peek(std::size_t count) {
        if (end_ - start_ < count) {
            if (atEnd_) return nullptr;
            refill();
            if (end_ - start_ < count) return nullptr;
        }
        return data_.get() + start_;
    }
    void skip(std::size_t count) { start_ += count; }

    bool next(std::string_view& line) {
        for (;;) {
            const char* const begin = data_.get() + start_;
            if (const void* feed = std::memchr(begin, '\n', end_ - start_)) {
                line = std::string_view(begin, static_cast<const char*>(feed));
                start_ += line.size() + 1;
                return true;
            }
            if (atEnd_) {
                if (start_ == end_) return false;
                line = std::string_view(begin, end_ - start_);
                start_ = end_;
                return true;
            }
            refill();
        }
    }

private:
    // Moves the unread part to the front and fills the rest; a line longer than the buffer doubles it.
    void refill() {
        std::size_t const kept = end_ - start_;
        if (kept == capacity_) {
            capacity_ *= 2;
            auto larger = std::make_unique_for_overwrite<char[]>(capacity_);
            std::memcpy(larger.get(), data_.get() + start_, kept);
            data_ = std::move(larger);
        } else {
            std::memmove(data_.get(), data_.get() + start_, kept);
        }
        start_ = 0;
        end_ = kept;
        std::size_t const wanted = capacity_ - end_;
        std::size_t const got = std::fread(data_.get() + end_, 1, wanted, stdin);
        end_ += got;
        atEnd_ = got < wanted;
    }

    std::unique_ptr<char[]> data_;
    std::size_t capacity_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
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
    out.put(orvane::mips::corpusHeader());
    out.put("\n");
    LineReader in;
    std::string_view line;
    for (unsigned long number = 1;; ++number) {
        if (const char* usual = in.peek(kUsualLineBytes)) {
            if (auto const fields = parseUsualLine(usual)) {
                in.skip(kUsualLineBytes);
                if (!out.putCorpusLine(*fields)) return cannotWrite();
                continue;
            }
        }
        if (!in.next(line)) break;
        auto const fields = parseLine(line);
        if (!fields && isBlankLine(line)) continue;
        if (!fields) {
            out.flush();
            std::fprintf(stderr, "r5900-dump: line %lu: expected ADDRESS WORD, 8 hex digits each.\n", number);
            return 1;
        }
        if (!out.putCorpusLine(*fields)) return cannotWrite();
    }
    return out.flush() ? 0 : cannotWrite();
}
