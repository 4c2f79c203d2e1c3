#!/usr/bin/env python3
"""Times guest programs recompiled, under qemu-mipsel and built natively, in alternating runs, and prints the
ratios; then the CPU cost of compiling the emitted C++ against the original sources, and ee-recompile's speed
against objdump -d. Times are CPU seconds (user + system) of the child, medians of the runs, so that other work
on the machine weighs little."""
import argparse
import os
import re
import shlex
import statistics
import subprocess
import sys
import tempfile


def cpu_run(command, stdout=subprocess.PIPE):
    """Runs a command; returns its CPU seconds, output and exit status."""
    with tempfile.TemporaryFile() as out:
        process = subprocess.Popen(command, stdout=out if stdout == subprocess.PIPE else stdout)
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        return usage.ru_utime + usage.ru_stime, out.read(), process.returncode


def alternating(measures, rounds):
    """Median CPU seconds of each measure (a function giving CPU seconds and a result), run in turn round after
    round; with the result of each's last run."""
    times = {name: [] for name in measures}
    results = {}
    for _ in range(rounds):
        for name, measure in measures.items():
            seconds, results[name] = measure()
            times[name].append(seconds)
    return {name: statistics.median(values) for name, values in times.items()}, results


def run(command):
    """A measure of one command: its CPU seconds, with its output and exit status."""
    def measure():
        seconds, output, status = cpu_run(command)
        return seconds, (output, status)
    return measure


def compile_all(commands):
    """A measure of a set of compile commands: the CPU seconds to run each once, summed."""
    def measure():
        total = 0.0
        for command in commands:
            seconds, _, status = cpu_run(command, stdout=subprocess.DEVNULL)
            if status != 0:
                sys.exit("Compile failed: " + shlex.join(command))
            total += seconds
        return total, None
    return measure


def instruction_count(objdump, elf):
    text = subprocess.run([objdump, "-d", elf], stdout=subprocess.PIPE, check=True, text=True).stdout
    return len(re.findall(r"^\s*[0-9a-f]+:\t[0-9a-f]{8}\s", text, re.MULTILINE))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--qemu", required=True)
    parser.add_argument("--ee-recompile", required=True)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--cxx", required=True)
    parser.add_argument("--cc", required=True)
    parser.add_argument("--guest-include", required=True)
    parser.add_argument("--runtime-include", action="append", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--compile-rounds", type=int, default=3)
    parser.add_argument("--program", nargs=5, action="append", required=True,
                        metavar=("NAME", "ELF", "RECOMPILED", "NATIVE", "SOURCES"), help="SOURCES joined by ';'")
    args = parser.parse_args()
    programs = [(name, elf, recompiled, native, sources.split(";"))
                for name, elf, recompiled, native, sources in args.program]

    failed = False
    print(f"Run time, CPU seconds, median of {args.rounds} alternating runs")
    print(f"{'program':<10} {'qemu':>8} {'recompiled':>11} {'native':>8} {'qemu/recompiled':>16} {'recompiled/native':>18}")
    for name, elf, recompiled, native, _ in programs:
        times, results = alternating({"qemu": run([args.qemu, elf]), "recompiled": run([recompiled, elf]),
                                      "native": run([native])}, args.rounds)
        agrees = results["recompiled"] == results["qemu"] and results["native"] == results["qemu"]
        failed |= not agrees
        print(f"{name:<10} {times['qemu']:>8.3f} {times['recompiled']:>11.3f} {times['native']:>8.3f} "
              f"{times['qemu'] / times['recompiled']:>15.2f}x {times['recompiled'] / times['native']:>17.2f}x"
              + ("" if agrees else "   OUTPUT DIFFERS FROM QEMU"))
    print("goals: qemu/recompiled >= 3x, recompiled/native <= 1.5x\n")

    print(f"Compiling at -O2, CPU seconds, median of {args.compile_rounds} alternating rounds; ee-recompile against "
          "objdump -d, instructions per CPU second")
    print(f"{'program':<10} {'instrs':>8} {'C++ KB':>8} {'emitted':>8} {'original':>9} {'ratio':>6} "
          f"{'ee-recompile/s':>15} {'objdump/s':>11} {'ratio':>6}")
    for name, elf, _, _, sources in programs:
        out = os.path.join(args.work, name)
        times, _ = alternating({"ee-recompile": run([args.ee_recompile, elf, out]),
                                "objdump": run([args.objdump, "-d", elf])}, args.rounds)
        emitted = sorted(os.path.join(out, f) for f in os.listdir(out) if f.endswith(".cpp"))
        includes = [f"-I{path}" for path in [out] + args.runtime_include]
        cxx = [[args.cxx, "-std=c++20", "-O2", "-msse4.1", "-w", *includes, "-c", f, "-o", os.devnull]
               for f in emitted]
        cc = [[args.cc, "-O2", "-ffreestanding", "-w", f"-I{args.guest_include}", "-c", f, "-o", os.devnull]
              for f in sources + [os.path.join(args.guest_include, "minilib.c")]]
        compiles, _ = alternating({"emitted": compile_all(cxx), "original": compile_all(cc)}, args.compile_rounds)
        emitted_cpu, original_cpu = compiles["emitted"], compiles["original"]
        count = instruction_count(args.objdump, elf)
        size = sum(os.path.getsize(f) for f in emitted) // 1024
        print(f"{name:<10} {count:>8} {size:>8} {emitted_cpu:>8.2f} {original_cpu:>9.2f} "
              f"{emitted_cpu / original_cpu:>5.1f}x {count / times['ee-recompile']:>15,.0f} "
              f"{count / times['objdump']:>11,.0f} {times['objdump'] / times['ee-recompile']:>5.2f}x")
    print("goals: compile ratio <= 3x, ee-recompile >= 2,000,000 instructions/s and at least objdump's speed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
