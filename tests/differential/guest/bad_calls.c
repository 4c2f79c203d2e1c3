/* Calls through a pointer that holds no code: a null pointer, or the address of data. qemu stops the program with
 * SIGSEGV; the recompiled program must stop too, never go on as if the call had returned. */
#include "minilib.h"

typedef int (*Callback)(int);

static int twice(int x) { return 2 * x; }

int table_of_words[4] = {1, 2, 3, 4};

/* The pointer is chosen by the first byte of standard input ('n' null, 'd' data, else code), so the compiler cannot
 * see the call through it fail. */
static Callback pick(char which) {
    if (which == 'n') {
        return (Callback)0;
    }
    if (which == 'd') {
        return (Callback)(void*)table_of_words;
    }
    return twice;
}

int main(void) {
    char which = 0;
    sys_read(0, &which, 1);
    Callback callback = pick(which);
    out_label("before", 1);
    out_flush();
    out_label("called", callback(21));
    return 0;
}
