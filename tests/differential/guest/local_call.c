/* A call with BAL (BGEZAL $zero) to a subroutine inside the same function, and a BLTZAL that links whether or not it
 * is taken, as hand-written assembly makes them: the code after each call runs once the subroutine returns. */
#include "minilib.h"

int add_three_by_local_calls(int x); /* x + 3: two calls of a local "add one", one more if x is negative */

#define FUNCTION(name) "    .globl " #name "\n    .type " #name ", @function\n    .ent " #name "\n" #name ":\n"
#define END(name) "    .end " #name "\n    .size " #name ", . - " #name "\n"

__asm__("    .text\n    .set noreorder\n"
        FUNCTION(add_three_by_local_calls)
        "    addiu $sp, $sp, -8\n"
        "    sw $ra, 0($sp)\n"
        "    move $v0, $a0\n"
        "    bal add_one\n"
        "    nop\n"
        "    bal add_one\n"
        "    addiu $v0, $v0, 1\n"           /* the delay slot runs before the subroutine */
        "    bltzal $a0, add_one\n"         /* links either way; calls only for a negative x */
        "    nop\n"
        "    lw $ra, 0($sp)\n"
        "    jr $ra\n"
        "    addiu $sp, $sp, 8\n"
        "add_one:\n"
        "    jr $ra\n"
        "    addiu $v0, $v0, 1\n"
        END(add_three_by_local_calls)
        "    .set reorder\n");

int main(void) {
    static const int inputs[] = {0, 4, -10, 2147483647};
    for (unsigned i = 0; i < sizeof inputs / sizeof inputs[0]; ++i) {
        out_label("plus_three", add_three_by_local_calls(inputs[i]));
    }
    return 0;
}
