/* Recursion, mutual recursion and calls through function pointers, including a callback-driven sort. */
#include "minilib.h"

/* Runs one array through a table of function pointers, then the recursive functions, then a sort
   of records through a comparison callback, printing results as text along the way. hanoi counts
   its moves in a static counter, so main prints the total only after the outermost call has
   returned. main returns fib(10), which is 55. */
typedef int (*BinaryOp)(int, int);

static int add(int a, int b) { return a + b; }
static int sub(int a, int b) { return a - b; }
static int mul(int a, int b) { return a * b; }
static int pick_max(int a, int b) { return a > b ? a : b; }

static const BinaryOp operations[] = {add, sub, mul, pick_max};

static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

static unsigned ackermann(unsigned m, unsigned n) {
    if (m == 0) {
        return n + 1;
    }
    if (n == 0) {
        return ackermann(m - 1, 1);
    }
    /* The inner call must finish first, as its result is the outer call's n: ackermann(1, 1)
       becomes ackermann(0, 2), which is 3. */
    return ackermann(m - 1, ackermann(m, n - 1));
}

static int is_odd(unsigned n);
static int is_even(unsigned n) { return n == 0 ? 1 : is_odd(n - 1); }
static int is_odd(unsigned n) { return n == 0 ? 0 : is_even(n - 1); }

static int hanoi_moves;
static void hanoi(int n, int from, int to, int via) {
    if (n == 0) {
        return;
    }
    hanoi(n - 1, from, via, to);
    ++hanoi_moves;
    /* Starting from n = 10, this level is reached 2^3 = 8 times, so eight of the 1023 moves are
       printed. */
    if (n == 7) {
        out_int(from);
        out_str("->");
        out_int(to);
        out_char(' ');
    }
    hanoi(n - 1, via, to, from);
}

static int fold(const int* values, int count, BinaryOp op, int start) {
    int i;
    for (i = 0; i < count; ++i) {
        start = op(start, values[i]);
    }
    return start;
}

typedef int (*Compare)(const void*, const void*);

static void insertion_sort(void* base, int count, int size, Compare compare) {
    char* items = base;
    /* Holds the item being placed, so size must not exceed 32 bytes. */
    char temp[32];
    int i, j;
    for (i = 1; i < count; ++i) {
        memcpy(temp, items + i * size, (size_t)size);
        /* Stopping at equal items keeps their earlier order; j ends one below the free slot, or at
           -1. */
        for (j = i - 1; j >= 0 && compare(items + j * size, temp) > 0; --j) {
            memcpy(items + (j + 1) * size, items + j * size, (size_t)size);
        }
        memcpy(items + (j + 1) * size, temp, (size_t)size);
    }
}

struct Pair {
    int key;
    short order;
};

static int by_key_descending(const void* a, const void* b) {
    const struct Pair* x = a;
    const struct Pair* y = b;
    /* Keys 2 and 5 give 1 - 0 = 1, so the 2 moves behind the 5; equal keys give 0. */
    return (y->key > x->key) - (y->key < x->key);
}

int main(void) {
    int values[10];
    struct Pair pairs[12];
    unsigned i, seed = 42;
    for (i = 0; i < 10; ++i) {
        values[i] = (int)(next_random(&seed) % 1000) - 500;
    }
    for (i = 0; i < 4; ++i) {
        /* The index is also the starting value, so pick_max starts from 3 and cannot return less. */
        out_int(fold(values, 10, operations[i], (int)i));
        out_char(' ');
    }
    out_char('\n');
    out_label("fib", fib(24));
    out_label("ackermann", (int)ackermann(2, 9));
    /* 1001 is odd and so is 777, giving 0 * 10 + 1 = 1. */
    out_label("even", is_even(1001) * 10 + is_odd(777));
    hanoi(10, 1, 3, 2);
    out_char('\n');
    out_label("moves", hanoi_moves);
    for (i = 0; i < 12; ++i) {
        pairs[i].key = (int)(next_random(&seed) % 7);
        /* Records the position before sorting, so the output shows whether equal keys kept their
           order. */
        pairs[i].order = (short)i;
    }
    insertion_sort(pairs, 12, sizeof pairs[0], by_key_descending);
    for (i = 0; i < 12; ++i) {
        out_int(pairs[i].key);
        out_char(':');
        out_int(pairs[i].order);
        out_char(' ');
    }
    out_char('\n');
    return fib(10);
}
