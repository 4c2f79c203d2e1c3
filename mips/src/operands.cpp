// Operand kinds of the instruction table: the bits each reads, the longest text each prints, and the numbers
// the printers share.
#include <algorithm>

#include "operands.h"

namespace orvane::mips::detail {

uint32_t operandBits(Operand operand) { return kindOf(operand).field.bits(); }

std::size_t operandMaxWidth(Operand operand) {
    const OperandKind& kind = kindOf(operand);
    std::size_t width = kind.numberWidth;
    for (const Name& name : kind.names) width = std::max<std::size_t>(width, name.length);
    return width;
}

void TextWriter::decimal(uint32_t value) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) put(digits[--count]);
}

}  // namespace orvane::mips::detail
