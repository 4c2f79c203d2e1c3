// What the tests of programs against the guests' C library share: where the programs are, the builds each runs in,
// and the commands that run them under qemu-mipsel and through ee-run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "guest_run.h"

namespace libc_run {

namespace fs = std::filesystem;
using guest_run::quoted;

constexpr const char* kIsas[] = {"mips2", "r5900"};
constexpr const char* kModes[] = {"fast", "exact"};

struct Build {
    std::string isa;
    std::string mode;
    bool stripped;
};

// Every check runs on the programs as linked and on their stripped builds, whose functions ee-recompile finds in the
// code.
inline std::vector<Build> builds() {
    std::vector<Build> all;
    for (const bool stripped : {false, true}) {
        for (const char* isa : kIsas) {
            for (const char* mode : kModes) {
                all.push_back({isa, mode, stripped});
            }
        }
    }
    return all;
}

// For the programs whose builds take a minute or more of compiling each: every build in the fast mode, and the
// exact mode (whose C++ costs about 2.5 times the fast mode's to compile) on the R5900 build as linked.
inline std::vector<Build> fastBuildsAndExactR5900() {
    std::vector<Build> some;
    for (const Build& build : builds()) {
        if (build.mode == "fast" || (build.isa == "r5900" && !build.stripped)) {
            some.push_back(build);
        }
    }
    return some;
}

inline std::string describe(const Build& build) {
    return build.isa + ", " + build.mode + (build.stripped ? ", stripped" : "");
}

inline std::string elfPath(const std::string& program, const std::string& isa, bool stripped = false) {
    return std::string(ORVANE_GUEST_LIBC_DIR) + "/programs-" + isa + "/" + program + (stripped ? "_stripped" : "") +
           ".elf";
}

inline std::string qemu(const std::string& program, const std::string& arguments = "") {
    return quoted(ORVANE_QEMU_MIPSEL) + " " + quoted(elfPath(program, "mips2")) + " " + arguments;
}

inline std::string eeRun(const Build& build, const std::string& program, const std::string& arguments = "",
                  const std::string& options = "") {
    return quoted(ORVANE_EE_RUN) + " --work-dir " + quoted(ORVANE_EE_RUN_WORK) + " --mode=" + build.mode + " " +
           options + " " + quoted(elfPath(program, build.isa, build.stripped)) + " " + arguments;
}

// The program's path as the guest sees it (argv[0], AT_EXECFN) differs between the builds; the rest must not.
inline std::string withoutPath(std::string output, const std::string& path) {
    for (size_t at = output.find(path); at != std::string::npos; at = output.find(path, at)) {
        output.replace(at, path.size(), "PROGRAM");
    }
    return output;
}

// A fresh, empty folder for one run, in this build tree: the temporary folder is shared with other checkouts' runs.
inline fs::path runFolder(const std::string& name) {
    const fs::path folder = fs::path(ORVANE_LIBC_RUN_DIR) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Text of a few MB that compresses about as real text does: words from a small vocabulary with numbers between.
inline std::string sampleText(size_t size) {
    static const char* const kWords[] = {"the", "recompiled", "program", "agrees", "with", "emulation", "byte",
                                         "for", "zlib", "deflate", "window", "match", "literal", "length",
                                         "distance", "tree", "block", "stream", "of", "and"};
    std::string text;
    uint32_t state = 12345;
    while (text.size() < size) {
        state = state * 1664525u + 1013904223u;
        text += kWords[(state >> 8) % 20];
        text += (state >> 20) % 13 == 0 ? "\n" : (state >> 20) % 7 == 0 ? " " + std::to_string(state % 1000) + " " : " ";
    }
    text.resize(size);
    return text;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace libc_run
