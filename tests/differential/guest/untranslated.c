/* An instruction the translation has no statement for, after a line of output: a double named by an odd register,
 * which is a reserved instruction on the FPU's 32-bit registers of MIPS II, and on the R5900, which has no doubles,
 * a double-precision add. The recompiled program must stop there rather than go on without it. */
#include "minilib.h"

int main(void) {
    out_str("before the instruction\n");
    out_flush();
#ifdef _MIPS_ARCH_R5900
    __asm__ volatile(".word 0x46241000" ::: "$f0"); /* add.d $f0, $f2, $f4 */
#else
    __asm__ volatile(".word 0x46241040" ::: "$f1"); /* add.d $f1, $f2, $f4 */
#endif
    out_str("after the instruction\n");
    return 0;
}
