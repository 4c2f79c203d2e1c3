/* The second file of the duplicate-name program. */
#include "minilib.h"

static int __attribute__((noinline)) helper(int x) { return x * x - 2; }

int other_file_value(int x) { return helper(x) + helper(x + 1); }
