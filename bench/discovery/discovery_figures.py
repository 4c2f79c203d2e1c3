#!/usr/bin/env python3
"""What function discovery finds in stripped programs, against their symbol tables, and what it costs.

For each ELF file (linked with its symbol table) the program is stripped whole and of its local symbols
(mipsel-linux-gnu-strip, and --discard-all); ee-recompile --list-functions lists the functions of each. A function
symbol's start that discovery also finds counts as found, one it does not find as missed, and a start that is no
function symbol's as false (a false start only costs a way out to the runtime; a missed one that the program jumps to
stops it with a fault). Then ee-recompile translates the program with and without its symbols, alternating, and the
median times give the cost of discovery; "listing" is the median time of --list-functions on the stripped program,
which reads the file and finds the functions without translating them.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def listed_starts(recompiler, elf, evidence=None):
    out = subprocess.run([recompiler, "--list-functions", elf], check=True, capture_output=True, text=True).stdout
    starts = set()
    for line in out.splitlines():
        fields, _, comment = line.partition("#")
        if evidence is None or comment.strip() == evidence:
            starts.add(int(fields.split()[0], 16))
    return starts


def seconds(command):
    begin = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - begin


def translate_seconds(recompiler, elf, out):
    return seconds([recompiler, "--max-file-bytes", "4294967295", elf, out])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--recompiler", required=True)
    parser.add_argument("--strip", default="mipsel-linux-gnu-strip")
    parser.add_argument("--rounds", type=int, default=5, help="translations of each form (default 5)")
    parser.add_argument("elfs", nargs="+")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="discovery-bench-")
    try:
        print(f"{'program':<28} {'form':<9} {'symbols':>7} {'found':>6} {'missed':>6} {'false':>6} "
              f"{'with symbols':>13} {'stripped':>9} {'ratio':>6} {'listing':>8}")
        totals = {}
        for elf in args.elfs:
            name = os.path.basename(elf).removesuffix(".elf")
            isa = os.path.basename(os.path.dirname(elf)).removeprefix("programs-")
            if isa in ("mips2", "r5900") and not name.endswith(isa):
                name += "_" + isa  # the C library's programs lie in one folder per instruction set
            truth = listed_starts(args.recompiler, elf, "symbol")
            forms = {}
            for form, options in (("stripped", []), ("partly", ["--discard-all"])):
                copy = os.path.join(work, f"{name}_{form}.elf")
                subprocess.run([args.strip, *options, "-o", copy, elf], check=True)
                forms[form] = copy
            timings = {"symbols": [], "stripped": [], "listing": []}
            for _ in range(args.rounds):
                for form, path in (("symbols", elf), ("stripped", forms["stripped"])):
                    timings[form].append(translate_seconds(args.recompiler, path, os.path.join(work, "out")))
                timings["listing"].append(seconds([args.recompiler, "--list-functions", forms["stripped"]]))
            with_symbols = statistics.median(timings["symbols"])
            stripped_time = statistics.median(timings["stripped"])
            listing = statistics.median(timings["listing"])
            for form, path in forms.items():
                found = listed_starts(args.recompiler, path)
                row = (len(truth), len(truth & found), len(truth - found), len(found - truth))
                total = totals.setdefault(form, [0, 0, 0, 0])
                for i, value in enumerate(row):
                    total[i] += value
                cost = (f"{with_symbols * 1000:>11.1f}ms {stripped_time * 1000:>7.1f}ms "
                        f"{stripped_time / with_symbols:>6.2f} {listing * 1000:>6.1f}ms" if form == "stripped" else "")
                print(f"{name:<28} {form:<9} {row[0]:>7} {row[1]:>6} {row[2]:>6} {row[3]:>6} {cost}")
        for form, row in totals.items():
            print(f"{'all':<28} {form:<9} {row[0]:>7} {row[1]:>6} {row[2]:>6} {row[3]:>6}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
