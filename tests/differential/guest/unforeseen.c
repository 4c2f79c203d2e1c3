/* A jump through a register into the middle of another function, to an address that no branch or jump names, so
 * the translation cannot foresee it. */
#include "minilib.h"

int twice_plus_one(int x);       /* 2x + 1 */
int plus_one_by_register(int x); /* x + 1, by jumping through $t9 to the last step of twice_plus_one */

__asm__("    .text\n    .set noreorder\n"
        "    .globl twice_plus_one\n    .type twice_plus_one, @function\n    .ent twice_plus_one\n"
        "twice_plus_one:\n"
        "    addu $a0, $a0, $a0\n"
        "hidden_tail:\n"
        "    jr $ra\n"
        "    addiu $v0, $a0, 1\n"
        "    .end twice_plus_one\n    .size twice_plus_one, . - twice_plus_one\n"
        "    .globl plus_one_by_register\n    .type plus_one_by_register, @function\n"
        "    .ent plus_one_by_register\n"
        "plus_one_by_register:\n"
        "    lui $t9, %hi(hidden_tail)\n"
        "    addiu $t9, $t9, %lo(hidden_tail)\n"
        "    jr $t9\n"
        "    nop\n"
        "    .end plus_one_by_register\n    .size plus_one_by_register, . - plus_one_by_register\n"
        "    .set reorder\n");

int main(void) {
    out_str("before the jump\n");
    out_flush();
    out_label("plus_one", plus_one_by_register(3));
    return 0;
}
