/* Escape counts of a Mandelbrot grid and a small n-body run, in single precision: chains of float multiplies,
 * adds, divides, square roots and compares, where an emulator spends most of its time in its float helpers. */
#include "minilib.h"

#define GRID 256
#define LIMIT 1000
#define BODIES 48
#define STEPS 1200

static uint32_t mandelbrot(void) {
    uint32_t hash = 0;
    int row, col;
    for (row = 0; row < GRID; ++row) {
        /* Row 0 gives -1.25 and row 255 about 1.24; the upper edge itself is not reached. */
        float ci = -1.25f + row * (2.5f / 256.0f);
        for (col = 0; col < GRID; ++col) {
            float cr = -2.0f + col * (2.5f / 256.0f);
            float x = 0.0f, y = 0.0f;
            int n = 0;
            while (n < LIMIT) {
                float xx = x * x, yy = y * y;
                /* Tested before each step, so a point that never escapes leaves the loop with n
                   equal to LIMIT. */
                if (xx + yy > 4.0f) break;
                /* y must be updated before x because it needs the old x; the new x uses the
                   squares saved above. */
                y = 2.0f * x * y + ci;
                x = xx - yy + cr;
                ++n;
            }
            hash = hash * 31u + (uint32_t)n;
        }
    }
    return hash;
}

static float px[BODIES], py[BODIES], pz[BODIES], vx[BODIES], vy[BODIES], vz[BODIES], mass[BODIES];

static void nbody(void) {
    uint32_t seed = 7;
    int i, j, step;
    for (i = 0; i < BODIES; ++i) {
        /* Ten bits over 64 give positions from 0 to 15.984375 in steps of 1/64, which a float
           holds exactly. */
        px[i] = (float)(next_random(&seed) & 1023) / 64.0f;
        py[i] = (float)(next_random(&seed) & 1023) / 64.0f;
        pz[i] = (float)(next_random(&seed) & 1023) / 64.0f;
        vx[i] = vy[i] = vz[i] = 0.0f;
        mass[i] = 1.0f + (float)(next_random(&seed) & 15) / 16.0f;
    }
    for (step = 0; step < STEPS; ++step) {
        for (i = 0; i < BODIES; ++i) {
            float ax = 0.0f, ay = 0.0f, az = 0.0f;
            for (j = 0; j < BODIES; ++j) {
                float dx = px[j] - px[i], dy = py[j] - py[i], dz = pz[j] - pz[i];
                /* The added 0.01 keeps d2 above zero when j equals i; that term then adds nothing
                   instead of dividing by zero. */
                float d2 = dx * dx + dy * dy + dz * dz + 0.01f;
                /* One over the cubed distance: the dx, dy and dz factors below supply the
                   direction. */
                float inv = 1.0f / (d2 * __builtin_sqrtf(d2));
                ax += dx * mass[j] * inv;
                ay += dy * mass[j] * inv;
                az += dz * mass[j] * inv;
            }
            vx[i] += ax * 0.001f;
            vy[i] += ay * 0.001f;
            vz[i] += az * 0.001f;
        }
        /* Positions move only after all velocities are updated, so each body in a step sees the
           same positions. */
        for (i = 0; i < BODIES; ++i) {
            px[i] += vx[i] * 0.01f;
            py[i] += vy[i] * 0.01f;
            pz[i] += vz[i] * 0.01f;
        }
    }
}

int main(void) {
    int i;
    out_hex(mandelbrot());
    out_char('\n');
    nbody();
    for (i = 0; i < BODIES; i += 8) {
        out_float(px[i]);
        out_char(' ');
        out_float(vy[i]);
        out_char('\n');
    }
    out_flush();
    return 0;
}
