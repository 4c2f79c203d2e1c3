/* Heap sort of a million pseudo-random integers: array indexing, compares and swaps in a tight loop. */
#include "minilib.h"

#define COUNT (1 << 20)

/* Expects both subtrees below root to be heaps already; n bounds the heap. */
static void sift_down(int* a, int root, int n) {
    for (;;) {
        int child = 2 * root + 1;
        int t;
        if (child >= n) {
            return;
        }
        /* Picks the larger child, so the swap below keeps the parent no smaller than either. */
        if (child + 1 < n && a[child + 1] > a[child]) {
            ++child;
        }
        if (a[root] >= a[child]) {
            return;
        }
        t = a[root];
        a[root] = a[child];
        a[child] = t;
        root = child;
    }
}

int main(void) {
    int* a = malloc(COUNT * sizeof(int));
    unsigned seed = 7, sum = 0;
    int i, sorted = 1;
    for (i = 0; i < COUNT; ++i) {
        a[i] = (int)next_random(&seed) - (1 << 23);
    }
    /* Starts at the last node with a child (524287, whose left child is 1048575) and works back to
       the root. */
    for (i = COUNT / 2 - 1; i >= 0; --i) {
        sift_down(a, i, COUNT);
    }
    /* The largest value moves to slot i, which the shrunken heap of i elements no longer covers. */
    for (i = COUNT - 1; i > 0; --i) {
        int t = a[0];
        a[0] = a[i];
        a[i] = t;
        sift_down(a, 0, i);
    }
    for (i = 0; i < COUNT; ++i) {
        sorted &= i == 0 || a[i - 1] <= a[i];
        sum = sum * 31u + (unsigned)a[i];
    }
    out_label("sorted", sorted);
    out_hex(sum);
    out_char('\n');
    return 0;
}
