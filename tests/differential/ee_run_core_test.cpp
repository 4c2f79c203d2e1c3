// ee-run's work folders: their names, the key that picks one, the stamp of the toolchain and the lock.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "eerun/program_runner.h"

namespace {

namespace fs = std::filesystem;

class EeRunFolders : public testing::Test {
protected:
    void SetUp() override {
        root = fs::path(testing::TempDir()) / ("ee-run-folders-" + std::string(testing::UnitTest::GetInstance()
                                                                                   ->current_test_info()
                                                                                   ->name()));
        fs::remove_all(root);
        fs::create_directories(root / "headers" / "nested");
        for (const char* file : {"ee-recompile", "ee_runtime.cmake", "c++", "cmake", "ninja", "headers/a.h",
                                 "headers/nested/b.h"}) {
            write(file, "first");
        }
        tools = {root / "ee-recompile", root / "cmake", root / "ninja", root / "ee_runtime.cmake", root / "c++",
                 {root / "headers"}};
    }

    void write(const std::string& file, const std::string& text) {
        std::ofstream(root / file, std::ios::binary | std::ios::trunc) << text;
    }

    eerun::RunRequest request(const std::vector<std::string>& arguments) const {
        return eerun::parseCommandLine(arguments, root / "work");
    }

    fs::path root;
    eerun::Toolchain tools;
};

// Any file name gives a folder name CMake and the file system take: a sanitised, shortened stem and a hash.
TEST_F(EeRunFolders, AnyFileNameGivesAFolderNameOfSafeCharacters) {
    struct Case {
        std::string program;
        std::string stem;
    };
    const std::vector<Case> cases = {
        {"plain.elf", "plain"},
        {"semi;colon.elf", "semi_colon"},
        {"with space $(x) \"quoted\".elf", "with_space___x___quoted_"},
        {"caf\xc3\xa9.elf", "caf__"},
        {"v1.2+build-3.elf", "v1.2+build-3"},
        {".elf", ".elf"},
        {std::string(300, 'n') + ".elf", std::string(48, 'n')},
    };
    for (const Case& c : cases) {
        const fs::path folder = eerun::workFolder(request({"dir/" + c.program}), tools);
        const std::string name = folder.filename().string();
        EXPECT_EQ(folder.parent_path(), root / "work") << c.program;
        EXPECT_EQ(name.substr(0, c.stem.size() + 1), c.stem + "-") << c.program;
        EXPECT_EQ(name.size(), c.stem.size() + 1 + 16 + 5) << name;  // stem, hash, "-fast"
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._+-"),
                  std::string::npos)
            << name;
    }
    EXPECT_NE(eerun::workFolder(request({"a;b.elf"}), tools), eerun::workFolder(request({"a_b.elf"}), tools));
}

// One folder for one output: the mode named or left to its default is the same build; another mode, another
// program path or another toolchain (a second build tree, the asan build) is not.
TEST_F(EeRunFolders, TheKeyIsWhatPicksTheOutput) {
    const fs::path folder = eerun::workFolder(request({"prog.elf"}), tools);
    EXPECT_EQ(eerun::workFolder(request({"--mode=fast", "prog.elf"}), tools), folder);
    EXPECT_EQ(eerun::workFolder(request({"./prog.elf", "an", "argument"}), tools), folder);
    EXPECT_NE(eerun::workFolder(request({"--mode=exact", "prog.elf"}), tools), folder);
    EXPECT_NE(eerun::workFolder(request({"other/prog.elf"}), tools), folder);

    struct Change {
        const char* name;
        fs::path eerun::Toolchain::*member;
    };
    for (const Change& change : {Change{"ee-recompile", &eerun::Toolchain::recompiler},
                                 Change{"the runtime's CMake file", &eerun::Toolchain::runtime},
                                 Change{"the compiler", &eerun::Toolchain::cxxCompiler},
                                 Change{"cmake", &eerun::Toolchain::cmake}, Change{"ninja", &eerun::Toolchain::ninja}}) {
        eerun::Toolchain other = tools;
        other.*change.member = root / "elsewhere" / (other.*change.member).filename();
        EXPECT_NE(eerun::workFolder(request({"prog.elf"}), other), folder) << change.name;
    }
    eerun::Toolchain otherHeaders = tools;
    otherHeaders.runtimeHeaders = {root / "elsewhere"};
    EXPECT_NE(eerun::workFolder(request({"prog.elf"}), otherHeaders), folder);
}

// The stamp follows the files the build depends on in place: a rebuilt ee-recompile, a changed header or CMake file,
// an upgraded compiler (through the links to it), a header added.
TEST_F(EeRunFolders, TheStampChangesWithTheFilesTheBuildDependsOn) {
    fs::create_symlink(root / "c++", root / "c++-link");
    tools.cxxCompiler = root / "c++-link";
    const std::string stamp = eerun::toolchainStamp(tools);
    EXPECT_EQ(eerun::toolchainStamp(tools), stamp);
    for (const char* file : {"ee-recompile", "ee_runtime.cmake", "c++", "cmake", "ninja", "headers/a.h",
                             "headers/nested/b.h", "headers/added.h"}) {
        write(file, std::string("changed ") + file);
        EXPECT_NE(eerun::toolchainStamp(tools), stamp) << file;
        fs::remove(root / "headers" / "added.h");
        write(file, "first");
        fs::last_write_time(root / file, fs::last_write_time(root / "ninja"));
    }
}

// The lock's descriptor is closed on exec: a program started while it is held (the build's compiler, a daemon that
// a compiler launcher leaves, the guest program) does not hold it.
TEST_F(EeRunFolders, TheLockIsNotInheritedByProgramsStartedWhileItIsHeld) {
    const fs::path folder = root / "work" / "held";
    const eerun::WorkFolderLock lock(folder);
    std::FILE* pipe = ::popen("for fd in /proc/self/fd/*; do readlink \"$fd\"; done", "r");
    ASSERT_NE(pipe, nullptr);
    std::string links;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        links.append(buffer, got);
    }
    ::pclose(pipe);
    EXPECT_NE(links.find("/dev/"), std::string::npos) << links;  // the list was read
    EXPECT_EQ(links.find((folder / "lock").string()), std::string::npos) << links;
}

}  // namespace
