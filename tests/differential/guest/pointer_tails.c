/* Calls through pointers in the caller's place, which GCC makes jumps through a register (`return o->next(...)`):
 * from functions with and without a frame, in chains far longer than a host stack should hold. And switches whose
 * table base is no LUI shortly before the jump: kept on the stack, as GCC does where registers run short, and
 * entered again between the bound check and the jump, as newlib's printf is; a busy switch in C besides. */
#include "minilib.h"

struct ops;
typedef int (*step_fn)(const struct ops* o, int n, int acc);
struct ops {
    step_fn even;
    step_fn odd;
    int (*leaf)(int);
    int (*mix)(int, int);
};

struct ops table; /* filled in main, so that GCC cannot see the targets */

static __attribute__((noinline)) int on_even(const struct ops* o, int n, int acc) {
    if (n == 0) {
        return acc;
    }
    return o->odd(o, n - 1, acc + 2);
}

static __attribute__((noinline)) int on_odd(const struct ops* o, int n, int acc) {
    if (n == 0) {
        return acc;
    }
    return o->even(o, n - 1, acc * 3 + 1);
}

static __attribute__((noinline)) int squared(int x) { return x * x; }

/* Keeps values across a call, so it has a frame, and gives it back before the jump. */
static __attribute__((noinline)) int with_frame(const struct ops* o, int x) {
    int kept = o->leaf(x) + x;
    return o->odd(o, kept & 7, kept);
}

static __attribute__((noinline)) int mix_values(int a, int b) { return a * 31 + (b ^ (a >> 3)); }

/* More values live across calls the compiler cannot see into than there are registers the callee keeps: the table
 * base goes to the stack. */
static __attribute__((noinline)) int busy_switch(const struct ops* o, const unsigned char* codes, int count) {
    int a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8, p = 9, q = 10, r = 11, i;
    int (*mix)(int, int) = o->mix;
    for (i = 0; i < count; ++i) {
        p += a;
        q ^= b + p;
        r -= c ^ q;
        switch (codes[i]) {
            case 0: a = mix(a, b + h); break;
            case 1: b = mix(b, c + g); break;
            case 2: c = mix(c, d + f); break;
            case 3: d = mix(d, e + a); break;
            case 4: e = mix(e, f + b); break;
            case 5: f = mix(f, g + c); break;
            case 6: g = mix(g, h + d); break;
            case 7: h = mix(h, a + e); break;
            case 8: a = mix(h, b); b = mix(a, c); break;
            case 9: c = mix(d, e); d = mix(f, g); break;
            case 10: e = mix(a, a); break;
            case 11: f = mix(b, h); g = mix(c, d); break;
            default: h = mix(h, i); break;
        }
    }
    return a ^ b ^ c ^ d ^ e ^ f ^ g ^ h ^ p ^ q ^ r;
}

int stack_base_switch(int x);   /* 10, 20, 30, 40 for x = 0..3, else -1 */
int reentered_switch(int x);    /* the sum of steps x..3 (10, 200, 3000, 7), else -1 */

#define FUNCTION(name) "    .globl " #name "\n    .type " #name ", @function\n    .ent " #name "\n" #name ":\n"
#define END(name) "    .end " #name "\n    .size " #name ", . - " #name "\n"

__asm__("    .text\n    .set noreorder\n"
        FUNCTION(stack_base_switch)
        "    addiu $sp, $sp, -16\n"
        "    lui $t0, %hi(case_table)\n"
        "    addiu $t0, $t0, %lo(case_table)\n"
        "    sw $t0, 8($sp)\n"
        "    sltiu $t1, $a0, 4\n"
        "    beqz $t1, 1f\n"
        "    lw $t2, 8($sp)\n"
        "    sll $t3, $a0, 2\n"
        "    addu $t3, $t2, $t3\n"
        "    lw $t3, 0($t3)\n"
        "    jr $t3\n"
        "    nop\n"
        "1:  b 2f\n"
        "    li $v0, -1\n"
        "case_0:\n"
        "    b 2f\n"
        "    li $v0, 10\n"
        "case_1:\n"
        "    b 2f\n"
        "    li $v0, 20\n"
        "case_2:\n"
        "    b 2f\n"
        "    li $v0, 30\n"
        "case_3:\n"
        "    li $v0, 40\n"
        "2:  jr $ra\n"
        "    addiu $sp, $sp, 16\n"
        END(stack_base_switch)
        FUNCTION(reentered_switch)
        "    addiu $sp, $sp, -16\n"
        "    move $v0, $zero\n"
        "    lui $t0, %hi(step_table)\n"
        "    addiu $t0, $t0, %lo(step_table)\n"
        "    sw $t0, 8($sp)\n"
        "    sltiu $t1, $a0, 4\n"
        "    beqz $t1, 9f\n"
        "    nop\n"
        "again:\n"
        "    lw $t2, 8($sp)\n"
        "    sll $t3, $a0, 2\n"
        "    addu $t3, $t2, $t3\n"
        "    lw $t3, 0($t3)\n"
        "    jr $t3\n"
        "    nop\n"
        "step_0:\n"
        "    b 8f\n"
        "    addiu $v0, $v0, 10\n"
        "step_1:\n"
        "    b 8f\n"
        "    addiu $v0, $v0, 200\n"
        "step_2:\n"
        "    b 8f\n"
        "    addiu $v0, $v0, 3000\n"
        "step_3:\n"
        "    addiu $v0, $v0, 7\n"
        "    jr $ra\n"
        "    addiu $sp, $sp, 16\n"
        /* the next case, without the bound check: every step leads to one below 4 */
        "8:  addiu $a0, $a0, 1\n"
        "    b again\n"
        "    nop\n"
        "9:  li $v0, -1\n"
        "    jr $ra\n"
        "    addiu $sp, $sp, 16\n"
        END(reentered_switch)
        "    .set reorder\n"
        "    .section .rodata\n"
        "    .align 2\n"
        "case_table: .word case_0, case_1, case_2, case_3\n"
        "step_table: .word step_0, step_1, step_2, step_3\n"
        "    .text\n");

int main(void) {
    static unsigned char codes[4096];
    uint32_t seed = 7;
    int n;
    table.even = on_even;
    table.odd = on_odd;
    table.leaf = squared;
    table.mix = mix_values;
    for (n = 0; n < 12; ++n) {
        out_label("chain", on_even(&table, n, n));
    }
    out_label("long chain", on_even(&table, 100000, 1));
    out_label("longer chain", on_odd(&table, 1000001, 5));
    for (n = -3; n < 4; ++n) {
        out_label("with frame", with_frame(&table, n));
    }
    for (n = 0; n < (int)sizeof codes; ++n) {
        codes[n] = (unsigned char)(next_random(&seed) % 14);
    }
    for (n = -1; n < 6; ++n) {
        out_label("stack base switch", stack_base_switch(n));
        out_label("re-entered switch", reentered_switch(n));
    }
    out_label("busy switch", busy_switch(&table, codes, (int)sizeof codes));
    return 0;
}
