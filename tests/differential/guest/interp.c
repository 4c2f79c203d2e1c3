/* A small stack-machine interpreter running bytecode programs: a prime sieve count and an iterative Fibonacci. */
#include "minilib.h"

#ifndef INTERP_SCALE
/* Runs two bytecode programs on a switch-based stack machine and prints their results and the
   number of instructions each took. The caller prepares the variables, stack pointer and memory,
   then run executes until HALT. Programs take their inputs from the variables, and the sieve also
   works in the shared memory block. The scale multiplies the sieve rounds and the Fibonacci
   arguments. */
#define INTERP_SCALE 1
#endif

enum Op { PUSH, LOAD, STORE, ADD, SUB, MUL, MOD, LT, JZ, JMP, DUP, DROP, PRINT, HALT, INC, LOADI, STOREI, SWAP };

struct Machine {
    int stack[64];
    /* Index of the next free slot, so the top value is stack[sp - 1]. */
    int sp;
    int vars[16];
    int* memory;
};

/* Fetches an opcode, then lets its case consume any operand that follows, so pc must end up past
   it. Nothing checks the stack or jump bounds: the bytecode has to stay balanced and reach HALT.
   The count returned includes HALT; an unknown opcode gives -1. */
static int run(struct Machine* m, const int* code) {
    int pc = 0, steps = 0;
    for (;;) {
        int op = code[pc++], a, b;
        ++steps;
        switch (op) {
            case PUSH: m->stack[m->sp++] = code[pc++]; break;
            case LOAD: m->stack[m->sp++] = m->vars[code[pc++]]; break;
            case STORE: m->vars[code[pc++]] = m->stack[--m->sp]; break;
            /* The right operand is on top and is popped first, which matters for SUB, MOD and LT. */
            case ADD: b = m->stack[--m->sp]; a = m->stack[--m->sp]; m->stack[m->sp++] = a + b; break;
            case SUB: b = m->stack[--m->sp]; a = m->stack[--m->sp]; m->stack[m->sp++] = a - b; break;
            case MUL: b = m->stack[--m->sp]; a = m->stack[--m->sp]; m->stack[m->sp++] = a * b; break;
            case MOD: b = m->stack[--m->sp]; a = m->stack[--m->sp]; m->stack[m->sp++] = a % b; break;
            case LT: b = m->stack[--m->sp]; a = m->stack[--m->sp]; m->stack[m->sp++] = a < b; break;
            /* The target is read before the test so that pc skips it even when no jump is made. */
            case JZ: a = code[pc++]; if (m->stack[--m->sp] == 0) pc = a; break;
            case JMP: pc = code[pc]; break;
            case DUP: m->stack[m->sp] = m->stack[m->sp - 1]; ++m->sp; break;
            case DROP: --m->sp; break;
            case PRINT: out_int(m->stack[--m->sp]); out_char('\n'); break;
            case HALT: return steps;
            case INC: ++m->vars[code[pc++]]; break;
            case LOADI: a = m->stack[--m->sp]; m->stack[m->sp++] = m->memory[a]; break;
            /* The address is on top with the value beneath: PUSH 0, LOAD 1, STOREI clears
               memory[vars[1]]. */
            case STOREI: a = m->stack[--m->sp]; b = m->stack[--m->sp]; m->memory[a] = b; break;
            case SWAP: a = m->stack[m->sp - 1]; m->stack[m->sp - 1] = m->stack[m->sp - 2]; m->stack[m->sp - 2] = a; break;
            default: out_str("bad opcode\n"); return -1;
        }
    }
}

/* vars: 0 = i, 1 = j, 2 = count, 3 = limit; memory[k] != 0 while k may be prime */
static const int sieve[] = {
    PUSH, 2, STORE, 0, PUSH, 0, STORE, 2,
    /* 8: next candidate */ LOAD, 0, LOAD, 3, LT, JZ, 54,
    /* 15 */ LOAD, 0, LOADI, JZ, 50,
    /* 20: a prime */ INC, 2, LOAD, 0, LOAD, 0, MUL, STORE, 1,
    /* 29: cross out its multiples */ LOAD, 1, LOAD, 3, LT, JZ, 50,
    /* 36 */ PUSH, 0, LOAD, 1, STOREI, LOAD, 1, LOAD, 0, ADD, STORE, 1, JMP, 29,
    /* 50 */ INC, 0, JMP, 8,
    /* 54 */ LOAD, 2, PRINT, HALT};

/* vars: 0 = a, 1 = b, 2 = n; prints fib(n) modulo 1000000007 */
static const int fibonacci[] = {
    PUSH, 0, STORE, 0, PUSH, 1, STORE, 1,
    /* 8 */ LOAD, 2, JZ, 34, LOAD, 0, LOAD, 1, DUP, STORE, 0, ADD, PUSH, 1000000007, MOD, STORE, 1,
    /* 25 */ LOAD, 2, PUSH, 1, SUB, STORE, 2, JMP, 8,
    /* 34 */ LOAD, 0, PRINT, HALT};

int main(void) {
    struct Machine m;
    const int limit = 30000;
    int i, round;
    m.memory = malloc((size_t)limit * sizeof(int));
    for (round = 0; round < 2 * INTERP_SCALE; ++round) {
        /* The sieve clears entries for multiples, so each round needs a fresh fill. */
        for (i = 0; i < limit; ++i) {
            m.memory[i] = 1;
        }
        memset(m.vars, 0, sizeof m.vars);
        m.sp = 0;
        /* Even rounds sieve up to 30000, odd ones up to 15000. This must follow the memset, which
           clears the limit. */
        m.vars[3] = limit >> (round & 1);
        out_label("sieve steps", run(&m, sieve));
    }
    for (i = 10; i <= 90; i += 40) {
        m.sp = 0;
        /* Only n is needed, since the bytecode sets its other two variables itself. Both terms
           stay below 1000000007, so their sum fits an int. */
        m.vars[2] = i * INTERP_SCALE;
        out_label("fib steps", run(&m, fibonacci));
    }
    return 0;
}
