// Runs a statically linked MIPS Linux program recompiled: ee-recompile writes its C++ and a CMake project, the
// project is built with the runtime of whole Linux programs (runtime/program), and the program runs with the guest's
// output and exit status.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace eerun {

// The programs and files a build needs, fixed when ee-run itself is built.
struct Toolchain {
    std::filesystem::path recompiler;  // ee-recompile
    std::filesystem::path cmake;
    std::filesystem::path ninja;
    std::filesystem::path runtime;     // the CMake file that defines the target ee_runtime
    std::filesystem::path cxxCompiler;
    std::vector<std::filesystem::path> runtimeHeaders;  // the folders of the runtime's headers
};

struct RunRequest {
    std::string mode = "fast";           // "fast" or "exact"
    std::filesystem::path workRoot;      // holds one work folder per program, mode and toolchain
    std::filesystem::path program;       // the ELF file
    std::vector<std::string> arguments;  // handed to the guest program after its name
    unsigned memoryMib = 0;              // the guest's main memory; 0 leaves the R5900's 32 MiB
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kUsage =
    "usage: ee-run [--mode=fast|exact] [--work-dir DIR] [--memory=MIB] PROGRAM.elf [ARGS...]\n"
    "Recompiles PROGRAM.elf with ee-recompile, builds it with the runtime of Linux programs and runs it with ARGS.\n"
    "The program's output and exit status are passed through; ee-run's own failures end with 126 (cannot recompile\n"
    "or build) or 2 (wrong command line). Builds are kept in DIR (default $XDG_CACHE_HOME/orvane/ee-run), one folder\n"
    "per program and mode (fast by default), so an unchanged program runs again without compiling. --memory gives the\n"
    "program MIB MiB of main memory (32 to 2048) instead of the R5900's 32.\n";

// Parses the arguments after the program name; options end at the first argument that is not one.
RunRequest parseCommandLine(const std::vector<std::string>& arguments, const std::filesystem::path& defaultWorkRoot);

// The work folder of a request: the program's sources and build. Its name is the ELF file's stem, cut short and
// with every character but letters, digits, '.', '_', '+' and '-' replaced (CMake and the file system take it
// whatever the program is called), and a hash of what picks the output: the file's path, the mode and the paths of
// the toolchain (so two build trees of ee-run, or a dev and an asan build, never share a folder).
std::filesystem::path workFolder(const RunRequest& request, const Toolchain& toolchain);

// What the build depends on that CMake and Ninja do not follow themselves, one line per file: the path, size and
// modification time of ee-recompile, the runtime's CMake file and headers, the compiler (through its links), CMake
// and Ninja. A build folder made under another stamp is built again from scratch.
std::string toolchainStamp(const Toolchain& toolchain);

// Holds the work folder while this process builds in it, so concurrent runs of one program never build it under
// each other. The descriptor is closed on exec: neither the build's programs (a daemon a compiler launcher leaves
// behind included) nor the program that runs hold it.
class WorkFolderLock {
public:
    explicit WorkFolderLock(const std::filesystem::path& folder);
    ~WorkFolderLock();
    WorkFolderLock(const WorkFolderLock&) = delete;
    WorkFolderLock& operator=(const WorkFolderLock&) = delete;

private:
    int descriptor_;
};

// Recompiles the program into its work folder and builds it there; returns the built executable. Throws
// std::runtime_error with the failed step's output when ee-recompile or the build fails. The caller holds the lock.
std::filesystem::path buildProgram(const RunRequest& request, const Toolchain& toolchain);

}  // namespace eerun
