/* Dense switch statements that the compiler turns into jump tables, including one inside a loop. */
#include "minilib.h"

/* Drives three switches with selectors inside and outside their cases and prints what they yield.
   The first two are plain lookups with a fallback, reached here by -2, -1 and 10 to 12 for this
   one and by 7 and 8 for the day names. The third runs a 200-step state machine whose accumulator
   also helps choose the next state. */
static int classify(int x) {
    switch (x) {
        case 0: return 11;
        case 1: return 23;
        case 2: return 37;
        case 3: return 41;
        case 4: return 59;
        case 5: return 61;
        case 6: return 79;
        case 7: return 83;
        case 8: return 97;
        case 9: return 101;
        default: return -1;
    }
}

static const char* day_name(unsigned d) {
    switch (d) {
        case 0: return "sun";
        case 1: return "mon";
        case 2: return "tue";
        case 3: return "wed";
        case 4: return "thu";
        case 5: return "fri";
        case 6: return "sat";
    }
    return "???";
}

/* A state machine whose states fall through into each other. */
static unsigned run_states(unsigned seed) {
    unsigned acc = seed, state = seed % 12, steps;
    for (steps = 0; steps < 200; ++steps) {
        /* No default is needed, as every assignment keeps state within 0 to 11. Seed 0 starts at
           case 0: acc becomes 3, falls through to 3 ^ 24 = 27, and state 5 follows. */
        switch (state) {
            case 0: acc += 3;
            /* fall through */
            case 1: acc ^= acc << 3; state = 5; break;
            case 2: acc *= 7; state = acc % 12; break;
            case 3: acc -= 11; state = 9; break;
            case 4: acc = (acc >> 1) | (acc << 31); state = 2; break;
            case 5: acc += steps; state = 7; break;
            case 6: acc ^= 0xdeadbeefu; state = 0; break;
            case 7: acc *= 3; state = (acc >> 4) % 12; break;
            case 8: acc += acc >> 7; state = 3; break;
            case 9: acc ^= steps * 977; state = 6; break;
            case 10: acc = ~acc; state = 4; break;
            case 11: acc += 0x1234; state = 8; break;
        }
    }
    return acc;
}

int main(void) {
    int i;
    int total = 0;
    for (i = -2; i < 13; ++i) {
        /* Multiplying by 3 makes the total depend on the order of results: it starts -1, -4, -1. */
        total = total * 3 + classify(i);
        out_int(classify(i));
        out_char(' ');
    }
    out_char('\n');
    for (i = 0; i < 9; ++i) {
        out_str(day_name((unsigned)i));
        out_char(' ');
    }
    out_char('\n');
    for (i = 0; i < 24; ++i) {
        /* The unsigned product wraps, scattering the starting states: i = 0, 1 and 2 begin in
           states 0, 1 and 10. */
        out_hex(run_states((unsigned)i * 2654435761u));
        out_char('\n');
    }
    out_label("total", total);
    return 0;
}
