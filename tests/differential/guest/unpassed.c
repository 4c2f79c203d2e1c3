/* Assembly routines that hand values to each other in registers no calling convention passes: a callee that reads
 * what its caller left in $t4 and $s5 and leaves a second result in $t6, reached by a call, through a tail jump,
 * through a register and through a tail jump through a register; two routines that recurse into each other over $t7 and $t8; and a callee that traps while its
 * caller holds values it has not handed over. */
#include "minilib.h"

int through_call(int a, int b);     /* ((a + b) << 1 ^ (a ^ b)) + a, by calling read_unpassed */
int through_tail(int a, int b);     /* the same with a + 1, by calling a routine that jumps to read_unpassed */
int through_pointer(int a, int b);  /* the same, by calling read_unpassed through a register */
int through_tail_pointer(int a, int b);  /* with a + 1, by calling a routine that jumps to it through a register */
int ping_pong(int n);               /* the sum and shifts ping and pong leave in $t8 */
void trap_on_equal(int a, int b);   /* traps when a == b */
int trap_after_call(int a, int b);  /* calls trap_on_equal with its own values in $t4 and $s5 */

#define FUNCTION(name) "    .globl " #name "\n    .type " #name ", @function\n    .ent " #name "\n" #name ":\n"
#define END(name) "    .end " #name "\n    .size " #name ", . - " #name "\n"
/* Calls `callee` with a in $t4 and b in $s5 (set in the delay slot), then combines $v0, $t6 and $t4. */
#define CALLER(name, call, callee)               \
    FUNCTION(name)                               \
    "    addiu $sp, $sp, -16\n"                  \
    "    sw $ra, 12($sp)\n"                      \
    "    sw $s5, 8($sp)\n"                       \
    "    move $t4, $a0\n"                        \
    "    la $t9, " #callee "\n"                  \
    "    " call "\n"                             \
    "    move $s5, $a1\n"                        \
    "    sll $v0, $v0, 1\n"                      \
    "    xor $v0, $v0, $t6\n"                    \
    "    addu $v0, $v0, $t4\n"                   \
    "    lw $s5, 8($sp)\n"                       \
    "    lw $ra, 12($sp)\n"                      \
    "    jr $ra\n"                               \
    "    addiu $sp, $sp, 16\n"                   \
    END(name)

__asm__("    .text\n    .set noreorder\n"
        FUNCTION(read_unpassed)
        "    addu $v0, $t4, $s5\n"
        "    jr $ra\n"
        "    xor $t6, $t4, $s5\n"
        END(read_unpassed)
        FUNCTION(tail_to_read)
        "    j read_unpassed\n"
        "    addiu $t4, $t4, 1\n"
        END(tail_to_read)
        CALLER(through_call, "jal read_unpassed", read_unpassed)
        CALLER(through_tail, "jal tail_to_read", tail_to_read)
        CALLER(through_pointer, "jalr $t9", read_unpassed)
        FUNCTION(tail_through_t9)
        "    jr $t9\n"
        "    addiu $t4, $t4, 1\n"
        END(tail_through_t9)
        CALLER(through_tail_pointer, "jal tail_through_t9", read_unpassed)
        /* ping: while $t7 != 0, $t8 += $t7, $t7 -= 1 and on to pong. pong: $t8 ^= $t7 << 3, then ping. */
        FUNCTION(ping)
        "    addiu $sp, $sp, -8\n"
        "    beqz $t7, 1f\n"
        "    sw $ra, 4($sp)\n"
        "    addu $t8, $t8, $t7\n"
        "    jal pong\n"
        "    addiu $t7, $t7, -1\n"
        "1:  lw $ra, 4($sp)\n"
        "    jr $ra\n"
        "    addiu $sp, $sp, 8\n"
        END(ping)
        FUNCTION(pong)
        "    addiu $sp, $sp, -8\n"
        "    sw $ra, 4($sp)\n"
        "    sll $t9, $t7, 3\n"
        "    jal ping\n"
        "    xor $t8, $t8, $t9\n"
        "    lw $ra, 4($sp)\n"
        "    jr $ra\n"
        "    addiu $sp, $sp, 8\n"
        END(pong)
        FUNCTION(ping_pong)
        "    addiu $sp, $sp, -8\n"
        "    sw $ra, 4($sp)\n"
        "    move $t7, $a0\n"
        "    jal ping\n"
        "    li $t8, 5\n"
        "    move $v0, $t8\n"
        "    lw $ra, 4($sp)\n"
        "    jr $ra\n"
        "    addiu $sp, $sp, 8\n"
        END(ping_pong)
        FUNCTION(trap_on_equal)
        "    teq $a0, $a1\n"
        "    jr $ra\n"
        "    nop\n"
        END(trap_on_equal)
        FUNCTION(trap_after_call)
        "    addiu $sp, $sp, -16\n"
        "    sw $ra, 12($sp)\n"
        "    sw $s5, 8($sp)\n"
        "    move $t4, $a0\n"
        "    jal trap_on_equal\n"
        "    move $s5, $a1\n"
        "    addu $v0, $t4, $s5\n"
        "    lw $s5, 8($sp)\n"
        "    lw $ra, 12($sp)\n"
        "    jr $ra\n"
        "    addiu $sp, $sp, 16\n"
        END(trap_after_call)
        "    .set reorder\n");

int main(void) {
    int a;
    for (a = -3; a <= 3; ++a) {
        const int b = a * 7919 + 11;
        out_label("call", through_call(a, b));
        out_label("tail", through_tail(a, b));
        out_label("pointer", through_pointer(a, b));
        out_label("tail pointer", through_tail_pointer(a, b));
    }
    out_label("ping_pong", ping_pong(9));
    out_label("no trap", trap_after_call(4, 5));
    out_label("trap_on_equal", (int)(unsigned long)trap_on_equal);
    out_flush();
    out_label("after the trap", trap_after_call(6, 6));
    return 0;
}
