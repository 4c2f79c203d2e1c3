/* Functions that call themselves: a doubly recursive Fibonacci, Ackermann's function and a recursion far deeper
   than a native program's default stack would hold if each level took a frame of the translated code. */
#include "minilib.h"

#ifndef FIB_ARGUMENT
#define FIB_ARGUMENT 24
#endif

struct Node {
    struct Node* next;
    unsigned value;
};

static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

static int ackermann(int m, int n) {
    if (m == 0) {
        return n + 1;
    }
    return ackermann(m - 1, n == 0 ? 1 : ackermann(m, n - 1));
}

/* Not a linear combination of the recursive result, so the compiler keeps the recursion. */
static unsigned __attribute__((noinline)) fold(const struct Node* node) {
    if (node == 0) {
        return 0;
    }
    const unsigned rest = fold(node->next);
    return (rest ^ (rest >> 3)) + node->value;
}

int main(void) {
    enum { kDepth = 300000 };
    struct Node* nodes = malloc(kDepth * sizeof(struct Node));
    int i;
    for (i = 0; i < kDepth; ++i) {
        nodes[i].next = i + 1 < kDepth ? &nodes[i + 1] : 0;
        nodes[i].value = (unsigned)i * 2654435761u;
    }
    out_label("fib", fib(FIB_ARGUMENT));
    out_label("ackermann", ackermann(2, 300));
    out_label("fold", (int)fold(nodes));
    return 0;
}
