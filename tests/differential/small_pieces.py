#!/usr/bin/python3
"""A function emitted in pieces behaves as it does whole.

Translates each program with its functions cut into pieces of a few instructions (ee-recompile
--piece-instructions), so that branches, calls and their returns, table jumps and entries cross pieces everywhere,
in each mode, builds it with the runtime and checks that its output and exit status match qemu-mipsel's. Where they
do not (qemu dies of a signal where the program stops with a fault, or the program makes a jump the translation
could not foresee), they must match the program's whole, fault message and all.

Each case is ELF[:PIECES[:INPUT]]: the program, the piece size (default 5) and the bytes its standard input holds.
The MIPS II build of the same name (its file name with mips2 for the instruction set) is what qemu runs.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys

from recompiled_build import BUILD_OPTIONS, build


def outcome(command, stdin):
    result = subprocess.run(command, input=stdin, capture_output=True, check=False)
    return result.returncode, result.stdout.decode(errors="replace"), result.stderr.decode(errors="replace")


def check(args, case, mode):
    elf, pieces, stdin = (case.split(":") + ["5", ""])[:3]
    name = os.path.basename(elf)
    folder = os.path.join(args.work, f"{name}-{mode}")
    split = build(args, [f"--mode={mode}", "--piece-instructions", pieces], elf, os.path.join(folder, "pieces"))
    if not any("__piece1(" in open(path, encoding="utf-8").read()
               for path in glob.glob(os.path.join(folder, "pieces", "source", "ee_functions_*.cpp"))):
        sys.exit(f"{name}, {mode} mode: no function was cut into pieces of {pieces} instructions")
    reference = outcome([args.qemu, re.sub(r"_r5900(?=[_.])", "_mips2", elf)], stdin.encode())
    status, output, errors = outcome([split, elf], stdin.encode())
    if (status, output) == reference[:2]:
        print(f"{name}, {mode} mode in pieces of {pieces} instructions: as qemu")
        return
    # Where the program stops with a fault instead (qemu dies of a signal, or the translation could not foresee a
    # jump), the fault is the one it has whole; its message begins with the program's own path.
    whole = build(args, [f"--mode={mode}"], elf, os.path.join(folder, "whole"))
    expected = outcome([whole, elf], stdin.encode())
    if (status, output, errors.replace(split, "")) != (*expected[:2], expected[2].replace(whole, "")):
        sys.exit(f"{name}, {mode} mode in pieces of {pieces}: status {status}, output:\n{output}{errors}\n"
                 f"whole: status {expected[0]}, output:\n{expected[1]}{expected[2]}\nqemu: status {reference[0]}")
    print(f"{name}, {mode} mode in pieces of {pieces} instructions: as whole, {errors.replace(split, '').strip()}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in BUILD_OPTIONS + ("qemu", "work"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("cases", nargs="+", metavar="ELF[:PIECES[:INPUT]]")
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    for case in args.cases:
        for mode in ("fast", "exact"):
            check(args, case, mode)
    return 0


if __name__ == "__main__":
    sys.exit(main())
