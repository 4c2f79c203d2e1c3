// Writes an output set: kept in memory as a list of files, or into a folder through a staging folder in which
// unchanged files keep their time stamps.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "cmake_project.h"
#include "eerecompile/program_recompiler.h"

namespace eerecompile {

namespace {

// Keeps the output set as a list of files.
class OutputList final : public OutputSink {
public:
    void addSource(std::string_view heading, std::string_view body) override {
        files.push_back({functionSourceName(static_cast<unsigned>(files.size())), std::string(heading)});
        files.back().text += body;
        headingSizes_.push_back(heading.size());
    }
    void finishSources(const std::vector<std::string>& headings) override {
        for (size_t index = 0; index < headings.size(); ++index) {
            files[index].text.replace(0, headingSizes_[index], headings[index]);
        }
    }
    void addFile(const std::string& name, std::string_view text) override { files.push_back({name, std::string(text)}); }

    std::vector<OutputFile> files;

private:
    std::vector<size_t> headingSizes_;
};

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File openFile(const std::filesystem::path& path, const char* mode) {
    return File(std::fopen(path.c_str(), mode), &std::fclose);
}

// Writes the parts one after the other over the start of the file, which `mode` opens.
void writeFile(const std::filesystem::path& path, const char* mode, std::initializer_list<std::string_view> parts) {
    File file = openFile(path, mode);
    bool written = file != nullptr;
    for (std::string_view part : parts) {
        written = written && std::fwrite(part.data(), 1, part.size(), file.get()) == part.size();
    }
    if (!written || std::fclose(file.release()) != 0) {
        throw std::runtime_error("Cannot write " + path.string() + ".");
    }
}

// Replaces text with the file at path from byte `from` on.
void readFile(const std::filesystem::path& path, size_t from, std::string& text) {
    File file = openFile(path, "rb");
    const size_t size = std::filesystem::file_size(path) - from;
    text.resize(size);
    if (!file || std::fseek(file.get(), static_cast<long>(from), SEEK_SET) != 0 ||
        std::fread(text.data(), 1, size, file.get()) != size) {
        throw std::runtime_error("Cannot read " + path.string() + ".");
    }
}

// Files are compared in pieces of this size.
constexpr size_t kPieceBytes = size_t{1} << 16;

// True when the file at path holds exactly the parts one after the other; compares piece by piece through `piece`.
bool holds(const std::filesystem::path& path, std::initializer_list<std::string_view> parts, std::string& piece) {
    size_t size = 0;
    for (std::string_view part : parts) {
        size += part.size();
    }
    std::error_code error;
    if (std::filesystem::file_size(path, error) != size || error) {
        return false;
    }
    File file = openFile(path, "rb");
    piece.resize(kPieceBytes);
    for (std::string_view part : parts) {
        for (size_t at = 0; file && at < part.size(); at += kPieceBytes) {
            const size_t length = std::min(kPieceBytes, part.size() - at);
            if (std::fread(piece.data(), 1, length, file.get()) != length ||
                std::memcmp(piece.data(), part.data() + at, length) != 0) {
                return false;
            }
        }
    }
    return file != nullptr;
}

// True when the files at a and b hold the same bytes; compares piece by piece through `text` and `piece`.
bool sameFiles(const std::filesystem::path& a, const std::filesystem::path& b, std::string& text, std::string& piece) {
    std::error_code error;
    const auto size = std::filesystem::file_size(a, error);
    if (error || std::filesystem::file_size(b, error) != size || error) {
        return false;
    }
    const File fileA = openFile(a, "rb");
    const File fileB = openFile(b, "rb");
    text.resize(kPieceBytes);
    piece.resize(kPieceBytes);
    for (uintmax_t at = 0; fileA && fileB && at < size; at += kPieceBytes) {
        const auto length = static_cast<size_t>(std::min<uintmax_t>(kPieceBytes, size - at));
        if (std::fread(text.data(), 1, length, fileA.get()) != length ||
            std::fread(piece.data(), 1, length, fileB.get()) != length ||
            std::memcmp(text.data(), piece.data(), length) != 0) {
            return false;
        }
    }
    return fileA && fileB;
}

}  // namespace

std::vector<OutputFile> recompileProgram(const ElfImage& image, const RecompileOptions& options) {
    OutputList list;
    recompileProgram(image, options, list);
    return std::move(list.files);
}

void checkReplaceable(const std::filesystem::path& folder) {
    std::error_code error;
    const auto status = std::filesystem::status(folder, error);
    if (!std::filesystem::exists(status)) {
        return;
    }
    if (!std::filesystem::is_directory(status)) {
        throw std::runtime_error(folder.string() + " exists and is not a folder.");
    }
    if (std::filesystem::is_empty(folder, error)) {
        return;
    }
    std::string first(kProjectHeading.size(), '\0');
    const File project = openFile(folder / "CMakeLists.txt", "rb");
    if (project == nullptr || std::fread(first.data(), 1, first.size(), project.get()) != first.size() ||
        first != kProjectHeading) {
        throw std::runtime_error(folder.string() +
                                 " holds files that ee-recompile did not write; name a new or empty folder.");
    }
}

OutputFolder::OutputFolder(std::filesystem::path folder)
    : folder_(std::move(folder)), staging_(folder_.string() + ".staging") {
    std::error_code ignored;
    std::filesystem::remove_all(staging_, ignored);
    std::filesystem::create_directories(staging_);
}

OutputFolder::~OutputFolder() {
    if (!committed_) {
        std::error_code ignored;
        std::filesystem::remove_all(staging_, ignored);
    }
}

void OutputFolder::addSource(std::string_view heading, std::string_view body) {
    const std::string name = functionSourceName(static_cast<unsigned>(writtenHeadings_.size()));
    const bool unchanged = holds(folder_ / name, {heading, body}, piece_);
    if (!unchanged || !reuseEarlier(name)) {
        writeFile(staging_ / name, "wb", {heading, body});
    }
    writtenHeadings_.emplace_back(heading);
    unchanged_.push_back(unchanged);
}

void OutputFolder::finishSources(const std::vector<std::string>& headings) {
    for (unsigned index = 0; index < writtenHeadings_.size(); ++index) {
        const std::string name = functionSourceName(index);
        if (headings[index] != writtenHeadings_[index]) {
            replaceHeading(name, writtenHeadings_[index], headings[index]);
            unchanged_[index] = sameFiles(staging_ / name, folder_ / name, text_, piece_);
        }
        if (unchanged_[index]) {
            keepTimeStamp(name);
        }
    }
}

unsigned OutputFolder::earlierSources() const {
    unsigned sources = 0;
    std::error_code error;
    while (std::filesystem::is_regular_file(folder_ / functionSourceName(sources), error)) {
        ++sources;
    }
    return sources;
}

// A heading of the same length is written over the old one; any other takes a new file. A file reused from the
// earlier set is that set's file too until the commit, so it is replaced, never written over.
void OutputFolder::replaceHeading(const std::string& name, const std::string& written, const std::string& heading) {
    const std::filesystem::path path = staging_ / name;
    if (heading.size() == written.size() && std::filesystem::hard_link_count(path) == 1) {
        writeFile(path, "r+b", {heading});
        return;
    }
    readFile(path, written.size(), text_);
    std::filesystem::remove(path);
    writeFile(path, "wb", {heading, text_});
}

void OutputFolder::addFile(const std::string& name, std::string_view text) {
    const bool unchanged = holds(folder_ / name, {text}, piece_);
    if (unchanged && reuseEarlier(name)) {
        return;
    }
    writeFile(staging_ / name, "wb", {text});
    if (unchanged) {
        keepTimeStamp(name);
    }
}

// An unchanged file of the earlier set joins the staging folder as a second name of the same file: nothing is
// written, its time stamp stays, and the commit frees no pages. Writing the text again was the largest part of the
// system time of a run that changes little. False where the file system cannot link, or for anything but a file.
bool OutputFolder::reuseEarlier(const std::string& name) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(folder_ / name, error))) {
        return false;
    }
    std::filesystem::create_hard_link(folder_ / name, staging_ / name, error);
    return !error;
}

// A file that did not change keeps its time stamp, so a build of the folder redoes only what changed.
void OutputFolder::keepTimeStamp(const std::string& name) {
    std::error_code ignored;
    std::filesystem::last_write_time(staging_ / name, std::filesystem::last_write_time(folder_ / name, ignored),
                                     ignored);
}

void OutputFolder::commit() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::rename(staging_, folder_);
    committed_ = true;
}

void writeOutputSet(const std::filesystem::path& folder, const std::vector<OutputFile>& files) {
    OutputFolder output(folder);
    for (const OutputFile& file : files) {
        output.addFile(file.name, file.text);
    }
    output.commit();
}

}  // namespace eerecompile
