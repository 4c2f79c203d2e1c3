// Running a guest program through a shell command and collecting what it printed and how it ended.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace guest_run {

struct RunResult {
    std::string output;
    int status = -1;  // exit status, or 128 + signal number
};

inline std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Runs the command through the shell (in the folder, when one is given) with its standard output collected.
inline RunResult run(const std::string& command, const std::string& folder = "") {
    RunResult result;
    const std::string line = folder.empty() ? "exec " + command : "cd " + quoted(folder) + " && exec " + command;
    std::FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace guest_run
