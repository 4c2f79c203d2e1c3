// ee-run: runs a statically linked MIPS Linux program recompiled, with its output and exit status.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "eerun/program_runner.h"

extern char** environ;

namespace {

// Once the guest program has started, its own exit status is what the caller sees, because exec
// replaces this process. These three are returned only when that never happens: 2 for a bad
// command line, 126 for a program that is not a regular file or a failed build, 127 when exec
// itself fails.
constexpr int kUsageStatus = 2;
constexpr int kBuildStatus = 126;
constexpr int kStartStatus = 127;

// An empty XDG_CACHE_HOME counts as unset. With only HOME=/home/u the result is
// /home/u/.cache/orvane/ee-run.
std::filesystem::path defaultWorkRoot() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache != '\0') {
        return std::filesystem::path(cache) / "orvane" / "ee-run";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "/tmp") / ".cache" / "orvane" / "ee-run";
}

eerun::Toolchain toolchain() {
    eerun::Toolchain tools = {EE_RUN_RECOMPILER, EE_RUN_CMAKE, EE_RUN_NINJA, EE_RUN_RUNTIME, EE_RUN_CXX, {}};
    std::string_view headers = EE_RUN_RUNTIME_HEADERS;
    while (!headers.empty()) {
        const std::size_t end = std::min(headers.find('\n'), headers.size());
        tools.runtimeHeaders.emplace_back(headers.substr(0, end));
        headers.remove_prefix(std::min(end + 1, headers.size()));
    }
    return tools;
}

}  // namespace

int main(int argc, char** argv) {
    eerun::RunRequest request;
    try {
        request = eerun::parseCommandLine({argv + 1, argv + argc}, defaultWorkRoot());
    } catch (const eerun::UsageError& error) {
        std::fprintf(stderr, "ee-run: %s\n%s", error.what(), eerun::kUsage);
        return kUsageStatus;
    }
    if (!std::filesystem::is_regular_file(request.program)) {
        std::fprintf(stderr, "ee-run: cannot open %s.\n", request.program.c_str());
        return kBuildStatus;
    }
    std::string program;
    int executable = -1;
    try {
        const eerun::Toolchain tools = toolchain();
        const eerun::WorkFolderLock lock(eerun::workFolder(request, tools));
        program = eerun::buildProgram(request, tools).string();
        // Opened while the folder is held: a build by another run after the lock is gone writes a new file (the
        // linker replaces its output), and this run still starts the one it built.
        executable = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
        if (executable < 0) {
            std::fprintf(stderr, "ee-run: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
            return kStartStatus;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ee-run: %s\n", error.what());
        return kBuildStatus;
    }
    // The lock is released: a second run of the built program does not wait for this one to end.
    std::string memory = "--memory-mib=" + std::to_string(request.memoryMib);
    std::vector<char*> programArguments = {program.data()};
    if (request.memoryMib != 0) {
        programArguments.push_back(memory.data());
    }
    programArguments.push_back(const_cast<char*>(request.program.c_str()));
    for (std::string& argument : request.arguments) {
        programArguments.push_back(argument.data());
    }
    programArguments.push_back(nullptr);
    std::fflush(nullptr);
    ::fexecve(executable, programArguments.data(), environ);
    std::fprintf(stderr, "ee-run: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return kStartStatus;
}
