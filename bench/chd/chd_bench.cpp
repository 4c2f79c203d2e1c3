// Reading speed of CHD images: every sector read through the disc library's CHD source, timed against chdman's
// own extraction of the same file, for the usual CD and DVD codec sets. The two alternate for several rounds
// (BENCH_ROUNDS, default 5) and the medians count.
//   chd_bench <work folder> [iso image]   (without an image, a 128 MiB one of mixed content is generated)
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chd_source.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Family {
    const char* name;
    const char* create;   // chdman command and options making the image from the ISO
    const char* extract;  // chdman command and options writing the image back
};

// chdman 0.289 writes every family, so the comparison uses one tool throughout.
constexpr std::array<Family, 4> kFamilies = {{
    {"CD cdlz+cdzl+cdfl", "createcd", "extractcd -ob {out}.bin -o {out}.cue"},
    {"CD cdzs", "createcd -c cdzs", "extractcd -ob {out}.bin -o {out}.cue"},
    {"DVD default", "createdvd", "extractdvd -o {out}.iso"},
    {"DVD zstd", "createdvd -c zstd", "extractdvd -o {out}.iso"},
}};

std::string replaceAll(std::string text, const std::string& key, const std::string& value) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

bool run(const std::string& command) {
    if (std::system((command + " > /dev/null 2>&1").c_str()) == 0) return true;
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    return false;
}

double secondsOf(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int roundsFromEnvironment() {
    const char* text = std::getenv("BENCH_ROUNDS");
    const int rounds = text != nullptr ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 5;
}

// A disc-like mix: text, 16-bit audio, incompressible data and zero runs, in files of 4 MiB.
std::string makeIso(const fs::path& work, unsigned megabytes) {
    const fs::path tree = work / "tree";
    fs::create_directories(tree);
    uint32_t state = 0x9E3779B9;
    for (unsigned file = 0; file * 4 < megabytes; ++file) {
        std::vector<char> bytes(4u << 20);
        for (size_t i = 0; i < bytes.size(); ++i) {
            switch (file % 4) {
                case 0: bytes[i] = "disc data text, line after line of it\n"[i % 38]; break;
                case 1: bytes[i] = char(std::lround(9000 * std::sin(double(i / 4) * 0.031)) >> (i % 2 * 8)); break;
                case 2: state = state * 1664525u + 1013904223u; bytes[i] = char(state >> 24); break;
                default: bytes[i] = i % 65536 < 40000 ? 0 : char(i * 31); break;
            }
        }
        std::ofstream(tree / ("FILE" + std::to_string(file) + ".DAT"), std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
    }
    const std::string iso = (work / "bench.iso").string();
    return run("genisoimage -quiet -V BENCH -o " + iso + " " + tree.string()) ? iso : "";
}

// Opens the image and reads every sector as the importer does; returns seconds, or a negative value on failure.
double readAllSectors(const std::string& path, uint64_t& bytes) {
    const auto start = Clock::now();
    tessrin::disc::Result result;
    auto source = tessrin::disc::detail::openChd(path, result);
    if (source == nullptr) return -1;
    std::vector<uint8_t> sector(tessrin::disc::detail::kSectorBytes);
    for (uint32_t lba = 0; lba < source->sectorCount(); ++lba) {
        if (!source->readSector(lba, sector.data())) return -1;
    }
    bytes = uint64_t(source->sectorCount()) * sector.size();
    return secondsOf(start);
}

// True when the image's sectors are exactly the ISO image it was made from.
bool matchesIso(const std::string& path, const std::string& iso) {
    tessrin::disc::Result result;
    auto source = tessrin::disc::detail::openChd(path, result);
    std::ifstream file(iso, std::ios::binary);
    if (source == nullptr || !file ||
        uint64_t(source->sectorCount()) * tessrin::disc::detail::kSectorBytes != fs::file_size(iso))
        return false;
    std::vector<uint8_t> sector(tessrin::disc::detail::kSectorBytes);
    std::vector<char> expected(sector.size());
    for (uint32_t lba = 0; lba < source->sectorCount(); ++lba) {
        if (!source->readSector(lba, sector.data()) || !file.read(expected.data(), std::streamsize(expected.size())) ||
            std::memcmp(sector.data(), expected.data(), sector.size()) != 0)
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: chd_bench <work folder> [iso image]\n");
        return 2;
    }
    const fs::path work = argv[1];
    fs::create_directories(work);
    const std::string iso = argc == 3 ? std::string(argv[2]) : makeIso(work, 128);
    if (iso.empty()) return 1;
    const std::string chdman = CHDMAN_NEW;
    const int rounds = roundsFromEnvironment();
    std::printf("%d alternating rounds per family, medians\n", rounds);

    std::printf("%-20s %9s %9s %12s %12s %7s\n", "family", "CHD MB", "data MB", "ours MB/s", "chdman MB/s",
                "ratio");
    for (const Family& family : kFamilies) {
        const std::string chd = (work / "bench.chd").string();
        const std::string out = (work / "extracted").string();
        if (!run(chdman + " " + family.create + " -f -i " + iso + " -o " + chd)) return 1;
        if (!matchesIso(chd, iso)) {
            std::fprintf(stderr, "%s: the sectors read differ from the ISO image\n", family.name);
            return 1;
        }
        uint64_t bytes = 0;
        std::vector<double> ours;
        std::vector<double> theirs;
        for (int round = 0; round < rounds; ++round) {
            ours.push_back(readAllSectors(chd, bytes));
            if (ours.back() < 0) {
                std::fprintf(stderr, "%s: reading through the CHD source failed\n", family.name);
                return 1;
            }
            const auto start = Clock::now();
            if (!run(chdman + " " + replaceAll(family.extract, "{out}", out) + " -f -i " + chd)) return 1;
            theirs.push_back(secondsOf(start));
        }
        const double ourSeconds = median(ours);
        const double theirSeconds = median(theirs);
        const double megabytes = double(bytes) / 1048576.0;
        std::printf("%-20s %9.1f %9.1f %12.1f %12.1f %7.2f\n", family.name,
                    double(fs::file_size(chd)) / 1048576.0, megabytes, megabytes / ourSeconds,
                    megabytes / theirSeconds, theirSeconds / ourSeconds);
        for (const char* suffix : {".bin", ".cue", ".iso"}) fs::remove(out + suffix);
        fs::remove(chd);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("ratio = chdman extraction time / our read time (above 1: faster than chdman)\n");
    std::printf("peak resident memory of the reading process: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
