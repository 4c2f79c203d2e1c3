// Recompiles and builds a guest program in its work folder through ee-recompile, CMake and Ninja.
#include "eerun/program_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

extern char** environ;

namespace eerun {
namespace {

namespace fs = std::filesystem;

// CMake receives this name as a setting and buildProgram returns a path ending in it, so both must
// use the same constant.
constexpr const char* kProgramName = "ee_program";

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// FNV-1a: a stable name for a path, the same in every run.
uint64_t stableHash(std::string_view text) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : text) {
        // The cast keeps bytes from 0x80 up from being sign-extended into the upper bits where
        // char is signed. The product wraps modulo 2^64, as the hash expects.
        hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
    }
    return hash;
}

// Keeps what CMake, Ninja and the file system take in a name: letters, digits, '.', '_', '+' and '-', at most 48.
std::string sanitisedStem(const fs::path& program) {
    constexpr std::size_t kMaxStem = 48;
    std::string stem;
    for (const char c : program.stem().string().substr(0, kMaxStem)) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '+' || c == '-';
        stem += kept ? c : '_';
    }
    return stem.empty() ? "program" : stem;
}

fs::path canonicalOrAbsolute(const fs::path& path) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(path), error);
    return error ? fs::absolute(path) : canonical;
}

// "path size mtime" of a file, or "path missing": a file that comes or goes changes the stamp too.
void appendFileStamp(std::string& stamp, const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    const auto time = error ? fs::file_time_type{} : fs::last_write_time(file, error);
    stamp += file.string();
    if (error) {
        stamp += " missing\n";
        return;
    }
    stamp += " " + std::to_string(size) + " " + std::to_string(time.time_since_epoch().count()) + "\n";
}

// A file that cannot be opened reads as empty text, so a failure report still goes out, just
// without the log.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a command with both output streams in the log file (truncated first); returns its exit status, or -1 when
// it could not start or ended by a signal.
int runLogged(const std::vector<std::string>& command, const fs::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The file actions run in the order they were added, so stdout must already be the log here.
    // Sharing one open file keeps both streams from overwriting each other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The build tools must not consume the standard input that the guest program will inherit.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& part : command) {
        argv.push_back(const_cast<char*>(part.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    // The command is used as a path, without a PATH search. A failure comes back as the return
    // value, not in errno.
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // The reason goes into the log because runStep reports failures by quoting that file.
        std::ofstream(log) << "cannot start " << command[0] << ": " << std::strerror(spawned) << "\n";
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A successful step prints nothing, leaving the terminal to the guest; a failed one throws with
// the whole log in its message.
void runStep(const std::vector<std::string>& command, const fs::path& log, const std::string& failure) {
    if (runLogged(command, log) != 0) {
        fail(failure + "\n" + readText(log));
    }
}

constexpr unsigned kSmallestMemoryMib = 32;
constexpr unsigned kLargestMemoryMib = 2048;

unsigned parseMemory(const std::string& text) {
    unsigned mib = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mib);
    if (error != std::errc() || end != text.data() + text.size() || mib < kSmallestMemoryMib ||
        mib > kLargestMemoryMib) {
        throw UsageError("--memory is a number of MiB from 32 to 2048.");
    }
    return mib;
}

}  // namespace

RunRequest parseCommandLine(const std::vector<std::string>& arguments, const fs::path& defaultWorkRoot) {
    RunRequest request;
    request.workRoot = defaultWorkRoot;
    size_t i = 0;
    for (; i < arguments.size() && arguments[i].starts_with("-"); ++i) {
        const std::string& option = arguments[i];
        if (option == "--mode=fast" || option == "--mode=exact") {
            request.mode = option.substr(option.find('=') + 1);
        } else if (option.starts_with("--mode")) {
            throw UsageError("--mode is fast or exact.");
        } else if (option == "--work-dir" && i + 1 < arguments.size()) {
            request.workRoot = arguments[++i];
        } else if (option == "--work-dir") {
            throw UsageError("--work-dir needs a folder.");
        } else if (option.starts_with("--memory=")) {
            request.memoryMib = parseMemory(option.substr(option.find('=') + 1));
        } else {
            throw UsageError("unknown option " + option + ".");
        }
    }
    if (i == arguments.size()) {
        throw UsageError("a program is needed.");
    }
    request.program = arguments[i];
    request.arguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
    return request;
}

fs::path workFolder(const RunRequest& request, const Toolchain& toolchain) {
    std::string key = canonicalOrAbsolute(request.program).string();
    for (const std::string& part : {request.mode, toolchain.recompiler.string(), toolchain.runtime.string(),
                                    toolchain.cxxCompiler.string(), toolchain.cmake.string(), toolchain.ninja.string()}) {
        key += '\0' + part;
    }
    for (const fs::path& headers : toolchain.runtimeHeaders) {
        key += '\0' + headers.string();
    }
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(stableHash(key)));
    return request.workRoot / (sanitisedStem(request.program) + "-" + hash + "-" + request.mode);
}

std::string toolchainStamp(const Toolchain& toolchain) {
    std::string stamp;
    for (const fs::path& file : {toolchain.recompiler, toolchain.runtime, toolchain.cxxCompiler, toolchain.cmake,
                                 toolchain.ninja}) {
        appendFileStamp(stamp, canonicalOrAbsolute(file));
    }
    for (const fs::path& folder : toolchain.runtimeHeaders) {
        std::vector<fs::path> headers;
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->is_regular_file(error)) {
                headers.push_back(it->path());
            }
        }
        std::sort(headers.begin(), headers.end());
        for (const fs::path& header : headers) {
            appendFileStamp(stamp, header);
        }
    }
    return stamp;
}

WorkFolderLock::WorkFolderLock(const fs::path& folder) {
    fs::create_directories(folder);
    descriptor_ = ::open((folder / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor_ < 0) {
        fail("cannot create " + (folder / "lock").string() + ": " + std::strerror(errno));
    }
    while (::flock(descriptor_, LOCK_EX) < 0 && errno == EINTR) {
    }
}

WorkFolderLock::~WorkFolderLock() { ::close(descriptor_); }

fs::path buildProgram(const RunRequest& request, const Toolchain& toolchain) {
    const fs::path work = workFolder(request, toolchain);
    const fs::path sources = work / "source";
    const fs::path build = work / "build";

    runStep({toolchain.recompiler.string(), "--mode=" + request.mode, request.program.string(), sources.string()},
            work / "recompile.log", "cannot recompile " + request.program.string() + ":");

    // A compiler, runtime or translator changed in place leaves objects that Ninja would take as current.
    const fs::path stampFile = work / "toolchain.stamp";
    const std::string stamp = toolchainStamp(toolchain);
    if (readText(stampFile) != stamp) {
        fs::remove_all(build);
        std::ofstream(stampFile, std::ios::binary | std::ios::trunc) << stamp;
    }

    // ee-recompile keeps the time stamp of every file it rewrites unchanged, so Ninja rebuilds only what changed.
    if (!fs::exists(build / "build.ninja")) {
        runStep({toolchain.cmake.string(), "-S", sources.string(), "-B", build.string(), "-G", "Ninja",
                 "-DCMAKE_MAKE_PROGRAM=" + toolchain.ninja.string(),
                 "-DCMAKE_CXX_COMPILER=" + toolchain.cxxCompiler.string(),
                 "-DEE_RUNTIME=" + toolchain.runtime.string(), std::string("-DEE_PROGRAM_NAME=") + kProgramName},
                work / "configure.log", "cannot configure the build of " + request.program.string() + ":");
    }
    runStep({toolchain.cmake.string(), "--build", build.string()}, work / "build.log",
            "cannot build " + request.program.string() + ":");
    return build / kProgramName;
}

}  // namespace eerun
