/* A trap whose condition holds must stop the program at once. */
#include "minilib.h"

int main(void) {
    out_str("before the trap\n");
    out_flush();
    __asm__ volatile("teq $0, $0");
    out_str("after the trap\n");
    return 0;
}
