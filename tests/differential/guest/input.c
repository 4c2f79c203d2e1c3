/* Reads its standard input to the end in small pieces and prints the byte and line counts and a hash of the bytes;
   then what a read from a descriptor that is not open returns. Ends with the line count as its status. */
#include "minilib.h"

int main(void) {
    char piece[7];
    uint32_t hash = 2166136261u;
    int bytes = 0, lines = 0;
    long got;
    while ((got = sys_read(0, piece, sizeof piece)) > 0) {
        for (long i = 0; i < got; ++i) {
            hash = (hash ^ (unsigned char)piece[i]) * 16777619u;
            lines += piece[i] == '\n';
        }
        bytes += (int)got;
    }
    out_label("last read", (int)got);
    out_label("bytes", bytes);
    out_label("lines", lines);
    out_str("hash=");
    out_hex(hash);
    out_char('\n');
    out_label("closed descriptor", (int)sys_read(9, piece, sizeof piece));
    return lines & 0xFF;
}
