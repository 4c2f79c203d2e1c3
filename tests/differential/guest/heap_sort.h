/* Heap sort of ints, shared by the sorting test program and the heap sort benchmark. */
#ifndef HEAP_SORT_H
#define HEAP_SORT_H

static void sift_down(int* a, int root, int n) {
    for (;;) {
        int child = 2 * root + 1;
        int t;
        if (child >= n) {
            return;
        }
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

static void heap_sort(int* a, int n) {
    int i;
    for (i = n / 2 - 1; i >= 0; --i) {
        sift_down(a, i, n);
    }
    for (i = n - 1; i > 0; --i) {
        int t = a[0];
        a[0] = a[i];
        a[i] = t;
        sift_down(a, 0, i);
    }
}

#endif
