// Test-fixture generator: a file tree for an ISO9660 image, and raw CD tracks with cue sheets made from an ISO.
//   make_tracks tree <folder>            files of text, audio-like, random and zero data
//   make_tracks tracks <iso> <folder>    MODE1/2352 and MODE2/2352 tracks, a stored pregap, an audio track, cues
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "cd_codecs.h"

namespace {

using orvane::chd::detail::kCdSectorBytes;
using Sector = std::array<uint8_t, kCdSectorBytes>;

// Generates the test data in two separate runs. The tree run writes files that compress very
// differently, from repeated text to noise and zeros. The tracks run takes an ISO image, wraps
// each 2048-byte sector in a raw 2352-byte CD sector through rawTrack and rawSector, and writes
// the tracks with cue sheets that describe them. The content depends on no clock or random source,
// so the tests can rely on fixed sizes and frame counts.
constexpr uint32_t kUserBytes = 2048;
constexpr uint32_t kPregapFrames = 150;

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

// The EDC of CD sectors: reflected CRC-32, polynomial 0x8001801B, initial value 0, no final XOR.
uint32_t edc(std::span<const uint8_t> bytes) {
    uint32_t crc = 0;
    for (const uint8_t byte : bytes) {
        crc ^= byte;
        // Bits are taken lowest first, so the constant is the polynomial 0x8001801B with its 32
        // bits in reverse order.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xD8018001u : crc >> 1;
    }
    return crc;
}

// Packs two decimal digits into one byte, so 59 becomes 0x59. Values above 99 do not fit.
uint8_t bcd(uint32_t value) { return uint8_t((value / 10) << 4 | value % 10); }

// A raw sector at disc address `lba` (frames from 00:00:00 are lba + 150) holding `data`.
Sector rawSector(int64_t lba, std::span<const uint8_t> data, uint8_t mode) {
    Sector sector{};
    // lba may go down to -150, which gives address 0. There are 75 frames a second and 4500 a
    // minute: lba 2000 is address 2150, or 00:28:50, stored as 00 28 50 in BCD.
    const auto address = uint32_t(lba + kPregapFrames);
    sector[12] = bcd(address / 4500);
    sector[13] = bcd(address / 75 % 60);
    sector[14] = bcd(address % 75);
    sector[15] = mode;
    // User data follows the 16 bytes of sync and header; in mode 2 the 8-byte subheader comes in
    // between. These are the data offsets that the sector source tests expect.
    const size_t dataAt = mode == 1 ? 16 : 24;
    if (mode == 2) {
        const uint8_t subheader[8] = {0, 0, 0x08, 0, 0, 0, 0x08, 0};
        std::copy(std::begin(subheader), std::end(subheader), sector.begin() + 16);
    }
    std::copy(data.begin(), data.end(), sector.begin() + dataAt);
    const size_t edcFrom = mode == 1 ? 0 : 16;
    const size_t edcAt = dataAt + kUserBytes;
    const uint32_t check = edc(std::span<const uint8_t>(sector).subspan(edcFrom, edcAt - edcFrom));
    for (size_t i = 0; i < 4; ++i) sector[edcAt + i] = uint8_t(check >> (8 * i));
    // This comes last because the parity also covers the data and the EDC stored above.
    orvane::chd::detail::writeSyncAndParity(sector);
    return sector;
}

// Raw sectors of every 2048-byte sector of `iso`, starting at disc address `firstLba`.
std::vector<uint8_t> rawTrack(std::span<const uint8_t> iso, uint8_t mode, int64_t firstLba) {
    std::vector<uint8_t> track;
    // A remainder shorter than 2048 bytes is dropped: 5000 bytes of input give two sectors.
    for (size_t at = 0; at + kUserBytes <= iso.size(); at += kUserBytes) {
        const Sector sector = rawSector(firstLba + int64_t(at / kUserBytes), iso.subspan(at, kUserBytes), mode);
        track.insert(track.end(), sector.begin(), sector.end());
    }
    return track;
}

// 16-bit little-endian stereo: two sines, so FLAC has something to predict.
std::vector<uint8_t> audio(size_t frames) {
    std::vector<uint8_t> bytes;
    // A frame holds 2352 / 4 = 588 stereo samples, so the 600 frames of MUSIC.PCM last 8 seconds.
    // The inner loop writes 440 Hz to the left channel and 659.25 Hz to the right.
    for (size_t sample = 0; sample < frames * kCdSectorBytes / 4; ++sample) {
        for (const double hertz : {440.0, 659.25}) {
            const auto value = int16_t(std::lround(12000.0 * std::sin(2.0 * M_PI * hertz * double(sample) / 44100.0)));
            bytes.push_back(uint8_t(value));
            bytes.push_back(uint8_t(uint16_t(value) >> 8));
        }
    }
    return bytes;
}

void makeTree(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "DATA");
    std::string text;
    for (int line = 0; text.size() < 1200 * 1024; ++line)
        text += "Line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog " +
                std::to_string(line * 7919 % 10007) + "\n";
    writeText(folder / "README.TXT", text);
    writeFile(folder / "DATA" / "MUSIC.PCM", audio(600));
    std::vector<uint8_t> noise(700 * 1024);
    // A fixed seed makes the noise the same in every run. Only the top byte of the state is used,
    // since the low bits of such a generator repeat after short periods.
    uint32_t state = 0x12345678;
    for (uint8_t& byte : noise) {
        state = state * 1664525u + 1013904223u;
        byte = uint8_t(state >> 24);
    }
    writeFile(folder / "DATA" / "NOISE.BIN", noise);
    writeFile(folder / "DATA" / "ZERO.BIN", std::vector<uint8_t>(600 * 1024));
    writeText(folder / "SYSTEM.CNF", "BOOT2 = cdrom0:\\SLUS_000.00;1\nVER = 1.00\nVMODE = NTSC\n");
}

std::string cueTrack(int number, const std::string& mode) {
    char line[64];
    std::snprintf(line, sizeof line, "  TRACK %02d %s\n", number, mode.c_str());
    return line;
}

void makeTracks(const std::string& isoPath, const std::filesystem::path& folder) {
    const std::vector<uint8_t> iso = readFile(isoPath);
    std::vector<uint8_t> mode1 = rawTrack(iso, 1, 0);
    // One sector with broken parity: stored as it is, without sync and parity regeneration.
    mode1[20 * kCdSectorBytes + 0x900] ^= 0x5A;
    writeFile(folder / "mode1.bin", mode1);
    writeFile(folder / "mode2.bin", rawTrack(iso, 2, 0));

    const std::vector<uint8_t> silence(kUserBytes * kPregapFrames);
    // Starting at -150 gives these sectors the addresses 00:00:00 to 00:01:74, so the real track,
    // appended next, begins at 00:02:00 with LBA 0. A 2125-sector ISO makes 2275 frames in all.
    std::vector<uint8_t> pregap = rawTrack(silence, 1, -int64_t(kPregapFrames));
    pregap.insert(pregap.end(), mode1.begin(), mode1.end());
    writeFile(folder / "pregap.bin", pregap);
    writeFile(folder / "audio.bin", audio(kPregapFrames + 300));

    const std::string index1 = "    INDEX 01 00:00:00\n";
    writeText(folder / "mode1.cue", "FILE \"mode1.bin\" BINARY\n" + cueTrack(1, "MODE1/2352") + index1);
    writeText(folder / "mode2.cue", "FILE \"mode2.bin\" BINARY\n" + cueTrack(1, "MODE2/2352") + index1);
    writeText(folder / "pregap.cue", "FILE \"pregap.bin\" BINARY\n" + cueTrack(1, "MODE1/2352") +
                                         "    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n");
    // Index times count from the start of each FILE, so 00:02:00 marks the first 150 of the 450
    // audio frames as the pregap of track 2.
    writeText(folder / "mixed.cue", "FILE \"mode1.bin\" BINARY\n" + cueTrack(1, "MODE1/2352") + index1 +
                                        "FILE \"audio.bin\" BINARY\n" + cueTrack(2, "AUDIO") +
                                        "    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n");
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "tree") {
        makeTree(args[1]);
        return 0;
    }
    if (args.size() == 3 && args[0] == "tracks") {
        makeTracks(args[1], args[2]);
        return 0;
    }
    std::fprintf(stderr, "usage: make_tracks tree <folder> | make_tracks tracks <iso> <folder>\n");
    return 2;
}
