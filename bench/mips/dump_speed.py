#!/usr/bin/env python3
"""Times r5900-dump against `objdump -d` on the same 1,000,000 words (the repository's corpus words, repeated at
consecutive addresses), in alternating runs, and prints the medians and their ratio."""
import argparse
import os
import re
import resource
import statistics
import struct
import subprocess
import sys
import time

BASE_ADDRESS = 0x00100000


def corpus_words(corpus):
    with open(corpus, encoding="ascii") as lines:
        next(lines)  # header
        return [int(line.split("\t", 2)[1], 16) for line in lines if line.strip()]


def write_inputs(words, count, work):
    """The dump's "ADDRESS WORD" lines and an ELF object whose .text holds the same words at the same addresses."""
    lines_path = os.path.join(work, "words.txt")
    raw_path = os.path.join(work, "words.bin")
    object_path = os.path.join(work, "words.o")
    picked = [words[i % len(words)] for i in range(count)]
    with open(lines_path, "w", encoding="ascii") as lines:
        lines.writelines(f"{BASE_ADDRESS + 4 * i:08X} {word:08X}\n" for i, word in enumerate(picked))
    with open(raw_path, "wb") as raw:
        raw.write(struct.pack(f"<{count}I", *picked))
    # Without "contents" the renamed section keeps no bytes, and objdump would disassemble zero words.
    subprocess.run(["mipsel-linux-gnu-objcopy", "-I", "binary", "-O", "elf32-tradlittlemips",
                    "--rename-section", ".data=.text,contents,code,alloc,load,readonly",
                    "--change-addresses", hex(BASE_ADDRESS), raw_path, object_path], check=True)
    return lines_path, object_path, picked


def disassembled_words(objdump):
    """The words objdump shows, in order, so that the comparison is known to cover the real words."""
    text = subprocess.run(objdump, stdout=subprocess.PIPE, check=True, text=True).stdout
    return [int(m.group(1), 16) for m in re.finditer(r"^\s*[0-9a-f]+:\t([0-9a-f]{8})\s", text, re.MULTILINE)]


def timed(command, stdin_path):
    """Wall and CPU (user + system) seconds of one run with its output thrown away."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    with open(stdin_path if stdin_path else os.devnull, "rb") as stdin:
        subprocess.run(command, stdin=stdin, stdout=subprocess.DEVNULL, check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dump", required=True, help="the r5900-dump program")
    parser.add_argument("--corpus", required=True, help="r5900-corpus.tsv of the unpacked test data")
    parser.add_argument("--work", required=True, help="folder for the generated inputs")
    parser.add_argument("--words", type=int, default=1_000_000)
    parser.add_argument("--rounds", type=int, default=7, help="alternating runs of each side")
    args = parser.parse_args()

    os.makedirs(args.work, exist_ok=True)
    lines_path, object_path, words = write_inputs(corpus_words(args.corpus), args.words, args.work)
    # -z: print runs of zero words too, as the dump does; mips:5900 decodes the R5900 extensions.
    objdump = ["mipsel-linux-gnu-objdump", "-d", "-z", "-m", "mips:5900", object_path]
    if disassembled_words(objdump) != words:
        sys.exit("objdump does not see the words written: the object file is wrong")
    ours, theirs = [], []
    for _ in range(args.rounds):
        ours.append(timed([args.dump], lines_path))
        theirs.append(timed(objdump, None))

    def medians(runs):
        return statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs)

    our_wall, our_cpu = medians(ours)
    their_wall, their_cpu = medians(theirs)
    print(f"{args.words} words, {args.rounds} alternating runs each, medians")
    print(f"{'':12} {'wall s':>8} {'cpu s':>8}")
    print(f"{'r5900-dump':12} {our_wall:8.3f} {our_cpu:8.3f}")
    print(f"{'objdump -d':12} {their_wall:8.3f} {their_cpu:8.3f}")
    print(f"ratio (objdump / r5900-dump): wall {their_wall / our_wall:.2f}x, cpu {their_cpu / our_cpu:.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
