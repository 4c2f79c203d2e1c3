/* The entry of a program built against the guests' C library. Linux leaves argc at sp, then the argv pointers, a
 * null, the environment pointers, a null and the auxiliary vector; the C start-up takes that address. */
    .text
    .globl _start
    .type _start, @function
    .ent _start
_start:
    .set noreorder
    /* Code built with small data reaches it through gp; the linker places _gp. */
    lui $gp, %hi(_gp)
    addiu $gp, $gp, %lo(_gp)
    move $a0, $sp
    /* The o32 argument area, with the stack kept 8-byte aligned. */
    li $t0, -8
    and $sp, $sp, $t0
    addiu $sp, $sp, -16
    jal __orvane_start
    nop
    .set reorder
    .end _start
    .size _start, . - _start
