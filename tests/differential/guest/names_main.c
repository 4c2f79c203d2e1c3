/* Two files each define a static function named helper; both must run as themselves. */
#include "minilib.h"

int other_file_value(int x);

static int __attribute__((noinline)) helper(int x) { return x * 3 + 1; }

int main(void) {
    int i;
    for (i = 0; i < 5; ++i) {
        out_int(helper(i) + other_file_value(i) * 100);
        out_char(' ');
    }
    out_char('\n');
    return 3;
}
