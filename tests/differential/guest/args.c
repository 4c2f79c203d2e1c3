/* Prints its command line and ends with the number of arguments as its status: the start-up stack as Linux sets it
   up for an o32 program holds argc at sp and the argv pointers above it. */
#include "minilib.h"

__asm__(".globl args_start\n"
        ".type args_start, @function\n"
        ".ent args_start\n"
        "args_start:\n"
        "  lw $4, 0($29)\n"
        "  addiu $5, $29, 4\n"
        "  addiu $29, $29, -32\n"
        "  jal args_main\n"
        "  nop\n"
        ".end args_start\n"
        ".size args_start, .-args_start\n");

void args_main(int argc, char** argv) __attribute__((noreturn, used));
void args_main(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        out_str(i == 0 ? "program" : argv[i]);
        out_char('\n');
    }
    sys_exit(argc);
}

int main(void) { return 0; }
