/* Functions that only one kind of evidence shows once the symbols are gone: one reached only by a tail jump, one
 * only through its address built in code, one only called through a register that code loads with its address (as
 * position-independent code calls), ones only through a table of pointers in data, and one after a function that
 * never returns; and a switch whose cases follow a jump, named by a table that the bound check does not lead to,
 * and one whose table's address comes from a variable, so that no reading of the code resolves its jump. */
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

int pick_by_table(int x); /* 10, 20, 30, 40 for x in 0..3, -1 otherwise */
__asm__("    .text\n    .set noreorder\n"
        "    .globl pick_by_table\n    .type pick_by_table, @function\n    .ent pick_by_table\n"
        "pick_by_table:\n"
        "    sltiu $v1, $a0, 4\n"
        "    move $v0, $a0\n" /* the bound is checked on $a0, the table is read with $v0 */
        "    beqz $v1, 1f\n"
        "    lui $v1, %hi(pick_cases)\n"
        "    sll $a2, $v0, 2\n"
        "    addiu $v1, $v1, %lo(pick_cases)\n"
        "    addu $v1, $v1, $a2\n"
        "    lw $v1, 0($v1)\n"
        "    jr $v1\n"
        "    nop\n"
        "2:  jr $ra\n"
        "    li $v0, 10\n"
        "3:  jr $ra\n"
        "    li $v0, 20\n"
        "4:  jr $ra\n"
        "    li $v0, 30\n"
        "5:  jr $ra\n"
        "    li $v0, 40\n"
        "1:  jr $ra\n"
        "    li $v0, -1\n"
        "    .end pick_by_table\n    .size pick_by_table, . - pick_by_table\n"
        "    .section .rodata\n    .align 2\n"
        "pick_cases:\n    .word 2b, 3b, 4b, 5b\n"
        "    .text\n    .set reorder\n");

int pick_through_pointer(int x); /* 11, 101, 30, 40 for x in 0..3, -1 otherwise */
__asm__("    .text\n    .set noreorder\n"
        "    .globl pick_through_pointer\n    .type pick_through_pointer, @function\n"
        "    .ent pick_through_pointer\n"
        "pick_through_pointer:\n"
        "    sltiu $v1, $a0, 4\n"
        "    beqz $v1, 1f\n"
        "    li $v0, 100\n"
        "    lui $v1, %hi(pointer_cases_address)\n"
        "    lw $v1, %lo(pointer_cases_address)($v1)\n"
        "    sll $a2, $a0, 2\n"
        "    addu $v1, $v1, $a2\n"
        "    lw $v1, 0($v1)\n"
        "    jr $v1\n"
        "    nop\n"
        "2:  li $v0, 10\n" /* after a jump: it looks like a function start */
        "3:  jr $ra\n"      /* inside what that start begins */
        "    addiu $v0, $v0, 1\n"
        "4:  b 6f\n"
        "    li $v0, 30\n"
        "5:  li $v0, 40\n"
        "6:  jr $ra\n"
        "    nop\n"
        "1:  jr $ra\n"
        "    li $v0, -1\n"
        "    .end pick_through_pointer\n    .size pick_through_pointer, . - pick_through_pointer\n"
        "    .section .rodata\n    .align 2\n"
        "pointer_cases:\n    .word 2b, 3b, 4b, 5b\n"
        "    .data\n    .align 2\n"
        "pointer_cases_address:\n    .word pointer_cases\n"
        "    .text\n    .set reorder\n");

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
    for (int x = -1; x <= 4; ++x) {
        out_label("pick_by_table", pick_by_table(x));
        out_label("pick_through_pointer", pick_through_pointer(x));
    }
    out_label("total", total);
    if (total == 12345) {
        give_up(3);
    }
    return 0;
}
