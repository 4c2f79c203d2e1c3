#!/usr/bin/env python3
"""Writes SIZE bytes of text that compresses about as prose does (words of a small vocabulary, numbers, line
breaks) to FILE, the same on every run: the input of the compression programs' bench."""
import random
import sys

WORDS = ("the recompiled program agrees with emulation byte for byte zlib deflate window match literal length "
         "distance tree block stream of and a table entry function call return value register memory").split()


def main():
    size, path = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(28)
    parts, total = [], 0
    while total < size:
        word = rng.choice(WORDS)
        if rng.random() < 0.08:
            word = str(rng.randrange(100000))
        piece = word + ("\n" if rng.random() < 0.07 else " ")
        parts.append(piece)
        total += len(piece)
    with open(path, "w", encoding="ascii") as out:
        out.write("".join(parts)[:size])


if __name__ == "__main__":
    main()
