/* String and memory routines: copies, overlapping moves, searches, comparisons, reversal and number formatting. */
#include "minilib.h"

/* Runs string and memory routines over one sentence and prints each result. main reuses a single
   buffer, so the second overlapping move works on what the first one left, and the sentence is
   copied in afresh before upper-casing. Numbers are formatted by producing digits backwards and
   then calling this in-place reversal, which leaves a middle character alone and does nothing to
   an empty string. */
static void reverse(char* s) {
    size_t n = strlen(s), i;
    for (i = 0; i < n / 2; ++i) {
        char t = s[i];
        s[i] = s[n - 1 - i];
        s[n - 1 - i] = t;
    }
}

static char* format_number(char* out, int value, int base) {
    char* p = out;
    /* Negating as unsigned also handles the most negative int, whose magnitude no int can hold. */
    unsigned v = value < 0 ? 0u - (unsigned)value : (unsigned)value;
    /* The body runs at least once, so zero yields "0". The base must be 2 to 36 to stay inside the
       digit table. */
    do {
        *p++ = "0123456789abcdefghijklmnopqrstuvwxyz"[v % (unsigned)base];
        v /= (unsigned)base;
    } while (v);
    if (value < 0) {
        *p++ = '-';
    }
    *p = 0;
    reverse(out);
    return out;
}

static unsigned hash_string(const char* s) {
    unsigned h = 2166136261u;
    while (*s) {
        /* The cast keeps bytes above 127 from being sign-extended before the xor. */
        h = (h ^ (unsigned char)*s++) * 16777619u;
    }
    return h;
}

static int count_words(const char* s) {
    int words = 0, inside = 0;
    for (; *s; ++s) {
        int space = *s == ' ' || *s == '\n' || *s == '\t';
        if (!space && !inside) {
            ++words;
        }
        inside = !space;
    }
    return words;
}

static void upper(char* s) {
    for (; *s; ++s) {
        if (*s >= 'a' && *s <= 'z') {
            *s = (char)(*s - 'a' + 'A');
        }
    }
}

int main(void) {
    static const char text[] = "the quick brown fox jumps over the lazy dog\tand keeps running";
    char buffer[128];
    char number[40];
    char* found;
    int bases[] = {2, 8, 10, 16, 36};
    int i;
    strcpy(buffer, text);
    out_label("length", (int)strlen(buffer));
    out_label("words", count_words(buffer));
    out_hex(hash_string(buffer));
    out_char('\n');
    /* Bytes 4 to 19 are both source and destination, so a plain ascending copy would overwrite
       them before reading them. */
    memmove(buffer + 4, buffer, 20);
    buffer[40] = 0;
    out_str(buffer);
    out_char('\n');
    memmove(buffer, buffer + 7, 25);
    buffer[30] = 0;
    out_str(buffer);
    out_char('\n');
    strcpy(buffer, text);
    upper(buffer);
    out_str(buffer);
    out_char('\n');
    found = strchr(text, 'j');
    out_label("j at", (int)(found - text));
    out_label("z missing", strchr(text, 'Z') == 0);
    out_label("cmp1", strcmp("apple", "apricot") < 0);
    out_label("cmp2", strcmp("same", "same"));
    out_label("cmp3", strcmp("longer", "long") > 0);
    out_label("memcmp", memcmp(text, text + 4, 3) > 0);
    for (i = 0; i < 5; ++i) {
        /* The values run from -123456789 in base 2 to 271604939 in base 36. The first is longest,
           with 27 digits, a sign and the terminator. */
        out_str(format_number(number, -123456789 + i * 98765432, bases[i]));
        out_char(' ');
    }
    out_char('\n');
    memset(buffer, '*', 17);
    buffer[17] = 0;
    out_str(buffer);
    out_char('\n');
    return count_words(text);
}
