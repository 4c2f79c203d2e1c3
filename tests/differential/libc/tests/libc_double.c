/* Double-precision arithmetic and conversions through the guests' C library (soft-fp, or the FPU in a build with hard
 * doubles), for a check against the host's IEEE arithmetic. Each argument triple OPERATION A B (A and B as 16 hex
 * digits of their bits) prints the result's bits as 16 hex digits on a line; "print A 0" prints A as printf's %.17g,
 * %.6e and %.3f make it (the C library's own double arithmetic). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static double as_double(uint64_t bits) {
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

static uint64_t bits_of(double value) {
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

static uint64_t bits_of_float(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

static uint64_t apply(const char* operation, uint64_t a_bits, uint64_t b_bits) {
    const double a = as_double(a_bits), b = as_double(b_bits);
    if (strcmp(operation, "add") == 0) return bits_of(a + b);
    if (strcmp(operation, "sub") == 0) return bits_of(a - b);
    if (strcmp(operation, "mul") == 0) return bits_of(a * b);
    if (strcmp(operation, "div") == 0) return bits_of(a / b);
    if (strcmp(operation, "lt") == 0) return a < b;
    if (strcmp(operation, "le") == 0) return a <= b;
    if (strcmp(operation, "eq") == 0) return a == b;
    if (strcmp(operation, "int_to") == 0) return bits_of((double)(int32_t)a_bits);
    if (strcmp(operation, "unsigned_to") == 0) return bits_of((double)(uint32_t)a_bits);
    if (strcmp(operation, "int64_to") == 0) return bits_of((double)(int64_t)a_bits);
    if (strcmp(operation, "to_int") == 0) return (uint32_t)(int32_t)a;
    if (strcmp(operation, "to_int64") == 0) return (uint64_t)(int64_t)a;
    if (strcmp(operation, "to_float") == 0) return bits_of_float((float)a);
    if (strcmp(operation, "float_to") == 0) {
        const uint32_t word = (uint32_t)a_bits;
        float single;
        memcpy(&single, &word, sizeof single);
        return bits_of((double)single);
    }
    printf("unknown operation %s\n", operation);
    exit(2);
}

int main(int argc, char** argv) {
    int i;
    for (i = 1; i + 2 < argc; i += 3) {
        const uint64_t a = strtoull(argv[i + 1], NULL, 16), b = strtoull(argv[i + 2], NULL, 16);
        if (strcmp(argv[i], "print") == 0) {
            const double value = as_double(a);
            printf("%.17g %.6e %.3f\n", value, value, value);
            continue;
        }
        printf("%016llx\n", (unsigned long long)apply(argv[i], a, b));
    }
    return 0;
}
