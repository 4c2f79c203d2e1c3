/* The helpers GCC calls where MIPS I to III and the R5900 have no instruction: bit counts (clz, ctz, popcount),
 * byte swaps (wsbh) and 64-bit shifts by a variable count. Written on 32-bit halves, so they never call themselves. */
#include <stdint.h>

/* Supplies bit counts, parity, find-first-set, byte swaps and variable 64-bit shifts under the
   names GCC emits calls to. The 64-bit counts and swap split the value and hand the halves to the
   32-bit routines, while parity and find-first-set derive from the population and trailing-zero
   counts, so a change to a 32-bit routine carries through to the others. The shifts move bits
   between two 32-bit halves and treat counts of 0, below 32 and from 32 up separately. No state is
   kept between calls. */
int __clzsi2(uint32_t value);
int __ctzsi2(uint32_t value);
int __clzdi2(uint64_t value);
int __ctzdi2(uint64_t value);
int __popcountsi2(uint32_t value);
int __popcountdi2(uint64_t value);
int __paritysi2(uint32_t value);
int __paritydi2(uint64_t value);
int __ffssi2(uint32_t value);
int __ffsdi2(uint64_t value);
uint32_t __bswapsi2(uint32_t value);
uint64_t __bswapdi2(uint64_t value);
uint64_t __ashldi3(uint64_t value, int count);
uint64_t __lshrdi3(uint64_t value, int count);
int64_t __ashrdi3(int64_t value, int count);

/* As GCC's own: the result for 0 is the width, though callers may not rely on it. */
int __clzsi2(uint32_t value) {
    int count = 0;
    if (value == 0) {
        return 32;
    }
    /* Ends only because zero has already returned: some set bit must reach the top. For 0x00010000
       it shifts 15 times. */
    while ((value & 0x80000000u) == 0) {
        value <<= 1;
        ++count;
    }
    return count;
}

int __ctzsi2(uint32_t value) {
    int count = 0;
    if (value == 0) {
        return 32;
    }
    while ((value & 1u) == 0) {
        value >>= 1;
        ++count;
    }
    return count;
}

int __clzdi2(uint64_t value) {
    const uint32_t high = (uint32_t)(value >> 32);
    /* An empty high half contributes 32 zeros, so a value of 0 gives 32 + 32 = 64. */
    return high != 0 ? __clzsi2(high) : 32 + __clzsi2((uint32_t)value);
}

int __ctzdi2(uint64_t value) {
    const uint32_t low = (uint32_t)value;
    return low != 0 ? __ctzsi2(low) : 32 + __ctzsi2((uint32_t)(value >> 32));
}

int __popcountsi2(uint32_t value) {
    /* Leaves in each pair of bits the number of bits set there: 3 - 1 = 2, 2 - 1 = 1, 1 - 0 = 1. */
    value = value - ((value >> 1) & 0x55555555u);
    value = (value & 0x33333333u) + ((value >> 2) & 0x33333333u);
    value = (value + (value >> 4)) & 0x0F0F0F0Fu;
    /* The product gathers the four byte counts in its top byte, where the sum, at most 32, fits.
       0xFF gives 8 * 0x01010101 = 0x08080808, hence 8. */
    return (int)((value * 0x01010101u) >> 24);
}

int __popcountdi2(uint64_t value) { return __popcountsi2((uint32_t)value) + __popcountsi2((uint32_t)(value >> 32)); }

int __paritysi2(uint32_t value) { return __popcountsi2(value) & 1; }

int __paritydi2(uint64_t value) { return __popcountdi2(value) & 1; }

/* Positions count from 1, which leaves 0 to mean that no bit is set: 8 gives 3 + 1 = 4. */
int __ffssi2(uint32_t value) { return value == 0 ? 0 : __ctzsi2(value) + 1; }

int __ffsdi2(uint64_t value) { return value == 0 ? 0 : __ctzdi2(value) + 1; }

uint32_t __bswapsi2(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

uint64_t __bswapdi2(uint64_t value) {
    return ((uint64_t)__bswapsi2((uint32_t)value) << 32) | __bswapsi2((uint32_t)(value >> 32));
}

/* The halves of a 64-bit value, as GCC lays them out on a little-endian MIPS. */
typedef union {
    uint64_t whole;
    struct {
        uint32_t low;
        uint32_t high;
    } half;
} Words;

uint64_t __ashldi3(uint64_t value, int count) {
    Words in, out;
    in.whole = value;
    /* A count of 0 must leave here, since the last branch would shift a half by 32 - 0 = 32, which
       C does not define for 32 bits. */
    if (count == 0) {
        return value;
    }
    if (count >= 32) {
        out.half.low = 0;
        out.half.high = in.half.low << (count - 32);
    } else {
        out.half.low = in.half.low << count;
        out.half.high = (in.half.high << count) | (in.half.low >> (32 - count));
    }
    return out.whole;
}

uint64_t __lshrdi3(uint64_t value, int count) {
    Words in, out;
    in.whole = value;
    if (count == 0) {
        return value;
    }
    if (count >= 32) {
        out.half.high = 0;
        out.half.low = in.half.high >> (count - 32);
    } else {
        out.half.high = in.half.high >> count;
        out.half.low = (in.half.low >> count) | (in.half.high << (32 - count));
    }
    return out.whole;
}

int64_t __ashrdi3(int64_t value, int count) {
    Words in, out;
    in.whole = (uint64_t)value;
    if (count == 0) {
        return value;
    }
    if (count >= 32) {
        /* The high half becomes 32 copies of the sign bit, so a negative value shifted by 40 keeps
           0xFFFFFFFF there. */
        out.half.high = (uint32_t)((int32_t)in.half.high >> 31);
        out.half.low = (uint32_t)((int32_t)in.half.high >> (count - 32));
    } else {
        out.half.high = (uint32_t)((int32_t)in.half.high >> count);
        out.half.low = (in.half.low >> count) | (in.half.high << (32 - count));
    }
    return (int64_t)out.whole;
}
