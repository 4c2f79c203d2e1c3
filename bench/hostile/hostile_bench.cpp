// Time per input byte of every reader on inputs shaped to make it slow, each shape grown 1x, 2x, 4x and 8x. A
// reader in linear time keeps the figure flat; the last column is the figure over that of the 1x input. The
// sizes of one shape alternate over several rounds (BENCH_ROUNDS, default 5) and the medians count.
//   hostile_bench <work folder>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "eerecompile/elf_image.h"
#include "eerecompile/program_recompiler.h"
#include "hostile_chd.h"
#include "hostile_images.h"
#include "orvane/chd/chd.h"
#include "orvane/importer/iso9660.h"
#include "orvane/line_buffer.h"
#include "tessrin/disc/disc.h"
#include "tessrin/disc/zso_source.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using orvane::hostile::Bytes;
using tessrin::disc::detail::kSectorBytes;
using tessrin::disc::detail::SectorSource;

// Set by main before any shape makes its inputs, because file inputs are written here. It must
// keep its files until the last timed read.
fs::path work;

// Replaces a file already at that path. The exception is not caught on the way up to main, so a
// failed write ends the run instead of timing a damaged input.
void writeFile(const fs::path& path, const void* data, size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(data), std::streamsize(size));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

// Sectors in memory, for the tree walks.
class MemorySource final : public SectorSource {
public:
    // Keeps a reference, not a copy: the bytes must outlive the source.
    explicit MemorySource(const Bytes& bytes) : bytes_(bytes) {}
    // Rounds down, so a partial sector at the end cannot be read.
    uint32_t sectorCount() const override { return uint32_t(bytes_.size() / kSectorBytes); }
    bool readSector(uint32_t lba, uint8_t* out) override {
        // An image may name sectors past its own end; those reads fail here instead of running off
        // the buffer.
        if (lba >= sectorCount()) return false;
        std::memcpy(out, bytes_.data() + size_t{lba} * kSectorBytes, kSectorBytes);
        return true;
    }

private:
    const Bytes& bytes_;
};

// One prepared input: its size and the work to time.
struct Input {
    // Divisor for the time per byte, so it has to be the size of what `read` goes through.
    uint64_t bytes = 0;
    // Called once per round on the same input, so it must leave that input unchanged.
    std::function<void()> read;
};

// `make` gets the base times the scale and runs outside the timing; only the `read` of the input
// it returns is timed.
struct Shape {
    const char* name;
    uint32_t base;  // the count of the 1x input
    std::function<Input(uint32_t count)> make;
};

Input walkOf(Bytes image) {
    auto bytes = std::make_shared<Bytes>(std::move(image));
    // Copies of the function share one image through the pointer, which also keeps it alive for
    // the source. Source and file list are new on every call, so no round profits from an earlier
    // one.
    return {bytes->size(), [bytes] {
                MemorySource source(*bytes);
                std::vector<orvane::importer::File> files;
                // If the volume check finds no root, the walk is skipped and the time covers the
                // check alone.
                if (const auto root = orvane::importer::checkVolume(source))
                    orvane::importer::walk(source, root->lba, root->size, "", 0, files);
            }};
}

// The input written to its own file (named after its shape and count), read by `read`.
Input fileInput(const std::string& name, const void* data, size_t size, std::function<void(const fs::path&)> read) {
    // The byte size in the name keeps the different sizes of one shape apart, as all four exist at
    // once. Two shapes use the name chain.chd; a file of equal size may be replaced, but by then
    // the earlier shape has been timed.
    const fs::path path = work / (std::to_string(size) + "-" + name);
    // Written before returning, so the caller's buffer may go away; the function keeps only the
    // path.
    writeFile(path, data, size);
    return {size, [path, read] { read(path); }};
}

// Parsing is part of the timed work. An image refused with a runtime_error still counts, with the
// time taken up to the refusal; other exceptions end the run.
Input recompileOf(Bytes elf) {
    auto bytes = std::make_shared<Bytes>(std::move(elf));
    return {bytes->size(), [bytes] {
                try {
                    const auto image = eerecompile::ElfImage::parse(*bytes);
                    eerecompile::recompileProgram(image, {});
                } catch (const std::runtime_error&) {
                }
            }};
}

// A CHD whose map chains self references (written once per hunk, or in runs), opened and read hunk by hunk.
Shape chainShape(const char* name, uint32_t base, bool runs) {
    return {name, base, [runs](uint32_t count) {
                const auto chd = orvane::hostile::selfChainChd(count, 2048, runs);
                return fileInput("chain.chd", chd.bytes.data(), chd.bytes.size(), [](const fs::path& path) {
                    std::unique_ptr<orvane::chd::Image> image;
                    // Opening is inside the timed work, so its cost counts too. A refused file
                    // ends the read here and is reported like any other time.
                    if (orvane::chd::Image::open(path, image) != orvane::chd::Error::none) return;
                    std::vector<uint8_t> hunk(image->header().hunkBytes);
                    // The result of a read is not looked at: a hunk that fails does not stop the
                    // loop.
                    for (uint32_t h = 0; h < image->header().hunkCount; ++h) image->readHunk(h, hunk);
                });
            }};
}

// A shape made by `make`, listed through the ISO9660 walk.
Shape walkShape(const char* name, uint32_t base, Bytes (*make)(uint32_t)) {
    return {name, base, [make](uint32_t count) { return walkOf(make(count)); }};
}

// A shape made by `make`, translated by ee-recompile.
Shape recompileShape(const char* name, uint32_t base, Bytes (*make)(uint32_t)) {
    return {name, base, [make](uint32_t count) { return recompileOf(make(count)); }};
}

const std::vector<Shape>& shapes() {
    // Built once, on the first call. It holds only names, counts and functions; no input is made
    // until main calls `make`.
    static const std::vector<Shape> list = {
        chainShape("CHD map: chained self references", 65536, false),
        chainShape("CHD map: the same chain in runs", 1 << 20, true),
        walkShape("ISO: overlapping directories", 256, orvane::hostile::isoOverlappingDirectories),
        walkShape("ISO: many small records", 4096, orvane::hostile::isoManyRecords),
        walkShape("ISO: deepest tree, long names", 512, orvane::hostile::isoDeepTree),
        walkShape("ISO: records sharing one extent", 512, orvane::hostile::isoSharedExtents),
        {"cue sheet: many tracks", 20000,
         [](uint32_t count) {
             const std::vector<uint8_t> track(20 * 2352, 0);
             // Rewritten with the same 47040 zero bytes for each size. It is not part of the
             // input's byte count, which covers the sheet alone.
             writeFile(work / "track.bin", track.data(), track.size());
             const std::string sheet = orvane::hostile::cueManyTracks(count);
             return fileInput("many.cue", sheet.data(), sheet.size(), [](const fs::path& path) {
                 tessrin::disc::Result result;
                 tessrin::disc::detail::openCue(path, result);
             });
         }},
        {"ZSO: many blocks", 65536,
         [](uint32_t count) {
             const Bytes zso = orvane::hostile::zsoManyBlocks(count);
             return fileInput("many.zso", zso.data(), zso.size(), [](const fs::path& path) {
                 tessrin::disc::Result result;
                 auto source = tessrin::disc::detail::ZsoSource::open(path, result);
                 std::array<uint8_t, kSectorBytes> sector{};
                 // A failed open leaves the source null and the loop does not run.
                 for (uint32_t lba = 0; source && lba < source->sectorCount(); ++lba)
                     source->readSector(lba, sector.data());
             });
         }},
        {"line protocol: one long line", 1 << 20,
         [](uint32_t count) {
             // The 1x input is 1048576 bytes of x plus 15 more, which the loop below feeds as 2048
             // full pieces and one of 15 bytes. The short line at the end follows the long one's
             // line feed, so the buffer also has to find its way back to normal lines.
             auto output = std::make_shared<QByteArray>(QByteArray(count, 'x') + "\nresult 0 done\n");
             return Input{uint64_t(output->size()), [output] {
                              orvane::LineBuffer lines;
                              for (qsizetype at = 0; at < output->size(); at += 512) lines.feed(output->mid(at, 512));
                          }};
         }},
        recompileShape("ELF: many functions", 2000, orvane::hostile::elfManyFunctions),
        recompileShape("ELF: overlapping functions", 250, orvane::hostile::elfOverlappingFunctions),
        recompileShape("ELF: one long name for all", 250, orvane::hostile::elfSharedLongName),
        recompileShape("ELF: one jump table", 1000, orvane::hostile::elfJumpTable),
    };
    return list;
}

double secondsOf(const std::function<void()>& read) {
    const auto start = Clock::now();
    read();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. Needs at least one value; an even
// count averages the middle two, so 1, 2, 3, 4 give 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: hostile_bench <work folder>\n", stderr);
        return 2;
    }
    work = argv[1];
    fs::create_directories(work);
    const char* roundsText = std::getenv("BENCH_ROUNDS");
    // Unset means 5 rounds. Text that is not a number reads as 0 and is raised to 1, so the median
    // has a value to work on.
    const int rounds = std::max(1, roundsText != nullptr ? std::atoi(roundsText) : 5);
    constexpr std::array<uint32_t, 4> kScales = {1, 2, 4, 8};

    std::printf("%-36s %5s %12s %10s %12s %7s\n", "shape", "size", "input bytes", "seconds", "ns per byte", "growth");
    for (const Shape& shape : shapes()) {
        std::vector<Input> inputs;
        // All four sizes are prepared before the first round, since the rounds switch between
        // them.
        for (const uint32_t scale : kScales) inputs.push_back(shape.make(shape.base * scale));
        std::vector<std::vector<double>> seconds(kScales.size());
        for (int round = 0; round < rounds; ++round) {
            // Each round times every size once, so a slow spell of the machine is spread over the
            // sizes instead of distorting one of them.
            for (size_t i = 0; i < inputs.size(); ++i) seconds[i].push_back(secondsOf(inputs[i].read));
        }
        double first = 0;
        for (size_t i = 0; i < inputs.size(); ++i) {
            const double taken = median(seconds[i]);
            const double perByte = taken * 1e9 / double(inputs[i].bytes);
            // The 1x figure is the base for the growth column. For example, 1 ms for 1000000 bytes
            // is 1 ns per byte; 64 ms for 8000000 bytes is 8 ns, a growth of 8.00, as quadratic
            // time would give.
            if (i == 0) first = perByte;
            std::printf("%-36s %4ux %12llu %10.4f %12.2f %7.2f\n", i == 0 ? shape.name : "", kScales[i],
                        static_cast<unsigned long long>(inputs[i].bytes), taken, perByte, perByte / first);
        }
    }
    // Removes the folder named on the command line with everything in it, not just the inputs
    // written above.
    fs::remove_all(work);
    return 0;
}
