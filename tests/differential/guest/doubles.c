/* Double-precision arithmetic in the FPU, as a MIPS II program built with hard doubles has it: loads of doubles into
 * register pairs, format D arithmetic and a conversion to word. */
#include "minilib.h"

static volatile double a = 1.5, b = 2.25;

int main(void) {
    double c = a * b + a;
    out_int((int)(c * 1000.0));
    out_char('\n');
    return 0;
}
