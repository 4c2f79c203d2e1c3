/* Single-precision values and the FPU's condition bit held in registers while calls, system calls and control
 * register moves run: a compare before a call tested after it, a condition the callee sets tested by the caller, a
 * condition and values kept across a system call, the condition read by cfc1 after a compare and written by ctc1,
 * integer bits moved through an FPU register, and a float loop that calls out every few rounds. Only finite values
 * that either instruction set's arithmetic gives alike, so an R5900 build prints what qemu prints. */
#include "minilib.h"

static uint32_t bits(float value) {
    union {
        float f;
        uint32_t u;
    } w;
    w.f = value;
    return w.u;
}

/* A callee that neither reads nor writes the FPU. */
__attribute__((noinline, used)) uint32_t plain_leaf(uint32_t x) { return x * 3u + 1u; }

/* A callee that sets the condition: c.lt.s of its two arguments ($f12 < $f14), and leaves no other trace. */
__asm__(".text\n"
        ".globl set_less\n"
        ".type set_less, @function\n"
        ".ent set_less\n"
        "set_less:\n"
        "\tc.lt.s $f12, $f14\n"
        "\tjr $31\n"
        ".end set_less\n"
        ".size set_less, .-set_less\n");

/* A callee that clobbers the caller-saved FPU registers and the condition. */
__attribute__((noinline, used)) float scramble(float x) {
    float r;
    __asm__ volatile("mov.s $f0, %1\n\t"
                     "add.s $f2, $f0, $f0\n\t"
                     "mul.s $f4, $f2, $f0\n\t"
                     "sub.s $f6, $f4, $f2\n\t"
                     "mov.s $f8, $f6\n\t"
                     "mov.s $f10, $f4\n\t"
                     "mov.s $f16, $f2\n\t"
                     "mov.s $f18, $f0\n\t"
                     "c.eq.s $f0, $f0\n\t"
                     "add.s %0, $f6, $f18"
                     : "=f"(r)
                     : "f"(x)
                     : "$f0", "$f2", "$f4", "$f6", "$f8", "$f10", "$f16", "$f18");
    return r;
}

/* The integer registers a call from inline assembly may change under the o32 convention. */
#define CALL_CLOBBERS "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$9", "$10", "$11", "$12", "$13", "$14", \
                      "$15", "$24", "$25", "$31", "memory"

/* c.lt.s a, b, then a call, then bc1t: the condition of the compare before the call. */
static uint32_t condition_across_call(float a, float b) {
    uint32_t taken;
    __asm__ volatile("c.lt.s %1, %2\n\t"
                     "move $4, $0\n\t"
                     "jal plain_leaf\n\t"
                     "li %0, 0\n\t"
                     "bc1f 1f\n\t"
                     "li %0, 1\n"
                     "1:"
                     : "=&r"(taken)
                     : "f"(a), "f"(b)
                     : CALL_CLOBBERS);
    return taken;
}

/* A compare of the caller's, then a callee that compares its own arguments: bc1t and cfc1 see the callee's. */
static uint32_t condition_from_callee(float a, float b) {
    uint32_t taken, status;
    __asm__ volatile("c.eq.s %2, %2\n\t"
                     "mov.s $f12, %2\n\t"
                     "mov.s $f14, %3\n\t"
                     "jal set_less\n\t"
                     "li %0, 0\n\t"
                     "bc1f 1f\n\t"
                     "li %0, 1\n"
                     "1:\n\t"
                     "cfc1 %1, $31"
                     : "=&r"(taken), "=&r"(status)
                     : "f"(a), "f"(b)
                     : "$f12", "$f14", CALL_CLOBBERS);
    return taken << 1 | ((status >> 23) & 1u);
}

/* Values and the condition kept in registers across write(1, text, 1): the sum of the values after it, and the
 * condition by bc1t and by cfc1. */
static uint32_t across_system_call(float a, float b, uint32_t* sum) {
    static const char text[] = "|";
    uint32_t taken, status;
    float total;
    __asm__ volatile("mov.s $f4, %3\n\t"
                     "mov.s $f6, %4\n\t"
                     "c.le.s $f4, $f6\n\t"
                     "li $2, 4004\n\t"
                     "li $4, 1\n\t"
                     "move $5, %5\n\t"
                     "li $6, 1\n\t"
                     "syscall\n\t"
                     "add.s %2, $f4, $f6\n\t"
                     "li %0, 0\n\t"
                     "bc1f 1f\n\t"
                     "li %0, 1\n"
                     "1:\n\t"
                     "cfc1 %1, $31"
                     : "=&r"(taken), "=&r"(status), "=&f"(total)
                     : "f"(a), "f"(b), "r"(text)
                     : "$2", "$3", "$4", "$5", "$6", "$7", "$f4", "$f6", "memory");
    *sum = bits(total);
    return taken << 1 | ((status >> 23) & 1u);
}

/* cfc1 right after a compare, and after ctc1 wrote the condition over a compare's: as 1 or 0 each. */
static uint32_t compare_then_cfc1(float a, float b) {
    uint32_t status;
    __asm__ volatile("c.lt.s %1, %2\n\tcfc1 %0, $31" : "=r"(status) : "f"(a), "f"(b));
    return (status >> 23) & 1u;
}

static uint32_t ctc1_over_compare(float a, float b, uint32_t control) {
    uint32_t taken, status;
    __asm__ volatile("c.eq.s %2, %3\n\t"
                     "ctc1 %4, $31\n\t"
                     "li %0, 0\n\t"
                     "bc1f 1f\n\t"
                     "li %0, 1\n"
                     "1:\n\t"
                     "cfc1 %1, $31\n\t"
                     "ctc1 $0, $31"
                     : "=&r"(taken), "=&r"(status)
                     : "f"(a), "f"(b), "r"(control));
    return taken << 1 | ((status >> 23) & 1u);
}

/* A likely branch on the condition after a call, whose slot runs only when it is taken. */
static uint32_t likely_after_call(float a, float b) {
    uint32_t slot = 0;
    __asm__ volatile(".set noreorder\n\t"
                     "c.le.s %1, %2\n\t"
                     "jal plain_leaf\n\t"
                     "move $4, $0\n\t"
                     "bc1tl 1f\n\t"
                     "li %0, 7\n\t"
                     "nop\n"
                     "1:\n\t"
                     ".set reorder"
                     : "+r"(slot)
                     : "f"(a), "f"(b)
                     : CALL_CLOBBERS);
    return slot;
}

/* Integer bits moved into an FPU register, kept there across a call, and moved out. */
static uint32_t bits_across_call(uint32_t word) {
    uint32_t out;
    __asm__ volatile("mtc1 %1, $f20\n\t"
                     "move $4, $0\n\t"
                     "jal plain_leaf\n\t"
                     "mfc1 %0, $f20"
                     : "=r"(out)
                     : "r"(word)
                     : "$f20", CALL_CLOBBERS);
    return out;
}

/* A float loop whose values live across a call every eighth round, with a compare deciding each round. */
static uint32_t loop_with_calls(void) {
    float x = 1.0f, y = 0.5f, total = 0.0f;
    uint32_t below = 0;
    for (int i = 0; i < 200; ++i) {
        x = x * 0.75f + y;
        if (x < 1.5f) {
            ++below;
        }
        if ((i & 7) == 0) {
            y = scramble(y) * 0.0625f + 0.25f;
        }
        total = total + x;
    }
    return bits(total) ^ below;
}

int main(void) {
    const float one = 1.0f, two = 2.0f;
    out_label("condition across a call, 1<2", (int)condition_across_call(one, two));
    out_label("condition across a call, 2<1", (int)condition_across_call(two, one));
    out_label("condition from the callee, 1<2", (int)condition_from_callee(one, two));
    out_label("condition from the callee, 2<2", (int)condition_from_callee(two, two));
    uint32_t sum = 0;
    const uint32_t le = across_system_call(one, two, &sum);
    out_char('\n');
    out_label("across a system call, 1<=2", (int)le);
    out_label("sum after the system call", (int)sum);
    const uint32_t gt = across_system_call(two, one, &sum);
    out_char('\n');
    out_label("across a system call, 2<=1", (int)gt);
    out_label("cfc1 after a compare, 1<2", (int)compare_then_cfc1(one, two));
    out_label("cfc1 after a compare, 2<1", (int)compare_then_cfc1(two, one));
    out_label("ctc1 setting the condition over a false compare", (int)ctc1_over_compare(one, two, 0x800000u));
    out_label("ctc1 clearing the condition over a true compare", (int)ctc1_over_compare(one, one, 0));
    out_label("likely branch after a call, 1<=2", (int)likely_after_call(one, two));
    out_label("likely branch after a call, 2<=1", (int)likely_after_call(two, one));
    out_label("bits across a call", (int)bits_across_call(0x7f800001u));
    out_label("loop with calls", (int)loop_with_calls());
    return 0;
}
