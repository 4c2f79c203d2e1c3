/* Functions that only one kind of evidence shows once the symbols are gone: one reached only by a tail jump, one
 * only through its address built in code, ones only through a table of pointers in data, and one after a function
 * that never returns. */
#include "minilib.h"

typedef int (*UnaryOp)(int);

static volatile int sink;

/* Never returns; what follows it is reached only through a pointer. */
static void __attribute__((noinline, noreturn)) give_up(int code) {
    out_label("give_up", code);
    out_flush();
    sys_exit(code);
}

static int __attribute__((noinline)) after_give_up(int x) { return x ^ 0x5a; }

static int __attribute__((noinline)) tail_only(int x) {
    sink = x;
    return x * 3 + 1;
}

int __attribute__((noinline)) calls_in_tail(int x) {
    if (x > 1000) {
        return x;
    }
    return tail_only(x + 1); /* a sibling call: J, no JAL names tail_only */
}

static int __attribute__((noinline)) doubled(int x) { return 2 * x + sink; }
static int __attribute__((noinline)) negated(int x) { return -x + sink; }
static int __attribute__((noinline)) squared(int x) { return x * x + sink; }

static const UnaryOp table[] = {negated, squared, after_give_up};
static UnaryOp volatile chosen;

int main(void) {
    int total = 0;
    for (int x = -3; x <= 3; ++x) {
        total += calls_in_tail(x);
        chosen = doubled;
        total += chosen(x);
        for (int i = 0; i < 3; ++i) {
            out_label("table", table[i](x));
        }
    }
    out_label("total", total);
    if (total == 12345) {
        give_up(3);
    }
    return 0;
}
