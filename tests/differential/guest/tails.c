/* Assembly routines that share code: jumps and branches from one function into the middle of another, backwards
 * and forwards in the program, as hand-written assembly does. */
#include "minilib.h"

int twice_plus_one(int x);      /* 2x + 1 */
int plus_one(int x);            /* x + 1, by jumping to the last step of twice_plus_one */
int plus_one_if_odd(int x);     /* x + 1 for odd x, by branching to that step; x otherwise */
int four_times_less_one(int x); /* 4x - 1 */
int less_one(int x);            /* x - 1, by jumping forwards to the last step of four_times_less_one */

#define FUNCTION(name) "    .globl " #name "\n    .type " #name ", @function\n    .ent " #name "\n" #name ":\n"
#define END(name) "    .end " #name "\n    .size " #name ", . - " #name "\n"

__asm__("    .text\n    .set noreorder\n"
        FUNCTION(twice_plus_one)
        "    addu $a0, $a0, $a0\n"
        "shared_tail:\n"
        "    jr $ra\n"
        "    addiu $v0, $a0, 1\n"
        END(twice_plus_one)
        FUNCTION(plus_one)
        "    j shared_tail\n"
        "    nop\n"
        END(plus_one)
        FUNCTION(plus_one_if_odd)
        "    andi $t0, $a0, 1\n"
        "    bnez $t0, shared_tail\n"
        "    nop\n"
        "    jr $ra\n"
        "    move $v0, $a0\n"
        END(plus_one_if_odd)
        FUNCTION(less_one)
        "    j later_tail\n"
        "    nop\n"
        END(less_one)
        FUNCTION(four_times_less_one)
        "    sll $a0, $a0, 2\n"
        "later_tail:\n"
        "    jr $ra\n"
        "    addiu $v0, $a0, -1\n"
        END(four_times_less_one)
        "    .set reorder\n");

int main(void) {
    int x;
    for (x = -2; x <= 3; ++x) {
        out_label("twice_plus_one", twice_plus_one(x));
        out_label("plus_one", plus_one(x));
        out_label("plus_one_if_odd", plus_one_if_odd(x));
        out_label("four_times_less_one", four_times_less_one(x));
        out_label("less_one", less_one(x));
    }
    return 0;
}
