// Shared fixtures of the importer tests: temporary folders, disc trees made into images by real ISO9660 writers,
// byte patches for damage no writer makes, and running the importer program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace importer_test {

namespace fs = std::filesystem;

// A fresh folder under the test binary folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

std::string readFile(const fs::path& path);
void writeFile(const fs::path& path, const std::string& content);

// Every regular file below `root` by relative path with its content; folders end in "/".
std::map<std::string, std::string> snapshot(const fs::path& root);

// The sample disc's boot executable and SYSTEM.CNF.
std::string sampleBootExecutable();
extern const char kSampleSystemCnf[];

enum class IsoWriter { Xorriso, Genisoimage };

// Writes the files (disc path -> content; a path ending in "/" is an empty folder) under `tree` and makes `image`
// of them with the given writer (ISO9660 without extensions, deep folders allowed).
void makeImage(IsoWriter writer, const fs::path& tree, const std::map<std::string, std::string>& files,
               const fs::path& image);

// The files of a supported disc: SYSTEM.CNF, the sample boot executable and a few folders.
std::map<std::string, std::string> supportedDiscFiles();

// Byte offset of the directory record whose identifier is `identifier` (for example "README.TXT;1") in the raw
// image bytes; fails the test when there is not exactly one.
std::size_t findRecord(const std::string& image, const std::string& identifier);

void putLe32(std::string& bytes, std::size_t offset, uint32_t value);

struct ProgramRun {
    int exitStatus = -1;  // -1 when the program did not exit normally
    int signal = 0;
    std::string out;
    std::string err;
};

// Runs the importer program with `args`; `inChild` runs in the child just before exec (limits, signals).
ProgramRun runImporter(const std::vector<std::string>& args, const std::function<void()>& inChild = {});

// Runs `body` in a forked child and returns the child's wait status.
int inChildProcess(const std::function<void()>& body);

}  // namespace importer_test
