// Fuzz target: any R5900 word at any address decodes without fault, and its text is short printable ASCII.
#include <cstdint>
#include <cstring>
#include <string>

#include "eegen/r5900_decoder.h"

namespace {

// The longest text a single word can have (an invalid word's ".word" line with its decoding as a comment, about
// 120 characters) is well below this; a longer one means an operand ran away.
constexpr size_t kLongestText = 256;

void checkText(const std::string& text) {
    if (text.size() > kLongestText) __builtin_trap();
    for (const char c : text) {
        if (c < 0x20 || c > 0x7e) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const eegen::R5900Decoder decoder;
    for (size_t at = 0; at + 8 <= size; at += 8) {
        uint32_t word = 0;
        uint32_t address = 0;
        std::memcpy(&word, data + at, 4);
        std::memcpy(&address, data + at + 4, 4);
        const auto instruction = decoder.decodeInstruction(address, word, true);
        checkText(instruction.disassembly);
        checkText(eegen::R5900Decoder::disassembleInstruction(address, word));
    }
    return 0;
}
