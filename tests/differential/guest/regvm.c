/* A register machine's interpreter: a switch over each word's top byte in a loop, whose table base the compiler
   builds once ahead of the loop and whose function restores that register only on its way out. */
#include "minilib.h"

#ifndef REGVM_ROUNDS
#define REGVM_ROUNDS 300
#endif

typedef unsigned int u32;

enum Op { SET, ADD, SUB, MUL, BLT, BNZ, LOAD, STORE, ADDI, XOR, SHR, SHL, JUMP, HALT };

#define I(op, a, b, c) (((u32)(op) << 24) | ((a) << 16) | ((b) << 8) | (c))

static int regs[16];

static int run(const u32* code, int* memory) {
    int pc = 0, steps = 0;
    for (;;) {
        const u32 word = code[pc++];
        const u32 a = (word >> 16) & 15, b = (word >> 8) & 15, c = word & 255;
        ++steps;
        switch (word >> 24) {
            case SET: regs[a] = (int)c; break;
            case ADD: regs[a] = regs[b] + regs[c & 15]; break;
            case SUB: regs[a] = regs[b] - regs[c & 15]; break;
            case MUL: regs[a] = regs[b] * regs[c & 15]; break;
            case BLT: if (regs[a] < regs[b]) pc = (int)c; break;
            case BNZ: if (regs[a] != 0) pc = (int)c; break;
            case LOAD: regs[a] = memory[regs[b] & 63]; break;
            case STORE: memory[regs[b] & 63] = regs[a]; break;
            case ADDI: regs[a] += (int)c; break;
            case XOR: regs[a] = regs[b] ^ regs[c & 15]; break;
            case SHR: regs[a] = regs[b] >> (c & 31); break;
            case SHL: regs[a] = (int)((u32)regs[b] << (c & 31)); break;
            case JUMP: pc = (int)c; break;
            case HALT: return steps;
            default: return -1;
        }
    }
}

/* r1 counts to r3; r5 mixes r4 (the running sum) into a hash; memory[r1 & 63] keeps the hash. */
static const u32 program[] = {
    I(SET, 1, 0, 0), I(SET, 2, 0, 1), I(SET, 3, 0, 200), I(SET, 4, 0, 0), I(SET, 5, 0, 0),
    /* 5 */ I(ADD, 4, 4, 1), I(XOR, 5, 5, 4), I(SHL, 6, 5, 3), I(SHR, 7, 6, 2), I(ADD, 5, 5, 7),
    /* 10 */ I(STORE, 5, 1, 0), I(LOAD, 8, 1, 0), I(SUB, 5, 5, 8), I(MUL, 9, 1, 2), I(ADD, 5, 5, 9),
    /* 15 */ I(ADDI, 1, 0, 1), I(BLT, 1, 3, 5), I(BNZ, 0, 0, 0), I(JUMP, 0, 0, 19), I(HALT, 0, 0, 0)};

int main(void) {
    static int memory[64];
    int round, total = 0;
    for (round = 0; round < REGVM_ROUNDS; ++round) {
        total += run(program, memory);
    }
    out_label("steps", total);
    out_label("hash", regs[5]);
    out_label("memory", memory[round & 63]);
    return 0;
}
