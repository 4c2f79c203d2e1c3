/* Heap sort of a million pseudo-random integers: array indexing, compares and swaps in a tight loop. */
#include "heap_sort.h"
#include "minilib.h"

#define COUNT (1 << 20)

int main(void) {
    int* a = malloc(COUNT * sizeof(int));
    unsigned seed = 7, sum = 0;
    int i, sorted = 1;
    for (i = 0; i < COUNT; ++i) {
        a[i] = (int)next_random(&seed) - (1 << 23);
    }
    heap_sort(a, COUNT);
    for (i = 0; i < COUNT; ++i) {
        sorted &= i == 0 || a[i - 1] <= a[i];
        sum = sum * 31u + (unsigned)a[i];
    }
    out_label("sorted", sorted);
    out_hex(sum);
    out_char('\n');
    return 0;
}
