/* A jump table in hand-written assembly whose bounds check is not the SLTIU nearest to the jump: the branch that
 * guards the jump tests a check of six entries, and a later SLTIU on the same index serves another purpose. */
#include "minilib.h"

int pick_case(int x); /* 10 * (x + 1) for x in 0..5 (plus 1 when x < 2), -1 otherwise */

#define FUNCTION(name) "    .globl " #name "\n    .type " #name ", @function\n    .ent " #name "\n" #name ":\n"
#define END(name) "    .end " #name "\n    .size " #name ", . - " #name "\n"

__asm__("    .section .rodata\n    .align 2\n"
        "pick_table:\n"
        "    .word case0, case1, case2, case3, case4, case5\n"
        "    .text\n    .set noreorder\n"
        FUNCTION(pick_case)
        "    sltiu $t0, $a0, 6\n"
        "    beqz $t0, out_of_range\n"
        "    sltiu $t1, $a0, 2\n"           /* not the bounds check: whether x is below 2 */
        "    sll $t2, $a0, 2\n"
        "    lui $t3, %hi(pick_table)\n"
        "    addiu $t3, $t3, %lo(pick_table)\n"
        "    addu $t2, $t2, $t3\n"
        "    lw $t2, 0($t2)\n"
        "    jr $t2\n"
        "    nop\n"
        "case0:\n    b done\n    li $v0, 10\n"
        "case1:\n    b done\n    li $v0, 20\n"
        "case2:\n    b done\n    li $v0, 30\n"
        "case3:\n    b done\n    li $v0, 40\n"
        "case4:\n    b done\n    li $v0, 50\n"
        "case5:\n    li $v0, 60\n"
        "done:\n"
        "    jr $ra\n"
        "    addu $v0, $v0, $t1\n"
        "out_of_range:\n"
        "    jr $ra\n"
        "    li $v0, -1\n"
        END(pick_case)
        "    .set reorder\n");

int main(void) {
    for (int x = -1; x <= 6; ++x) {
        out_label("case", pick_case(x));
    }
    return 0;
}
