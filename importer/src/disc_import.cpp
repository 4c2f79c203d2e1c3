// The import: recognise the supported disc, copy its tree into a staging folder, verify it and swap it into place.
#include "orvane/importer/disc_import.h"
#include "orvane/importer/iso9660.h"
#include "tessrin/disc/open_source.h"

#include "file_system.h"
#include "stop_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::importer {
namespace {

namespace fs = std::filesystem;
using tessrin::disc::detail::kSectorBytes;
using tessrin::disc::detail::openSource;

constexpr std::string_view kSystemCnf = "SYSTEM.CNF";
constexpr std::string_view kSerial = "SLUS_298.76";
constexpr uint32_t kMaxSystemCnfBytes = 4096;
constexpr uint64_t kHeadroomBytes = 16u << 20;
constexpr uint64_t kMegabyte = 1048576;
constexpr uint32_t kChunkSectors = 256;
constexpr uint32_t kPieceSectors = 32;
constexpr char kUnlisted[] =
    "The disc's file list could not be read: the image is incomplete or damaged, so make a new copy of the disc.";
constexpr char kUnopened[] =
    "This file is not a disc image Orvane can read: choose an .iso, .bin/.cue, .chd or .zso image of the disc.";
// A cut-short or damaged image fails while a file is read; %s is that file's disc path.
constexpr char kUnreadable[] = "The disc image is incomplete or damaged (%s could not be read): make a new copy of the "
                               "disc, then import that.";
constexpr char kNotMoved[] =
    "Could not move the new disc into place: check that you may write in Orvane's data folder, then try again.";
constexpr char kNotReplaced[] =
    "Could not replace the old disc folder: check that you may write in Orvane's data folder, then try again.";
constexpr char kCancelled[] = "Import cancelled.";

struct Outcome {
    int code;
    std::string message;
};

Outcome notWritable(const std::string& path, std::string_view next = "check that you may write in Orvane's "
                                                                       "data folder, then try again") {
    return {kImportNotWritable, "Could not write " + path + ": " + std::string(next) + "."};
}

Outcome readError(const std::string& path) {
    std::string text(sizeof kUnreadable + path.size(), '\0');
    text.resize(static_cast<std::size_t>(std::snprintf(text.data(), text.size(), kUnreadable, path.c_str())));
    return {kImportUnreadable, text};
}

// An image path that names nothing to read: said with what to do, before any reader tries it.
std::optional<Outcome> unusableImage(const std::string& image) {
    std::error_code error;
    const fs::file_status status = fs::status(image, error);
    if (!fs::exists(status)) {
        return Outcome{kImportNoImage, "The disc image is not there any more: check that its drive is connected, "
                                       "or choose it again where it is now."};
    }
    if (fs::is_directory(status)) {
        return Outcome{kImportNoImage, "This is a folder, not a disc image: choose the image file in it (.iso, "
                                       ".bin/.cue, .chd or .zso)."};
    }
    if (::access(image.c_str(), R_OK) != 0 && errno == EACCES) {
        return Outcome{kImportNoImage, "You are not allowed to read this disc image: give yourself read permission "
                                       "for it (or copy it into your home folder), then try again."};
    }
    return std::nullopt;
}

// True when `path` lies inside `folder` (or is it), both made absolute with every link resolved.
bool liesInside(const fs::path& path, const fs::path& folder) {
    std::error_code pathError;
    std::error_code folderError;
    const fs::path inner = fs::weakly_canonical(fs::absolute(path, pathError), pathError);
    const fs::path outer = fs::weakly_canonical(fs::absolute(folder, folderError), folderError);
    const auto [folderEnd, pathAt] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return !pathError && !folderError && folderEnd == outer.end();
}

// Copies the message into the caller's buffer, cut to fit and always NUL-terminated; returns the code.
int fail(char* buffer, std::size_t size, int code, std::string_view message) noexcept {
    if (buffer != nullptr && size != 0) {
        const std::size_t length = std::min(message.size(), size - 1);
        std::memcpy(buffer, message.data(), length);
        buffer[length] = '\0';
        buffer[size - 1] = '\0';
    }
    return code;
}

// The step an import is in, so that an exception (memory running out in an image reader, say) ends it with that
// step's code. The message is built in fixed storage: the exception may be memory exhaustion.
class Step {
public:
    enum Kind { opening, listing, copying, swapping };

    void enter(Kind kind) noexcept { kind_ = kind; }
    void copyingFile(std::string_view file) noexcept {
        kind_ = copying;
        const std::size_t length = std::min(file.size(), file_.size() - 1);
        std::memcpy(file_.data(), file.data(), length);
        file_[length] = '\0';
    }

    int report(char* buffer, std::size_t size) const noexcept {
        switch (kind_) {
            case opening: return fail(buffer, size, kImportNoImage, kUnopened);
            case listing: return fail(buffer, size, kImportUnreadable, kUnlisted);
            case copying:
                if (buffer != nullptr && size != 0) {
                    std::snprintf(buffer, size, kUnreadable, file_.data());
                }
                return kImportUnreadable;
            case swapping: return fail(buffer, size, kImportNotWritable, kNotMoved);
        }
        return kImportUnreadable;
    }

private:
    Kind kind_ = opening;
    std::array<char, 512> file_{};
};

// The disc folder and its two siblings. Trailing separators are dropped first, so "disc/" names the same
// folder as "disc" and the siblings stay beside it rather than inside it.
struct DiscPaths {
    fs::path disc;
    fs::path parent;
    fs::path staging;
    fs::path previous;

    explicit DiscPaths(std::string folder) {
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        disc = folder;
        parent = disc.parent_path();
        if (parent.empty()) {
            parent = ".";
        }
        const std::string name = disc.filename().string();
        staging = parent / (name + ".importing");
        previous = parent / (name + ".old");
    }
};

// Removes the staging tree on every way out unless the import committed.
struct Cleanup {
    fs::path path;
    bool committed = false;

    explicit Cleanup(fs::path staging) : path(std::move(staging)) {}
    Cleanup(const Cleanup&) = delete;
    Cleanup& operator=(const Cleanup&) = delete;
    ~Cleanup() {
        if (!committed) {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    }
};

// The folders an import created above the disc folder, deepest first; removed again (when still empty) unless the
// import committed, so a failed import leaves nothing behind.
struct CreatedFolders {
    std::vector<fs::path> paths;
    bool committed = false;

    // Creates `folder` with every missing ancestor and remembers which of them it made.
    void create(const fs::path& folder) {
        std::error_code ignored;
        for (fs::path missing = folder; !missing.empty() && !fs::exists(missing, ignored);
             missing = missing.parent_path()) {
            paths.push_back(missing);
            if (missing == missing.parent_path()) break;
        }
        fs::create_directories(folder, ignored);
    }

    CreatedFolders() = default;
    CreatedFolders(const CreatedFolders&) = delete;
    CreatedFolders& operator=(const CreatedFolders&) = delete;
    ~CreatedFolders() {
        if (!committed) {
            std::error_code ignored;
            for (const fs::path& folder : paths) fs::remove(folder, ignored);
        }
    }
};

class DiscImport {
public:
    DiscImport(const char* image, const char* folder, ProgressFn progress, void* user, Step& step)
        : image_(image), paths_(folder), progress_(progress), user_(user), step_(step) {}

    Outcome run() {
        UntouchedDisk untouched;
        if (auto failure = followLinkedDiscFolder()) {
            return *failure;
        }
        // The old disc folder and the staging folder are emptied on the way; an image inside them would go too.
        if (liesInside(image_, paths_.disc) || liesInside(image_, paths_.staging) ||
            liesInside(image_, paths_.previous)) {
            return {kImportNoImage, "The disc image lies inside the disc folder: move it elsewhere first."};
        }
        if (auto failure = unusableImage(image_)) {
            return *failure;
        }
        // The reader's reason is too technical for the user; the one sentence below covers them all.
        tessrin::disc::Result reason;
        auto source = openSource(image_, reason);
        if (!source) {
            return {kImportNoImage, kUnopened};
        }
        step_.enter(Step::listing);
        const auto root = checkVolume(*source);
        if (!root) {
            return {kImportNoFilesystem, "This image holds no PS2 disc: choose an image of your Sarvakai: Duskvane disc."};
        }
        if (!walk(*source, root->lba, root->size, "", 0, files_)) {
            return {kImportUnreadable, kUnlisted};
        }
        if (auto failure = recognise(*source)) {
            return *failure;
        }
        for (const File& file : files_) {
            total_ += file.size;
        }
        untouched.touchDisk();
        createdFolders_.create(paths_.parent);
        if (auto failure = checkFreeSpace()) {
            return *failure;
        }
        // One import at a time beside the disc folder: a second one would empty the first one's staging folder or
        // swap in a tree the first one is still writing. The kernel drops the lock when the process ends.
        const std::optional<Descriptor> lock = lockFolder(paths_.parent);
        if (!lock) {
            return {kImportNotWritable, "Another import into this disc folder is running: wait until it has finished, "
                                        "then try again."};
        }
        if (stopRequested()) {
            return {kImportCancelled, kCancelled};
        }
        recoverInterruptedSwap();
        std::error_code ignored;
        fs::remove_all(paths_.staging, ignored);
        Cleanup cleanup(paths_.staging);
        buffer_.resize(std::size_t{kPieceSectors} * kSectorBytes);
        for (const File& file : files_) {
            if (auto failure = copyFile(*source, file)) {
                return *failure;
            }
        }
        step_.enter(Step::swapping);
        // A flush can take long on slow storage; a stop that came during it is seen right after, as is one during
        // the check of the boot executable.
        if (auto failure = flushStagedTree()) {
            return *failure;
        }
        if (stopRequested()) {
            return {kImportCancelled, kCancelled};
        }
        if (orvane_disc_installed(paths_.staging.c_str()) != 1) {
            return {kImportUnreadable,
                    "SLUS_298.76 does not match the USA release: the image is damaged, modified or another version, so "
                    "make a new copy of your USA disc."};
        }
        if (stopRequested()) {
            return {kImportCancelled, kCancelled};
        }
        if (auto failure = swapIntoPlace()) {
            return *failure;
        }
        cleanup.committed = true;
        createdFolders_.committed = true;
        fs::remove_all(paths_.previous, ignored);
        reportCommitted();
        const std::string imported = "Imported " + std::to_string(files_.size()) + " files (" +
                                     std::to_string(total_ / kMegabyte) + " MB)";
        // A swap once begun is finished, so a stop that came during it changes nothing but the message.
        if (stopRequested()) {
            return {kImportDone, imported + ": the stop came as the new disc was being put in place, too late to undo."};
        }
        return {kImportDone, imported + "."};
    }

private:
    // A disc folder that is a link to a folder elsewhere stays a link: the new disc is put in place of the link's
    // target, beside it on its own volume, so the link leads to the new disc and the old tree goes.
    std::optional<Outcome> followLinkedDiscFolder() {
        std::error_code error;
        if (!fs::is_symlink(paths_.disc, error)) {
            return std::nullopt;
        }
        const fs::path target = fs::canonical(paths_.disc, error);
        if (error) {
            return Outcome{kImportNotWritable, "The disc folder is a link to a place that does not exist: connect the "
                                               "drive it leads to, or remove the link, then try again."};
        }
        paths_ = DiscPaths(target.string());
        return std::nullopt;
    }

    // The supported disc names its serial in SYSTEM.CNF and holds the boot executable in its root. A read error on
    // the way is the image's fault, not a sign of another game.
    std::optional<Outcome> recognise(SectorSource& source) {
        const Outcome otherDisc{kImportWrongDisc, "This is not Sarvakai: Duskvane (USA, SLUS-29876): choose an image of that disc."};
        const std::size_t config = findFile(files_, kSystemCnf);
        if (config == files_.size() || files_[config].size > kMaxSystemCnfBytes) {
            return otherDisc;
        }
        std::vector<uint8_t> text;
        if (!readExtent(source, files_[config].lba, static_cast<uint32_t>(files_[config].size), text)) {
            return readError(files_[config].path);
        }
        const std::string_view content(reinterpret_cast<const char*>(text.data()), files_[config].size);
        const std::size_t boot = findFile(files_, kSerial);
        if (content.find(kSerial) == std::string_view::npos || boot == files_.size()) {
            return otherDisc;
        }
        // The boot executable is found in any letter case but is checked, now and later, under its exact name.
        const auto exact = [](const File& file) { return file.path == kSerial; };
        if (std::none_of(files_.begin(), files_.end(), exact)) {
            files_[boot].path = kSerial;
        }
        return std::nullopt;
    }

    std::optional<Outcome> checkFreeSpace() const {
        std::error_code error;
        const fs::space_info space = fs::space(paths_.parent, error);
        if (!error && space.available < total_ + kHeadroomBytes) {
            return Outcome{kImportNoSpace, "Not enough free space: " + std::to_string(total_ / kMegabyte + 16) +
                                               " MB needed; free some space there, then try again."};
        }
        return std::nullopt;
    }

    // A run killed between the two renames of the swap leaves no disc folder, only the previous one: put it back
    // so a failing import cannot leave the user without a disc.
    void recoverInterruptedSwap() const {
        std::error_code ignored;
        if (!fs::exists(paths_.disc, ignored) && fs::is_directory(paths_.previous, ignored)) {
            fs::rename(paths_.previous, paths_.disc, ignored);
        }
    }

    // The last report's answer does not matter, and nothing it throws can undo the import that is in place.
    void reportCommitted() const noexcept {
        if (progress_ == nullptr) {
            return;
        }
        try {
            progress_(total_, total_, "", user_);
        } catch (...) {
        }
    }

    // False when the import is to stop: a stop request, or the callback's answer.
    bool reportProgress(const std::string& path) const {
        return !stopRequested() && (progress_ == nullptr || progress_(done_, total_, path.c_str(), user_) != 0);
    }

    std::optional<Outcome> copyFile(SectorSource& source, const File& file) {
        step_.copyingFile(file.path);
        const Outcome cancelled{kImportCancelled, kCancelled};
        if (!reportProgress(file.path)) {
            return cancelled;
        }
        const fs::path destination = paths_.staging / file.path;
        std::error_code ignored;
        fs::create_directories(destination.parent_path(), ignored);

        Descriptor output(::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!output.isOpen()) {
            return notWritable(file.path);
        }
        for (const Extent& extent : extentsOf(file)) {
            uint32_t remaining = extent.size;
            uint32_t sector = extent.lba;
            while (remaining != 0) {
                const uint32_t sectors = std::min((remaining + (kSectorBytes - 1)) / kSectorBytes, kChunkSectors);
                const uint32_t bytes = std::min(sectors * kSectorBytes, remaining);
                if (auto failure = copyChunk(source, sector, sectors, bytes, output.get(), file.path)) {
                    return failure;
                }
                done_ += bytes;
                if (!reportProgress(file.path)) {
                    return cancelled;
                }
                remaining -= bytes;
                sector += sectors;
            }
        }
        if (!output.close()) {
            return notWritable(file.path);
        }
        return std::nullopt;
    }

    // Reads `sectors` sectors from `first` on and writes the first `bytes` of them, piece by piece through one
    // small buffer: a buffer that stays in the processor's cache copies several times faster than a chunk-sized
    // one. A failure stops at the first bad sector or short write; what was written is removed with the staging
    // folder.
    std::optional<Outcome> copyChunk(SectorSource& source, uint32_t first, uint32_t sectors, uint32_t bytes, int output,
                                     const std::string& path) {
        for (uint32_t at = 0; at < sectors; at += kPieceSectors) {
            const uint32_t pieceSectors = std::min(kPieceSectors, sectors - at);
            uint8_t* piece = buffer_.data();
            if (!source.readSectors(first + at, pieceSectors, piece)) {
                return readError(path);
            }
            const uint32_t pieceBytes = std::min(pieceSectors * kSectorBytes, bytes - at * kSectorBytes);
            if (!writeAll(output, piece, pieceBytes)) {
                return notWritable(path, "the storage may be full, so free some space, then try again");
            }
        }
        return std::nullopt;
    }

    // The staged tree reaches stable storage before the swap, so "Imported" is never reported for data that a
    // power cut could still lose. One flush of the whole file system after the copy lets the disk write back
    // while later files are copied, and costs one journal commit instead of one per file.
    std::optional<Outcome> flushStagedTree() const {
        const Descriptor staging(::open(paths_.staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!staging.isOpen() || !flushFileSystem(staging.get())) {
            return notWritable(paths_.disc.filename().string());
        }
        return std::nullopt;
    }

    // The new tree takes the disc folder's name and the old one ends up as ".old", removed once the import is
    // done. Where the file system can exchange two names in one step the disc folder never goes missing; elsewhere
    // two renames leave a short window without it, which recoverInterruptedSwap closes on the next run.
    std::optional<Outcome> swapIntoPlace() const {
        std::error_code ignored;
        fs::remove_all(paths_.previous, ignored);
        const bool hadDisc = fs::exists(paths_.disc, ignored);
        // A file of the user's where the disc folder belongs is not an old import to replace and delete.
        if (hadDisc && !fs::is_directory(paths_.disc, ignored)) {
            return Outcome{kImportNotWritable, kNotReplaced};
        }
        if (hadDisc && exchangePaths(paths_.staging, paths_.disc)) {
            fs::rename(paths_.staging, paths_.previous, ignored);
            flushFolder(paths_.parent);
            return std::nullopt;
        }
        if (hadDisc) {
            std::error_code error;
            fs::rename(paths_.disc, paths_.previous, error);
            if (error) {
                return Outcome{kImportNotWritable, kNotReplaced};
            }
        }
        std::error_code error;
        fs::rename(paths_.staging, paths_.disc, error);
        if (error) {
            if (hadDisc) {
                fs::rename(paths_.previous, paths_.disc, ignored);
            }
            return Outcome{kImportNotWritable, kNotMoved};
        }
        flushFolder(paths_.parent);
        return std::nullopt;
    }

    std::string image_;
    DiscPaths paths_;
    ProgressFn progress_;
    void* user_;
    Step& step_;
    CreatedFolders createdFolders_;
    std::vector<File> files_;
    std::vector<uint8_t> buffer_;
    uint64_t total_ = 0;
    uint64_t done_ = 0;
};

}  // namespace
}  // namespace orvane::importer

extern "C" int orvane_disc_import(const char* imagePath, const char* discFolder, ProgressFn progress, void* user,
                                  char* message, std::size_t messageSize) noexcept {
    using namespace orvane::importer;
    if (imagePath == nullptr || discFolder == nullptr) {
        return fail(message, messageSize, kImportNoImage, "No disc image was chosen.");
    }
    Step step;
    try {
        const Outcome outcome = DiscImport(imagePath, discFolder, progress, user, step).run();
        return fail(message, messageSize, outcome.code, outcome.message);
    } catch (...) {
        return step.report(message, messageSize);
    }
}
