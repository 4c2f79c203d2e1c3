#!/usr/bin/env python3
"""The cost curve of whole-program recompilation: guest instructions against translation time, bytes of C++,
compile CPU and the compiler's peak memory per file.

For each size (10k, 100k and 1M guest instructions by default) the benchmark writes a synthetic guest C program of
about that many instructions, builds it with the mipsel cross compiler, and then, alternating with a peer:
- translation: ee-recompile on the ELF file, beside `objdump -d` of the same file (CPU seconds, so that a busy
  machine does not skew them);
- compiling: each emitted C++ file with the flags of the CMake project ee-recompile writes (one compiler process
  per file, CPU and peak memory from wait4), beside compiling the original C source with the host's gcc -O2.
At large sizes only --compile-files files are compiled, spread over the program, and the total compile CPU is
extrapolated by bytes of C++ ("~" marks an estimate).
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import time

GUEST_FLAGS = ["-O2", "-G0", "-mno-abicalls", "-fno-pic", "-static", "-nostdlib", "-ffreestanding",
               "-fno-stack-protector", "-fno-asynchronous-unwind-tables", "-fno-math-errno", "-fno-inline",
               "-march=r5900", "-msingle-float",
               "-Wl,-e,_start", "-Wl,--build-id=none"]


def guest_function(index, rng):
    """One guest function: arithmetic, a branch, a short loop and a switch, with constants of its own."""
    c = [rng.randrange(1, 1 << 31) for _ in range(6)]
    return f"""
unsigned f{index}(unsigned a, unsigned b) {{
    unsigned x = a * {c[0]}u + (b ^ {c[1]}u);
    if (x & {1 << (index % 7)}u) x ^= b << {index % 13 + 1}; else x += a >> {index % 5 + 1};
    for (unsigned i = 0; i < (b & 7u); ++i) x = x * 33u + i + {c[2]}u;
    switch (x & 3u) {{
    case 0: x += {c[3]}u; break;
    case 1: x ^= {c[4]}u; break;
    case 2: x -= a; break;
    default: x = ~x + {c[5]}u; break;
    }}
    return x;
}}
"""


def guest_source(functions):
    rng = random.Random(functions)
    parts = ['#include "minilib.h"\n']
    parts += [guest_function(i, rng) for i in range(functions)]
    parts.append("typedef unsigned (*step)(unsigned, unsigned);\nstatic step const steps[] = {")
    parts.append(", ".join(f"f{i}" for i in range(functions)))
    parts.append("};\nint main(void) {\n    unsigned x = 1;\n"
                 f"    for (unsigned i = 0; i < {functions}u; ++i) x = steps[i](x, i);\n"
                 "    out_hex(x);\n    out_char('\\n');\n    return 0;\n}\n")
    return "".join(parts)


def function_instructions(nm, elf):
    """Guest instructions in function symbols, from `nm -S`."""
    total = 0
    for line in subprocess.run([nm, "-S", elf], stdout=subprocess.PIPE, text=True, check=True).stdout.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] in "tT":
            total += int(fields[1], 16) // 4
    return total


def build_guest(args, folder, functions):
    source = os.path.join(folder, "program.c")
    with open(source, "w") as out:
        out.write(guest_source(functions))
    elf = os.path.join(folder, "program.elf")
    subprocess.run([args.mipsel_gcc, *GUEST_FLAGS, "-I" + args.guest_dir, "-o", elf, source,
                    os.path.join(args.guest_dir, "minilib.c")], check=True)
    return source, elf


def guest_of_size(args, folder, instructions):
    """A guest program of about the given number of instructions: one build to learn the size per function, then
    the final one."""
    probe_functions = 200
    _, elf = build_guest(args, folder, probe_functions)
    per_function = function_instructions(args.nm, elf) / probe_functions
    functions = max(1, round(instructions / per_function))
    source, elf = build_guest(args, folder, functions)
    return source, elf, function_instructions(args.nm, elf)


def measured(command, **options):
    """Runs a command; returns wall seconds, CPU seconds and peak resident kB of it and its children."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **options)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    error = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} failed:\n{error}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def compile_commands(args, output, build):
    """The compiler command of every emitted source file, as the generated CMake project runs it."""
    environment = dict(os.environ)
    environment.pop("CMAKE_CXX_COMPILER_LAUNCHER", None)
    subprocess.run([args.cmake, "-S", output, "-B", build, "-G", "Ninja", "-DCMAKE_MAKE_PROGRAM=" + args.ninja,
                    "-DCMAKE_CXX_COMPILER=" + args.cxx, "-DEE_RUNTIME=" + args.runtime,
                    "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"], stdout=subprocess.DEVNULL, env=environment, check=True)
    with open(os.path.join(build, "compile_commands.json")) as commands:
        return [(entry["file"], entry["command"].split(), entry["directory"]) for entry in json.load(commands)
                if os.path.basename(entry["file"]).startswith("ee_functions_")]


def spread(items, count):
    if count <= 0 or count >= len(items):
        return items
    return [items[i * len(items) // count] for i in range(count)]


def measure_size(args, instructions, work):
    folder = os.path.join(work, f"{instructions}")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    source, elf, actual = guest_of_size(args, folder, instructions)
    output = os.path.join(folder, "recompiled")

    translate, objdump = [], []
    for _ in range(args.repeats):
        translate.append(measured([args.recompiler, elf, output])[1])
        objdump.append(measured([args.objdump, "-d", elf])[1])
    sources = sorted(os.path.join(output, name) for name in os.listdir(output) if name.endswith(".cpp"))
    cpp_bytes = sum(os.path.getsize(path) for path in sources)

    commands = compile_commands(args, output, os.path.join(folder, "build"))
    chosen = spread(sorted(commands), args.compile_files)
    emitted_cpu, peak = 0.0, 0
    native_cpu = []
    chosen_bytes = 0
    for i, (path, command, directory) in enumerate(chosen):
        _, cpu, rss = measured(command, cwd=directory)
        emitted_cpu += cpu
        peak = max(peak, rss)
        chosen_bytes += os.path.getsize(path)
        if i < args.repeats:  # the peer, alternating with the first files
            native_cpu.append(measured([args.host_cc, "-O2", "-w", "-I" + args.guest_dir, "-c", source, "-o",
                                        os.path.join(folder, "native.o")])[1])
    function_bytes = sum(os.path.getsize(path) for path, _, _ in commands)
    estimate = len(chosen) < len(commands)
    total_cpu = emitted_cpu * function_bytes / max(chosen_bytes, 1)
    native = min(native_cpu) if native_cpu else float("nan")
    return {
        "instructions": actual, "files": len(sources), "translate": min(translate), "objdump": min(objdump),
        "bytes": cpp_bytes, "compile_cpu": total_cpu, "estimate": estimate, "native_cpu": native, "peak_kb": peak,
    }


def print_row(row):
    mark = "~" if row["estimate"] else " "
    print(f"{row['instructions']:>12,} {row['translate']:>9.3f} {row['objdump']:>9.3f} "
          f"{row['translate'] / row['objdump']:>6.2f} {row['instructions'] / row['translate'] / 1e6:>8.2f} "
          f"{row['bytes'] / 1e6:>9.2f} {row['bytes'] / row['instructions']:>7.0f} {row['files']:>5} "
          f"{mark}{row['compile_cpu']:>9.1f} {row['native_cpu']:>8.2f} {row['compile_cpu'] / row['native_cpu']:>7.1f} "
          f"{1000 * row['compile_cpu'] / row['instructions']:>9.2f} {row['peak_kb'] / 1024:>9.0f}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in ("recompiler", "runtime", "cmake", "ninja", "cxx", "host-cc", "mipsel-gcc", "nm", "objdump",
                   "guest-dir", "work"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--sizes", default="10000,100000,1000000", help="guest instructions, comma-separated")
    parser.add_argument("--compile-files", type=int, default=8,
                        help="emitted files compiled per size, spread over the program (0: all)")
    parser.add_argument("--repeats", type=int, default=3, help="runs of translation and of the peers; best counts")
    args = parser.parse_args()
    for option in ("recompiler", "runtime", "guest_dir", "work"):
        setattr(args, option, os.path.abspath(getattr(args, option)))

    print(f"{'guest instr':>12} {'translate':>9} {'objdump':>9} {'ratio':>6} {'Minstr/s':>8} {'C++ MB':>9} "
          f"{'B/instr':>7} {'files':>5} {'compile s':>10} {'C -O2 s':>8} {'ratio':>7} {'s/1k ins':>9} "
          f"{'peak MB':>9}")
    for size in (int(text) for text in args.sizes.split(",")):
        print_row(measure_size(args, size, args.work))
    print("translate and objdump: best CPU seconds; compile: CPU seconds of the emitted C++ ('~' extrapolated by "
          "bytes), beside the CPU of the original C at gcc -O2; peak MB: the largest compiler process per file.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
