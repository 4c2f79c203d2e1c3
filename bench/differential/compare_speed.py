#!/usr/bin/env python3
"""Times guest programs as ee-run gives them to users (their R5900 builds, recompiled by ee-recompile's defaults
and built by the CMake project it writes with ee-run's own runtime file, so with ee-run's compile flags), under
qemu-mipsel (their MIPS II builds: qemu runs no R5900 code) and built natively with gcc -O2, in alternating runs,
and prints the ratios; then the CPU cost of that build against compiling the original sources, and ee-recompile's
speed against objdump -d. Times are CPU seconds (user + system) of the child and its children, medians of the runs,
so that other work on the machine weighs little.

The programs come from a JSON file, a list of objects with: name; elf (what is recompiled), qemu_elf, native;
sources and cflags (the original compile); arguments (after the program) and input (a file for its standard input,
or empty); memory_mib (optional: the guest memory the recompiled program is given, as ee-run --memory gives it)."""
import argparse
import json
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile


def cpu_run(command, stdin_path=None, stdout=subprocess.PIPE):
    """Runs a command; returns its CPU seconds, output and exit status."""
    with tempfile.TemporaryFile() as out, open(stdin_path or os.devnull, "rb") as stdin:
        process = subprocess.Popen(command, stdin=stdin, stdout=out if stdout == subprocess.PIPE else stdout)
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


def run(command, stdin_path=None):
    """A measure of one command: its CPU seconds, with its output and exit status."""
    def measure():
        seconds, output, status = cpu_run(command, stdin_path)
        return seconds, (output, status)
    return measure


def checked(command, what):
    seconds, output, status = cpu_run(command)
    if status != 0:
        sys.exit(f"{what} failed: {shlex.join(command)}\n{output.decode(errors='replace')}")
    return seconds


def compile_all(commands):
    """A measure of a set of compile commands: the CPU seconds to run each once, summed."""
    def measure():
        return sum(checked(command, "Compile") for command in commands), None
    return measure


def ee_run_build(args, sources, build):
    """A measure of building the emitted sources as ee-run does, in a fresh build folder: the CPU seconds of the
    build alone (the configure step is not counted)."""
    def measure():
        shutil.rmtree(build, ignore_errors=True)
        checked([args.cmake, "-S", sources, "-B", build, "-G", "Ninja", f"-DCMAKE_CXX_COMPILER={args.cxx}",
                 f"-DEE_RUNTIME={args.ee_runtime}"], "Configure")
        return checked([args.cmake, "--build", build], "Build"), None
    return measure


def instruction_count(objdump, elf):
    text = subprocess.run([objdump, "-d", elf], stdout=subprocess.PIPE, check=True, text=True).stdout
    return len(re.findall(r"^\s*[0-9a-f]+:\t[0-9a-f]{8}\s", text, re.MULTILINE))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--qemu", required=True)
    parser.add_argument("--ee-recompile", required=True)
    parser.add_argument("--ee-runtime", required=True, help="ee-run's runtime file for the generated project")
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--cxx", required=True)
    parser.add_argument("--cc", required=True)
    parser.add_argument("--programs", required=True, help="the JSON list of programs")
    parser.add_argument("--work", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--compile-rounds", type=int, default=3)
    parser.add_argument("--only", action="append", help="measure only the programs named (may be repeated)")
    args = parser.parse_args()
    with open(args.programs, encoding="utf-8") as file:
        programs = [p for p in json.load(file) if not args.only or p["name"] in args.only]

    builds = {}
    for program in programs:
        out = os.path.join(args.work, program["name"])
        checked([args.ee_recompile, program["elf"], os.path.join(out, "source")], "ee-recompile")
        builds[program["name"]] = out
        ee_run_build(args, os.path.join(out, "source"), os.path.join(out, "build"))()

    failed = False
    print(f"Run time, CPU seconds, median of {args.rounds} alternating runs (recompiled: as ee-run builds it)")
    print(f"{'program':<10} {'qemu':>8} {'recompiled':>11} {'native':>8} {'qemu/recompiled':>16} {'recompiled/native':>18}")
    for program in programs:
        recompiled = [os.path.join(builds[program["name"]], "build", "ee_program"),
                      f"--memory-mib={program.get('memory_mib', 32)}"]
        arguments, stdin = program["arguments"], program["input"] or None
        times, results = alternating({"qemu": run([args.qemu, program["qemu_elf"], *arguments], stdin),
                                      "recompiled": run([*recompiled, program["elf"], *arguments], stdin),
                                      "native": run([program["native"], *arguments], stdin)}, args.rounds)
        agrees = results["recompiled"] == results["qemu"] and results["native"] == results["qemu"]
        failed |= not agrees
        print(f"{program['name']:<10} {times['qemu']:>8.3f} {times['recompiled']:>11.3f} {times['native']:>8.3f} "
              f"{times['qemu'] / times['recompiled']:>15.2f}x {times['recompiled'] / times['native']:>17.2f}x"
              + ("" if agrees else "   OUTPUT DIFFERS FROM QEMU"))
    print("goals: qemu/recompiled >= 2x for real programs; recompiled/native <= 1.2x for the small programs, "
          "<= 1.5x for real ones\n")

    print(f"Building as ee-run does against compiling the original at -O2, CPU seconds, median of "
          f"{args.compile_rounds} alternating rounds; ee-recompile against objdump -d, instructions per CPU second")
    print(f"{'program':<10} {'instrs':>8} {'C++ KB':>8} {'emitted':>8} {'original':>9} {'ratio':>6} "
          f"{'ee-recompile/s':>15} {'objdump/s':>11} {'ratio':>6}")
    for program in programs:
        out = builds[program["name"]]
        source = os.path.join(out, "source")
        times, _ = alternating({"ee-recompile": run([args.ee_recompile, program["elf"], source]),
                                "objdump": run([args.objdump, "-d", program["elf"]])}, args.rounds)
        cc = [[args.cc, "-O2", "-w", *program["cflags"], "-c", f, "-o", os.devnull] for f in program["sources"]]
        compiles, _ = alternating({"emitted": ee_run_build(args, source, os.path.join(out, "build")),
                                   "original": compile_all(cc)}, args.compile_rounds)
        emitted_cpu, original_cpu = compiles["emitted"], compiles["original"]
        count = instruction_count(args.objdump, program["elf"])
        size = sum(os.path.getsize(os.path.join(source, f)) for f in os.listdir(source) if f.endswith(".cpp")) // 1024
        print(f"{program['name']:<10} {count:>8} {size:>8} {emitted_cpu:>8.2f} {original_cpu:>9.2f} "
              f"{emitted_cpu / original_cpu:>5.1f}x {count / times['ee-recompile']:>15,.0f} "
              f"{count / times['objdump']:>11,.0f} {times['objdump'] / times['ee-recompile']:>5.2f}x")
    print("goals: compile ratio <= 2x, ee-recompile >= 2,000,000 instructions/s and at least objdump's speed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
