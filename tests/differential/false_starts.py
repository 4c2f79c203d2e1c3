#!/usr/bin/python3
"""A function start guessed wrongly costs speed, never a wrong result.

Lists the functions ee-recompile finds in a stripped program, adds a false start in the middle of every function of
at least MIN_WORDS words (moved on past a delay slot, which ee-recompile refuses), translates the program with that
function list in each mode, builds it with the runtime and checks that its output and exit status match
qemu-mipsel's on the program as linked.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

from recompiled_build import BUILD_OPTIONS, build, run

MIN_WORDS = 12


def false_starts(recompiler, elf, list_path):
    listed = run([recompiler, "--list-functions", elf])
    starts = []
    for line in listed.splitlines():
        start, size = (int(field, 16) for field in line.split()[:2])
        if size // 4 >= MIN_WORDS:
            starts.append(start + (size // 8) * 4)
    delay_slot = re.compile(r"names 0x([0-9a-f]+), the delay slot")
    for _ in range(len(starts) + 1):
        with open(list_path, "w", encoding="ascii") as out:
            out.write("".join(f"0x{start:x}\n" for start in starts))
        result = subprocess.run([recompiler, "--functions", list_path, "--list-functions", elf],
                                capture_output=True, text=True, check=False)
        if result.returncode == 0:
            return len(starts)
        refused = delay_slot.search(result.stderr)
        if not refused:
            sys.exit(f"ee-recompile refused the function list: {result.stderr}")
        starts = [start + 4 if start == int(refused.group(1), 16) else start for start in starts]
    sys.exit("the false starts kept landing in delay slots")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for option in BUILD_OPTIONS + ("qemu", "elf", "stripped", "work"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    list_path = os.path.join(args.work, "functions.txt")
    count = false_starts(args.recompiler, args.stripped, list_path)
    if count < 5:
        sys.exit(f"expected several functions to cut, got {count}")
    reference = subprocess.run([args.qemu, args.elf], capture_output=True, check=False)
    for mode in ("fast", "exact"):
        program = build(args, [f"--mode={mode}", "--functions", list_path], args.stripped,
                        os.path.join(args.work, mode))
        native = subprocess.run([program, args.stripped], capture_output=True, check=False)
        if (native.stdout, native.returncode) != (reference.stdout, reference.returncode):
            sys.exit(f"{mode} mode with {count} false starts: status {native.returncode} (qemu "
                     f"{reference.returncode}), output:\n{native.stdout.decode(errors='replace')}\n"
                     f"{native.stderr.decode(errors='replace')}\nqemu:\n{reference.stdout.decode(errors='replace')}")
        print(f"{mode} mode with {count} false starts agrees with qemu")
    return 0


if __name__ == "__main__":
    sys.exit(main())
