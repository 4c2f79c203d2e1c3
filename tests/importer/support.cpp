// Shared fixtures of the importer tests.
#include "support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace importer_test {

// Provides the importer tests with scratch folders, sample disc content, ISO images and child
// processes. A test typically passes a map of files to makeImage, may locate a record with
// findRecord and patch it with putLe32, then starts the program through runImporter and compares
// folders by snapshot. File maps share one form throughout: a key ending in "/" is a folder with
// empty content.
const char kSampleSystemCnf[] = "BOOT2 = cdrom0:\\SLUS_298.76;1\r\nVER = 1.00\r\nVMODE = NTSC\r\n";

TempDir::TempDir() {
    std::string pattern = std::string(ORVANE_TEST_BINARY_DIR) + "/importer-XXXXXX";
    // mkdtemp replaces the X characters in place, so the path is taken from pattern only
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload reports a failed removal without throwing, which matters in a
    // destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // A file that cannot be opened yields an empty string, the same as an empty file.
    content << in.rdbuf();
    return content.str();
}

void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the content is written out
    // before the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    // The iterator would throw on a missing root; here that counts as an empty tree.
    if (!fs::exists(root)) {
        return entries;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = entry.path().lexically_relative(root).string();
        entries[entry.is_directory() ? relative + "/" : relative] = entry.is_directory() ? "" : readFile(entry.path());
    }
    return entries;
}

std::string sampleBootExecutable() {
    return readFile(ORVANE_SAMPLE_ELF);
}

// The executable's key must match the name in the BOOT2 line of kSampleSystemCnf, so change both
// together.
std::map<std::string, std::string> supportedDiscFiles() {
    return {
        {"SYSTEM.CNF", kSampleSystemCnf},
        {"SLUS_298.76", sampleBootExecutable()},
        {"DATA/LEVEL1.DAT", std::string(600000, 'x')},
        {"DATA/SUB/NOTE.TXT", "note"},
        {"EMPTY/", ""},
    };
}

namespace {

void runOrFail(const std::string& command) {
    // ASSERT_EQ needs a function returning void and leaves only this one; the caller continues
    // after a failure.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace

void makeImage(IsoWriter writer, const fs::path& tree, const std::map<std::string, std::string>& files,
               const fs::path& image) {
    for (const auto& [path, content] : files) {
        if (path.back() == '/') {
            fs::create_directories(tree / path);
        } else {
            writeFile(tree / path, content);
        }
    }
    const std::string tool = writer == IsoWriter::Xorriso ? "xorriso -as mkisofs --norock" : "genisoimage";
    runOrFail(tool + " -quiet -D -o '" + image.string() + "' '" + tree.string() + "' 2>/dev/null");
}

std::size_t findRecord(const std::string& image, const std::string& identifier) {
    std::vector<std::size_t> found;
    for (std::size_t at = image.find(identifier); at != std::string::npos; at = image.find(identifier, at + 1)) {
        // The identifier starts 33 bytes into a record, right after its length byte. This rejects
        // the same text in file content: in SYSTEM.CNF, "SLUS_298.76;1" follows a backslash (92),
        // not the length 13.
        if (at >= 33 && static_cast<unsigned char>(image[at - 1]) == identifier.size() &&
            static_cast<unsigned char>(image[at - 33]) >= 33 + identifier.size()) {
            found.push_back(at - 33);
        }
    }
    EXPECT_EQ(found.size(), 1u) << identifier;
    return found.empty() ? 0 : found.front();
}

void putLe32(std::string& bytes, std::size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
    }
}

namespace {

std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    // read returns 0 only once every write end is closed, so the parent must close its own copies
    // before draining.
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

}  // namespace

ProgramRun runImporter(const std::vector<std::string>& args, const std::function<void()>& inChild) {
    int out[2];
    int err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        // Runs after the redirection and before execv: process attributes such as resource limits
        // carry over to the program, while changes to memory do not.
        if (inChild) {
            inChild();
        }
        std::vector<char*> argv{const_cast<char*>(ORVANE_IMPORTER_PROGRAM)};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ProgramRun run;
    // Standard error is small (usage text) and read after standard output reaches its end.
    run.out = drain(out[0]);
    run.err = drain(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        // A failed execv shows up here as exit status 127.
        run.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    return run;
}

// Returns the raw wait status, to be read with WIFEXITED or WIFSIGNALED. Hooks set inside body
// change only the child's copy, and a signal raised there leaves the test program running.
int inChildProcess(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace importer_test
