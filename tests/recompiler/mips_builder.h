// Test helpers that encode R5900 words and turn them into the instruction records the generator reads.
#pragma once

#include <cstdint>
#include <vector>

#include "eegen/instruction.h"
#include "eegen/r5900_decoder.h"

namespace mips_builder {

// These are the register numbers as they go into the five-bit fields of an instruction word, so
// the helpers below can shift them into place directly.
inline constexpr uint32_t zero = 0, at = 1, v0 = 2, v1 = 3, a0 = 4, a1 = 5, a2 = 6, a3 = 7, t0 = 8, t1 = 9,
                          s0 = 16, s1 = 17, t9 = 25, sp = 29, ra = 31;

// Leaves the top six bits 0 and lets function pick the operation. Register numbers and sa are not
// masked, so a value above 31 would spill into the next field. addu(v0, v0, a0) gives 2 << 21, 4
// << 16, 2 << 11 and 33, together 0x00441021.
constexpr uint32_t rType(uint32_t function, uint32_t rs, uint32_t rt, uint32_t rd, uint32_t sa = 0) {
    return (rs << 21) | (rt << 16) | (rd << 11) | (sa << 6) | function;
}
// The mask keeps a negative immediate, which arrives as a 32-bit two's complement value, from
// overwriting the register and opcode fields: bne(a0, zero, -3) becomes 0x1480FFFD.
constexpr uint32_t iType(uint32_t opcode, uint32_t rs, uint32_t rt, uint32_t immediate) {
    return (opcode << 26) | (rs << 21) | (rt << 16) | (immediate & 0xFFFFu);
}
// The field holds a word address, so jal(0x10300) stores 0x40C0 and gives 0x0C0040C0. The top four
// address bits are dropped; the processor takes them from the delay slot's address, so the target
// must lie in the same 256 MiB region.
constexpr uint32_t jType(uint32_t opcode, uint32_t address) { return (opcode << 26) | ((address >> 2) & 0x3FFFFFFu); }

// Branch offsets are given in instructions relative to the delay slot, as the hardware counts them.
constexpr uint32_t nop() { return 0; }
// Parameters follow assembler order, destination first, which differs from the order of the fields
// in the word.
constexpr uint32_t sll(uint32_t rd, uint32_t rt, uint32_t sa) { return rType(0, 0, rt, rd, sa); }
constexpr uint32_t jr(uint32_t rs) { return rType(8, rs, 0, 0); }
constexpr uint32_t jalr(uint32_t rd, uint32_t rs) { return rType(9, rs, 0, rd); }
constexpr uint32_t addu(uint32_t rd, uint32_t rs, uint32_t rt) { return rType(33, rs, rt, rd); }
constexpr uint32_t subu(uint32_t rd, uint32_t rs, uint32_t rt) { return rType(35, rs, rt, rd); }
constexpr uint32_t or_(uint32_t rd, uint32_t rs, uint32_t rt) { return rType(37, rs, rt, rd); }
constexpr uint32_t j(uint32_t target) { return jType(2, target); }
constexpr uint32_t jal(uint32_t target) { return jType(3, target); }
constexpr uint32_t beq(uint32_t rs, uint32_t rt, int offset) { return iType(4, rs, rt, static_cast<uint32_t>(offset)); }
constexpr uint32_t bne(uint32_t rs, uint32_t rt, int offset) { return iType(5, rs, rt, static_cast<uint32_t>(offset)); }
constexpr uint32_t blez(uint32_t rs, int offset) { return iType(6, rs, 0, static_cast<uint32_t>(offset)); }
constexpr uint32_t beql(uint32_t rs, uint32_t rt, int offset) { return iType(20, rs, rt, static_cast<uint32_t>(offset)); }
constexpr uint32_t bnel(uint32_t rs, uint32_t rt, int offset) { return iType(21, rs, rt, static_cast<uint32_t>(offset)); }
// The rt field selects the operation here instead of naming a register, which is why the wrappers
// below pass 16, 17 or 18 for it.
constexpr uint32_t regimm(uint32_t rt, uint32_t rs, int offset) { return iType(1, rs, rt, static_cast<uint32_t>(offset)); }
constexpr uint32_t bltzal(uint32_t rs, int offset) { return regimm(16, rs, offset); }
constexpr uint32_t bltzall(uint32_t rs, int offset) { return regimm(18, rs, offset); }
constexpr uint32_t bgezal(uint32_t rs, int offset) { return regimm(17, rs, offset); }
// For these three branches the rs field is 8, and the rt field gives the condition: 0 for false, 1
// for true, 2 for likely on false.
constexpr uint32_t bc0f(int offset) { return iType(16, 8, 0, static_cast<uint32_t>(offset)); }
constexpr uint32_t bc1t(int offset) { return iType(17, 8, 1, static_cast<uint32_t>(offset)); }
constexpr uint32_t bc2fl(int offset) { return iType(18, 8, 2, static_cast<uint32_t>(offset)); }
constexpr uint32_t addiu(uint32_t rt, uint32_t rs, int immediate) { return iType(9, rs, rt, static_cast<uint32_t>(immediate)); }
constexpr uint32_t slti(uint32_t rt, uint32_t rs, uint32_t immediate) { return iType(10, rs, rt, immediate); }
constexpr uint32_t sltiu(uint32_t rt, uint32_t rs, uint32_t immediate) { return iType(11, rs, rt, immediate); }
// The processor zero-extends this immediate, so lui with 1 followed by ori with 0x8000 builds
// 0x18000; addiu would sign-extend 0x8000 and miss the address.
constexpr uint32_t ori(uint32_t rt, uint32_t rs, uint32_t immediate) { return iType(13, rs, rt, immediate); }
constexpr uint32_t lui(uint32_t rt, uint32_t immediate) { return iType(15, 0, rt, immediate); }
// Takes the offset before the base, as assembler writes offset(base); the base goes into the rs
// field.
constexpr uint32_t lw(uint32_t rt, int offset, uint32_t base) { return iType(35, base, rt, static_cast<uint32_t>(offset)); }
constexpr uint32_t sw(uint32_t rt, int offset, uint32_t base) { return iType(43, base, rt, static_cast<uint32_t>(offset)); }
constexpr uint32_t teq(uint32_t rs, uint32_t rt) { return rType(52, rs, rt, 0); }
constexpr uint32_t syscall() { return rType(12, 0, 0, 0); }
// COP1: fs in the rd field, ft in rt, fd in sa.
constexpr uint32_t cop1(uint32_t format, uint32_t rt, uint32_t fs, uint32_t fd, uint32_t function) {
    return (17u << 26) | (format << 21) | (rt << 16) | (fs << 11) | (fd << 6) | function;
}
constexpr uint32_t add_s(uint32_t fd, uint32_t fs, uint32_t ft) { return cop1(16, ft, fs, fd, 0); }
// The fd field stays 0 because a compare sets the condition flag rather than a register.
constexpr uint32_t c_lt_s(uint32_t fs, uint32_t ft) { return cop1(16, ft, fs, 0, 60); }
constexpr uint32_t mfc1(uint32_t rt, uint32_t fs) { return cop1(0, rt, fs, 0, 0); }
constexpr uint32_t cfc1(uint32_t rt, uint32_t fs) { return cop1(2, rt, fs, 0, 0); }
// Here rt is the source: the general register is written to the control register fs, the opposite
// direction to cfc1.
constexpr uint32_t ctc1(uint32_t rt, uint32_t fs) { return cop1(6, rt, fs, 0, 0); }

// The decoder's record of one word.
inline eegen::Instruction record(uint32_t address, uint32_t raw) {
    return eegen::R5900Decoder().decodeInstruction(address, raw, false);
}

// Records for consecutive words starting at `base`.
inline std::vector<eegen::Instruction> program(uint32_t base, const std::vector<uint32_t>& words) {
    std::vector<eegen::Instruction> records;
    records.reserve(words.size());
    for (std::size_t k = 0; k < words.size(); ++k) {
        // Successive words lie 4 bytes apart, which PC-relative branch targets depend on: eight
        // words at 0x10000 get the addresses 0x10000 to 0x1001C.
        records.push_back(record(base + static_cast<uint32_t>(k) * 4, words[k]));
    }
    return records;
}

}  // namespace mips_builder
