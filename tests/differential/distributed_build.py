#!/usr/bin/python3
"""Builds a recompiled program through distcc and checks that it runs like the original under qemu-mipsel.

The test starts its own distccd, listening on 127.0.0.1 only and accepting only 127.0.0.1, recompiles the program
into several source files (a small --max-file-bytes), configures the CMake project ee-recompile writes with
CMAKE_CXX_COMPILER_LAUNCHER=distcc and local fallback disabled, builds it, and checks that distccd compiled every
source file and that the program's output and exit status match qemu-mipsel's.
"""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import time

MAX_FILE_BYTES = 100000


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for_listener(port, daemon):
    for _ in range(100):
        if daemon.poll() is not None:
            sys.exit(f"distccd exited with status {daemon.returncode} before listening")
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as client:
            if client.connect_ex(("127.0.0.1", port)) == 0:
                return
        time.sleep(0.05)
    sys.exit("distccd did not start listening")


def run(command, **options):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False, **options)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed with status {result.returncode}:\n{result.stdout.decode(errors='replace')}")
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for option in ("recompiler", "runtime", "cmake", "ninja", "cxx", "distcc", "distccd", "qemu", "elf", "work"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()

    shutil.rmtree(args.work, ignore_errors=True)
    sources, build, state = (os.path.join(args.work, name) for name in ("source", "build", "distcc-state"))
    os.makedirs(state)
    run([args.recompiler, "--max-file-bytes", str(MAX_FILE_BYTES), args.elf, sources])
    source_files = sorted(name for name in os.listdir(sources) if name.endswith(".cpp"))
    if len(source_files) < 3:
        sys.exit(f"expected several source files, got {source_files}")

    port = free_port()
    log_path = os.path.join(args.work, "distccd.log")
    with open(log_path, "wb") as log:
        daemon = subprocess.Popen([args.distccd, "--no-detach", "--daemon", "--listen", "127.0.0.1", "--port",
                                   str(port), "--allow", "127.0.0.1", "--jobs", "2", "--log-stderr", "--log-level",
                                   "info"], stderr=log, stdout=subprocess.DEVNULL)
    try:
        wait_for_listener(port, daemon)
        environment = dict(os.environ, DISTCC_HOSTS=f"127.0.0.1:{port}/2", DISTCC_DIR=state, DISTCC_FALLBACK="0",
                           DISTCC_SKIP_LOCAL_RETRY="1")
        environment.pop("CMAKE_CXX_COMPILER_LAUNCHER", None)
        environment.pop("CCACHE_PREFIX", None)
        run([args.cmake, "-S", sources, "-B", build, "-G", "Ninja", "-DCMAKE_MAKE_PROGRAM=" + args.ninja,
             "-DCMAKE_CXX_COMPILER=" + args.cxx, "-DCMAKE_CXX_COMPILER_LAUNCHER=" + args.distcc,
             "-DEE_RUNTIME=" + args.runtime], env=environment)
        run([args.cmake, "--build", build, "-j", "2"], env=environment)
    finally:
        daemon.terminate()
        daemon.wait()

    with open(log_path, encoding="utf-8", errors="replace") as log:
        compiled = [line for line in log if "COMPILE_OK" in line]
    missing = [name for name in source_files if not any(line.rstrip().endswith(name) for line in compiled)]
    if missing:
        sys.exit(f"distccd did not compile {missing}; its log is {log_path}")

    program = os.path.join(build, "ee_program")
    native = subprocess.run([program, args.elf], stdout=subprocess.PIPE, check=False)
    reference = subprocess.run([args.qemu, args.elf], stdout=subprocess.PIPE, check=False)
    if native.stdout != reference.stdout or native.returncode != reference.returncode:
        sys.exit(f"qemu: status {reference.returncode}, {len(reference.stdout)} bytes; "
                 f"distributed build: status {native.returncode}, {len(native.stdout)} bytes")
    print(f"distccd compiled {len(source_files)} files; the program agrees with qemu-mipsel")
    return 0


if __name__ == "__main__":
    sys.exit(main())
