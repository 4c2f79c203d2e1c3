/* Sorting pseudo-random integers with quicksort, merge sort and heap sort, checked against each other. */
#include "heap_sort.h"
#include "minilib.h"

#ifndef SORT_COUNT
/* Sorts three copies of one pseudo-random array with different algorithms and prints whether the
   results are ordered and identical. The copies are taken before any sort runs, so all three start
   from the same input. Checksums printed before and after sorting depend on element order, and the
   minimum, median and maximum are read by position from the sorted array. */
#define SORT_COUNT 20000
#endif

static void quicksort(int* a, int lo, int hi) {
    while (lo < hi) {
        int pivot = a[lo + (hi - lo) / 2], i = lo, j = hi;
        while (i <= j) {
            /* Stopping on values equal to the pivot lets both scans run without bounds checks. */
            while (a[i] < pivot) {
                ++i;
            }
            while (a[j] > pivot) {
                --j;
            }
            /* Equality counts too: when i and j meet on the pivot, both must step past it or the
               outer loop would not end. */
            if (i <= j) {
                int t = a[i];
                a[i++] = a[j];
                a[j--] = t;
            }
        }
        /* Recursing into the smaller part and looping on the larger keeps the depth logarithmic,
           about 15 levels for 20000 elements. */
        if (j - lo < hi - i) {
            quicksort(a, lo, j);
            lo = i;
        } else {
            quicksort(a, i, hi);
            hi = j;
        }
    }
}

static void merge_sort(int* a, int* scratch, int n) {
    int width, i;
    for (width = 1; width < n; width *= 2) {
        for (i = 0; i < n; i += 2 * width) {
            /* Both ends are clamped to n: with n = 5 and width = 2, the run at 4 gets mid = right
               = 5 and is copied alone. */
            int left = i, mid = i + width < n ? i + width : n, right = i + 2 * width < n ? i + 2 * width : n;
            int x = left, y = mid, k = left;
            while (x < mid && y < right) {
                scratch[k++] = a[x] <= a[y] ? a[x++] : a[y++];
            }
            while (x < mid) {
                scratch[k++] = a[x++];
            }
            while (y < right) {
                scratch[k++] = a[y++];
            }
        }
        memcpy(a, scratch, (size_t)n * sizeof a[0]);
    }
}

static unsigned checksum(const int* a, int n) {
    unsigned sum = 0;
    int i;
    for (i = 0; i < n; ++i) {
        sum = sum * 31u + (unsigned)a[i];
    }
    return sum;
}

int main(void) {
    const int n = SORT_COUNT;
    int* a = malloc(n * sizeof(int));
    int* b = malloc(n * sizeof(int));
    int* c = malloc(n * sizeof(int));
    int* scratch = malloc(n * sizeof(int));
    unsigned seed = 2024;
    int i, sorted = 1;
    for (i = 0; i < n; ++i) {
        /* Draws below 8388608 become negative, so the signed comparisons are exercised. */
        a[i] = (int)next_random(&seed) - (1 << 23);
    }
    memcpy(b, a, (size_t)n * sizeof(int));
    memcpy(c, a, (size_t)n * sizeof(int));
    out_hex(checksum(a, n));
    out_char('\n');
    quicksort(a, 0, n - 1);
    merge_sort(b, scratch, n);
    heap_sort(c, n);
    for (i = 1; i < n; ++i) {
        sorted &= a[i - 1] <= a[i];
    }
    out_label("sorted", sorted);
    out_label("same", memcmp(a, b, (size_t)n * sizeof(int)) == 0 && memcmp(a, c, (size_t)n * sizeof(int)) == 0);
    out_hex(checksum(a, n));
    out_char('\n');
    out_label("min", a[0]);
    out_label("median", a[n / 2]);
    out_label("max", a[n - 1]);
    return 0;
}
