/* Single-precision float math: Newton's square root, series, conversions, comparisons and a small Mandelbrot.
 *
 * Every constant is exact in binary: for the R5900, GCC rounds float constants toward zero as that FPU does, while
 * qemu and the native runtime round to nearest, so an inexact constant would differ between the two builds. */
#include "minilib.h"

/* GNU as encodes sqrt.s with its operand in fs, but the R5900 reads ft (fs must be 0): spell out the R5900 word. */
static float hardware_sqrt(float x) {
#ifdef _MIPS_ARCH_R5900
    register float in __asm__("$f2") = x;
    register float out __asm__("$f0");
    __asm__(".word 0x46020004 # sqrt.s $f0, $f2 (R5900 encoding)" : "=f"(out) : "f"(in));
    return out;
#else
    return __builtin_sqrtf(x);
#endif
}

static float newton_sqrt(float x) {
    float guess = x > 1.0f ? x * 0.5f : 1.0f;
    int i;
    for (i = 0; i < 20; ++i) {
        guess = 0.5f * (guess + x / guess);
    }
    return guess;
}

static float sine(float x) {
    float term = x, sum = x;
    int n;
    for (n = 1; n < 8; ++n) {
        term = -term * x * x / (float)((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

static float polynomial(const float* c, int degree, float x) {
    float result = c[degree];
    int i;
    for (i = degree - 1; i >= 0; --i) {
        result = result * x + c[i];
    }
    return result;
}

static void mandelbrot(void) {
    int row, col;
    for (row = 0; row < 12; ++row) {
        for (col = 0; col < 40; ++col) {
            float cr = -2.25f + (float)col * 0.0625f, ci = -1.25f + (float)row * 0.25f;
            float zr = 0.0f, zi = 0.0f;
            int k = 0;
            while (k < 50 && zr * zr + zi * zi < 4.0f) {
                float t = zr * zr - zi * zi + cr;
                zi = 2.0f * zr * zi + ci;
                zr = t;
                ++k;
            }
            out_char(" .:-=+*#%@"[k % 10]);
        }
        out_char('\n');
    }
}

int main(void) {
    static const float coefficients[] = {1.5f, -2.25f, 0.125f, 3.0f};
    static const float samples[] = {0.0f, 1.0f, -1.0f, 2.5f, -3.75f, 100.0f, 0.0009765625f, 12345.5f, -0.5f, 300.0f};
    unsigned i;
    float total = 0.0f;
    for (i = 0; i < sizeof samples / sizeof samples[0]; ++i) {
        float x = samples[i];
        float magnitude = x < 0.0f ? -x : x;
        out_float(newton_sqrt(magnitude));
        out_char(' ');
        out_float(hardware_sqrt(magnitude));
        out_char(' ');
        out_float(sine(x / 10.0f));
        out_char(' ');
        out_float(polynomial(coefficients, 3, x / 4.0f));
        out_char(' ');
        out_int((int)x);
        out_char(' ');
        out_int(x < 1.0f);
        out_int(x <= 1.0f);
        out_int(x == 1.0f);
        out_char('\n');
        total += x * 0.25f - (float)(int)i;
    }
    out_float(total);
    out_char('\n');
    for (i = 0; i < 8; ++i) {
        int n = (int)i * 37 - 100;
        unsigned u = i * 0x10000001u;
        out_float((float)n / 3.0f);
        out_char(' ');
        out_float((float)u);
        out_char('\n');
    }
    mandelbrot();
    return 0;
}
