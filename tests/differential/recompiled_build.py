"""What the differential scripts share: running a command, and building what ee-recompile wrote with the program
runtime through the CMake project it writes."""
import os
import subprocess
import sys

# The options every script takes to build: the tools and the runtime's CMake file.
BUILD_OPTIONS = ("recompiler", "runtime", "cmake", "ninja", "cxx")


def run(command, **options):
    """Runs the command; stops the script with its output when it fails."""
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False, **options)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed with status {result.returncode}:\n{result.stdout.decode(errors='replace')}")
    return result.stdout.decode(errors="replace")


def build(args, recompile_options, elf, folder):
    """Recompiles the ELF file with the options into folder/source, builds it in folder/build and returns the
    program's path. A compiler launcher from the environment is left out: the build must not depend on it."""
    sources, built = (os.path.join(folder, name) for name in ("source", "build"))
    environment = dict(os.environ)
    environment.pop("CMAKE_CXX_COMPILER_LAUNCHER", None)
    run([args.recompiler, *recompile_options, elf, sources])
    run([args.cmake, "-S", sources, "-B", built, "-G", "Ninja", "-DCMAKE_MAKE_PROGRAM=" + args.ninja,
         "-DCMAKE_CXX_COMPILER=" + args.cxx, "-DEE_RUNTIME=" + args.runtime, "-DCMAKE_BUILD_TYPE=Release"],
        env=environment)
    run([args.cmake, "--build", built], env=environment)
    return os.path.join(built, "ee_program")
