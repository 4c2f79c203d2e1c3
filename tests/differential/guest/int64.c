/* 64-bit arithmetic: add with carry, multiply, division through the helpers, shifts and comparisons. */
#include "minilib.h"

/* Runs each ordered pair of the table's values through 64-bit arithmetic. Sums, differences,
   products and comparisons are folded with shifts into one running hash, while quotients and
   remainders are printed in full. Each hash step depends on the previous one, so changing the
   order or the table changes the final number and the exit status, its low six bits. */
static const int64_t values[] = {0, 1, -1, 3, -7, 1000000007, -2147483648LL, 4294967295LL, 0x7fffffffffffffffLL,
                                 -0x7fffffffffffffffLL - 1, 0x123456789abcdefLL, -0x0fedcba987654321LL};

/* Zero is handled apart because v >> 64 would be undefined. */
static uint64_t rotate(uint64_t v, int s) { return s == 0 ? v : (v << s) | (v >> (64 - s)); }

static uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return rotate(h, 27) * 0x100000001b3ULL;
}

int main(void) {
    unsigned i, j;
    unsigned n = sizeof values / sizeof values[0];
    uint64_t hash = 0;
    for (i = 0; i < n; ++i) {
        for (j = 0; j < n; ++j) {
            int64_t a = values[i], b = values[j];
            uint64_t ua = (uint64_t)a, ub = (uint64_t)b;
            hash = mix(hash, ua + ub);
            hash = mix(hash, ua - ub);
            hash = mix(hash, ua * ub);
            hash = mix(hash, (uint64_t)(a < b) | (uint64_t)(ua < ub) << 1 | (uint64_t)(a == b) << 2);
            /* values[9] is the minimum, whose quotient by -1 does not fit; reordering the table
               must update this index. */
            if (b != 0 && !(a == values[9] && b == -1)) {
                out_i64(a / b);
                out_char(' ');
                out_i64(a % b);
                out_char(' ');
                out_u64(ua / ub);
                out_char(' ');
                out_u64(ua % ub);
                out_char('\n');
            }
        }
        for (j = 0; j < 64; j += 7) {
            hash = mix(hash, (uint64_t)values[i] << j);
            hash = mix(hash, (uint64_t)values[i] >> j);
            hash = mix(hash, (uint64_t)(values[i] >> j));
        }
    }
    out_u64(hash);
    out_char('\n');
    return (int)(hash & 0x3f);
}
