// Runs a statically linked MIPS Linux program recompiled: ee-recompile writes its C++ and a CMake project, the
// project is built with the test runtime, and the program runs with the guest's output and exit status.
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
};

struct RunRequest {
    std::string mode;                    // "fast" or "exact"; empty leaves ee-recompile's default
    std::filesystem::path workRoot;      // holds one work folder per program and mode
    std::filesystem::path program;       // the ELF file
    std::vector<std::string> arguments;  // handed to the guest program after its name
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kUsage =
    "usage: ee-run [--mode=fast|exact] [--work-dir DIR] PROGRAM.elf [ARGS...]\n"
    "Recompiles PROGRAM.elf with ee-recompile, builds it with the test runtime and runs it with ARGS. The program's\n"
    "output and exit status are passed through; ee-run's own failures end with 126 (cannot recompile or build) or\n"
    "2 (wrong command line). Builds are kept in DIR (default $XDG_CACHE_HOME/orvane/ee-run), one folder per\n"
    "program and mode, so an unchanged program runs again without compiling.\n";

// Parses the arguments after the program name; options end at the first argument that is not one.
RunRequest parseCommandLine(const std::vector<std::string>& arguments, const std::filesystem::path& defaultWorkRoot);

// The work folder of a request: the program's sources and build, named by the ELF file's path and the mode.
std::filesystem::path workFolder(const RunRequest& request);

// Holds the work folder for this process and, after exec, for the program it becomes: the lock is released
// when the last holder exits, so concurrent runs of one program never rebuild it under each other.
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
// std::runtime_error with the failed step's output when ee-recompile or the build fails.
std::filesystem::path buildProgram(const RunRequest& request, const Toolchain& toolchain);

}  // namespace eerun
