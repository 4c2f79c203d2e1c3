#!/usr/bin/env python3
"""Times one guest program under qemu-mipsel and as recompiled native code, and prints both times and the ratio."""
import argparse
import subprocess
import sys
import time


def timed_run(command, repeats):
    """Best wall time of several runs, with the output and exit status of the last."""
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        done = subprocess.run(command, stdout=subprocess.PIPE, check=False)
        best = min(best, time.perf_counter() - start)
    return best, done.stdout, done.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--qemu", required=True, help="qemu-mipsel program")
    parser.add_argument("--native", required=True, help="recompiled program runner")
    parser.add_argument("--elf", required=True, help="the guest ELF file")
    parser.add_argument("--repeats", type=int, default=3, help="runs of each, the best counts")
    args = parser.parse_args()

    qemu_time, qemu_out, qemu_status = timed_run([args.qemu, args.elf], args.repeats)
    native_time, native_out, native_status = timed_run([args.native, args.elf], args.repeats)
    if (qemu_out, qemu_status) != (native_out, native_status):
        print("The recompiled program does not agree with qemu-mipsel.", file=sys.stderr)
        return 1
    print(f"qemu-mipsel: {qemu_time:.3f} s")
    print(f"recompiled:  {native_time:.3f} s")
    print(f"ratio:       {qemu_time / native_time:.2f}x (target 3x)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
