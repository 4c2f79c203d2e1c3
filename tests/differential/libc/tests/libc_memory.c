/* Allocates and fills the number of MiB given as the argument, in blocks of 1 MiB, and prints a checksum: the
 * guest memory a program may grow to. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    const int mib = argc > 1 ? atoi(argv[1]) : 1;
    unsigned long sum = 0;
    int i;
    for (i = 0; i < mib; ++i) {
        unsigned char* block = malloc(1 << 20);
        if (block == NULL) {
            printf("cannot allocate block %d\n", i);
            return 1;
        }
        memset(block, i & 0xFF, 1 << 20);
        sum += block[i * 4099 % (1 << 20)] + 1;
    }
    printf("allocated %d MiB, checksum %lu\n", mib, sum);
    return 0;
}
