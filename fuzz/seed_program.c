/* A small freestanding program whose executable seeds the fuzzing of the whole-program recompiler: calls, a
 * jump table, a loop, 64-bit arithmetic, floats, globals in data and bss. */
typedef unsigned long long u64;

volatile int sink;
static int table[8] = {3, 1, 4, 1, 5, 9, 2, 6};
static float scale = 1.5f;
static int counters[4];

__attribute__((noinline)) static int pick(int kind, int value) {
    switch (kind) {
    case 0: return value + 1;
    case 1: return value * 3;
    case 2: return value ^ 0x55;
    case 3: return value >> 2;
    case 4: return value - table[value & 7];
    case 5: return -value;
    default: return value;
    }
}

__attribute__((noinline)) static u64 mix(u64 a, u64 b) { return (a << 13) ^ (b >> 7) ^ (a * b); }

__attribute__((noinline)) static float blend(float a, int b) { return a * scale + (float)b; }

void _start(void) {
    int total = 0;
    for (int i = 0; i < 8; ++i) {
        total += pick(i, table[i]);
        counters[i & 3] += total;
    }
    sink = total + (int)mix((u64)total, 0x123456789ull) + (int)blend(2.0f, total);
    for (;;) {
    }
}
