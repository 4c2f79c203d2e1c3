/* Functions that only one kind of evidence shows once the symbols are gone: one reached only by a tail jump, one
 * only through its address built in code, one only called through a register that code loads with its address (as
 * position-independent code calls), ones only through a table of pointers in data, and one after a function that
 * never returns. */
#include "minilib.h"

typedef int (*UnaryOp)(int);

static volatile int sink;

/* Never returns; what follows it is reached only through a pointer. */
static void __attribute__((noinline, noreturn)) give_up(int code) {
    out_label("give_up", code);
    out_flush();
    sys_exit(code);
}

static int __attribute__((noinline)) after_give_up(int x) { return x ^ 0x5a; }

static int __attribute__((noinline)) tail_only(int x) {
    sink = x;
    return x * 3 + 1;
}

int __attribute__((noinline)) calls_in_tail(int x) {
    if (x > 1000) {
        return x;
    }
    return tail_only(x + 1); /* a sibling call: J, no JAL names tail_only */
}

static int __attribute__((noinline)) doubled(int x) { return 2 * x + sink; }
static int __attribute__((noinline)) negated(int x) { return -x + sink; }
static int __attribute__((noinline)) squared(int x) { return x * x + sink; }

static const UnaryOp table[] = {negated, squared, after_give_up};

static int __attribute__((noinline, used)) called_by_register(int x) { return x + 40 + sink; }

int call_by_register(int x); /* called_by_register(x), through $t9 */
__asm__("    .text\n    .set noreorder\n"
        "    .globl call_by_register\n    .type call_by_register, @function\n    .ent call_by_register\n"
        "call_by_register:\n"
        "    addiu $sp, $sp, -24\n"
        "    sw $ra, 20($sp)\n"
        "    lui $t9, %hi(called_by_register)\n"
        "    addiu $t9, $t9, %lo(called_by_register)\n"
        "    jalr $t9\n"
        "    nop\n"
        "    lw $ra, 20($sp)\n"
        "    jr $ra\n"
        "    addiu $sp, $sp, 24\n"
        "    .end call_by_register\n    .size call_by_register, . - call_by_register\n"
        "    .set reorder\n");
static UnaryOp volatile chosen;

int main(void) {
    int total = 0;
    for (int x = -3; x <= 3; ++x) {
        total += calls_in_tail(x);
        chosen = doubled;
        total += chosen(x);
        total += call_by_register(x);
        for (int i = 0; i < 3; ++i) {
            out_label("table", table[i](x));
        }
    }
    out_label("total", total);
    if (total == 12345) {
        give_up(3);
    }
    return 0;
}
