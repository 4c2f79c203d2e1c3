// The hostile shapes of the other readers, laid out byte by byte.
#include "hostile_images.h"

#include <lz4.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orvane::hostile {
namespace {

constexpr uint32_t kSector = 2048;
constexpr uint32_t kRootLba = 20;

void putLe(Bytes& bytes, size_t at, uint64_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

void putBe(Bytes& bytes, size_t at, uint64_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i) bytes[at + i] = uint8_t(value >> (8 * (width - 1 - i)));
}

void appendLe(Bytes& bytes, uint64_t value, unsigned width) {
    bytes.resize(bytes.size() + width);
    putLe(bytes, bytes.size() - width, value, width);
}

struct Record {
    std::string identifier;
    uint32_t lba = 0;
    uint32_t size = 0;
    bool directory = false;
};

// 0 length | 2 extent (both-endian) | 10 data length (both-endian) | 25 flags | 28 volume sequence | 32 identifier
// length | 33 identifier, padded to an even length
size_t recordLength(const Record& record) { return (33 + record.identifier.size() + 1) & ~size_t{1}; }

void putRecord(Bytes& image, size_t at, const Record& record) {
    image[at] = uint8_t(recordLength(record));
    putLe(image, at + 2, record.lba, 4);
    putBe(image, at + 6, record.lba, 4);
    putLe(image, at + 10, record.size, 4);
    putBe(image, at + 14, record.size, 4);
    image[at + 25] = record.directory ? 0x02 : 0x00;
    putLe(image, at + 28, 1, 2);
    putBe(image, at + 30, 1, 2);
    image[at + 32] = uint8_t(record.identifier.size());
    std::memcpy(&image[at + 33], record.identifier.data(), record.identifier.size());
}

// Lays `records` out from sector `lba` on, none crossing a sector's end; returns the sectors used (at least one).
uint32_t putDirectory(Bytes& image, uint32_t lba, const std::vector<Record>& records) {
    size_t at = size_t{lba} * kSector;
    uint32_t sectors = 1;
    for (const Record& record : records) {
        const size_t length = recordLength(record);
        if (at % kSector + length > kSector) {
            at = (at / kSector + 1) * kSector;
            ++sectors;
        }
        if (at + length > image.size()) image.resize((at / kSector + 1) * kSector);
        putRecord(image, at, record);
        at += length;
    }
    return sectors;
}

// An image of `sectors` sectors with the volume descriptor naming a root directory of `rootSectors`.
Bytes isoImage(uint32_t sectors, uint32_t rootSectors) {
    Bytes image(size_t{sectors} * kSector, 0);
    uint8_t* descriptor = &image[16 * kSector];
    descriptor[0] = 1;
    std::memcpy(descriptor + 1, "CD001", 5);
    descriptor[6] = 1;
    putLe(image, 16 * kSector + 80, sectors, 4);
    putBe(image, 16 * kSector + 84, sectors, 4);
    putRecord(image, 16 * kSector + 156, {std::string(1, '\0'), kRootLba, rootSectors * kSector, true});
    image[17 * kSector] = 255;  // the set terminator
    std::memcpy(&image[17 * kSector + 1], "CD001", 5);
    return image;
}

// `sectors` sectors' worth of records of empty files, named uniquely with `prefix`.
std::vector<Record> fileRecords(uint32_t sectors, const std::string& prefix, uint32_t lba = 0, uint32_t size = 0) {
    const Record sample{prefix + "00000000;1", lba, size};
    const size_t perSector = kSector / recordLength(sample);
    std::vector<Record> records;
    char name[16];
    for (size_t i = 0; i < perSector * sectors; ++i) {
        std::snprintf(name, sizeof name, "%08zX;1", i);
        records.push_back({prefix + name, lba, size});
    }
    return records;
}

uint32_t sectorsOf(const std::vector<Record>& records) {
    Bytes scratch(kSector, 0);
    return putDirectory(scratch, 0, records);
}

}  // namespace

Bytes isoOverlappingDirectories(uint32_t count) {
    std::vector<Record> root;
    for (uint32_t i = 0; i < count; ++i) root.push_back({"D" + std::to_string(i), 0, count * kSector, true});
    const uint32_t rootSectors = sectorsOf(root);
    const uint32_t first = kRootLba + rootSectors;
    for (uint32_t i = 0; i < count; ++i) root[i].lba = first + i;
    Bytes image = isoImage(first + 2 * count, rootSectors);
    putDirectory(image, kRootLba, root);
    // Every sector of the region is a sector of file records; each directory lists `count` of them.
    for (uint32_t sector = 0; sector < 2 * count; ++sector) {
        putDirectory(image, first + sector, fileRecords(1, "S" + std::to_string(sector) + "_"));
    }
    return image;
}

Bytes isoManyRecords(uint32_t count) {
    constexpr uint32_t kSectorsPerDirectory = 64;
    const uint32_t directories = (count + kSectorsPerDirectory - 1) / kSectorsPerDirectory;
    std::vector<Record> root;
    for (uint32_t i = 0; i < directories; ++i) root.push_back({"D" + std::to_string(i), 0, 0, true});
    const uint32_t rootSectors = sectorsOf(root);
    uint32_t next = kRootLba + rootSectors;
    Bytes image = isoImage(next, rootSectors);
    const std::vector<Record> files = fileRecords(kSectorsPerDirectory, "F");
    for (Record& directory : root) {
        const uint32_t sectors = putDirectory(image, next, files);
        directory.lba = next;
        directory.size = sectors * kSector;
        next += sectors;
    }
    putDirectory(image, kRootLba, root);
    return image;
}

Bytes isoDeepTree(uint32_t count) {
    constexpr int kLevels = 16;
    const std::string longName(200, 'N');
    Bytes image = isoImage(kRootLba + kLevels, 1);
    for (int level = 0; level < kLevels; ++level) {
        putDirectory(image, kRootLba + level, {{longName, kRootLba + level + 1, kSector, true}});
    }
    const std::vector<Record> files = fileRecords(count, "F");
    const uint32_t sectors = putDirectory(image, kRootLba + kLevels, files);
    putDirectory(image, kRootLba + kLevels - 1, {{longName, kRootLba + kLevels, sectors * kSector, true}});
    return image;
}

Bytes isoSharedExtents(uint32_t count) {
    const uint32_t rootSectors = sectorsOf(fileRecords(count, "F"));
    const uint32_t sectors = kRootLba + rootSectors;
    Bytes image = isoImage(sectors, rootSectors);
    putDirectory(image, kRootLba, fileRecords(count, "F", 0, sectors * kSector));
    return image;
}

std::string cueManyTracks(uint32_t count) {
    std::string sheet = "FILE \"track.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
    sheet += "FILE \"" + std::string(60000, 'n') + ".bin\" BINARY\n";
    for (uint32_t track = 0; track < count; ++track) sheet += "  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n";
    return sheet;
}

Bytes zsoManyBlocks(uint32_t count) {
    // 0 "ZISO" | 4 u32 header bytes | 8 u64 image bytes | 16 u32 block bytes | 20 u8 version | 21 u8 alignment
    Bytes file(24, 0);
    std::memcpy(file.data(), "ZISO", 4);
    putLe(file, 4, 24, 4);
    putLe(file, 8, uint64_t{count} * kSector, 8);
    putLe(file, 16, kSector, 4);
    file[20] = 1;
    const std::vector<char> zeros(kSector, 0);
    std::vector<char> block(size_t(LZ4_compressBound(kSector)));
    const int stored = LZ4_compress_default(zeros.data(), block.data(), kSector, int(block.size()));
    const size_t indexAt = file.size();
    file.resize(indexAt + (size_t{count} + 1) * 4);
    for (uint32_t i = 0; i <= count; ++i) {
        putLe(file, indexAt + size_t{i} * 4, file.size() + size_t{i} * size_t(stored), 4);
    }
    for (uint32_t i = 0; i < count; ++i) file.insert(file.end(), block.begin(), block.begin() + stored);
    return file;
}

namespace {

constexpr uint32_t kCodeAddress = 0x00100000;

struct Symbol {
    std::string name;
    uint32_t address;
    uint32_t size;
};

// ELF header | one loadable segment holding code and read-only data | sections: null, .text, .rodata, .symtab,
// .strtab, .shstrtab | their headers
// With `sharedName`, every symbol names the same string table entry: that many bytes without a terminator.
Bytes executable(const std::vector<uint32_t>& code, const std::vector<uint32_t>& data,
                 const std::vector<Symbol>& symbols, uint32_t sharedName = 0) {
    constexpr uint32_t kHeader = 52;
    constexpr uint32_t kProgramHeader = 32;
    constexpr uint32_t kSectionHeader = 40;
    Bytes file(kHeader + kProgramHeader, 0);
    const uint32_t codeAt = uint32_t(file.size());
    for (uint32_t word : code) appendLe(file, word, 4);
    const uint32_t dataAt = uint32_t(file.size());
    for (uint32_t word : data) appendLe(file, word, 4);
    const uint32_t loadEnd = uint32_t(file.size());

    std::string strings(1, '\0');
    const uint32_t symbolsAt = uint32_t(file.size());
    file.resize(file.size() + 16);  // the null symbol
    if (sharedName != 0) strings += std::string(sharedName, 'n');
    for (const Symbol& symbol : symbols) {
        appendLe(file, sharedName != 0 ? 1 : strings.size(), 4);
        appendLe(file, symbol.address, 4);
        appendLe(file, symbol.size, 4);
        appendLe(file, 0x12, 1);  // global function
        appendLe(file, 0, 1);
        appendLe(file, 1, 2);     // in .text
        if (sharedName == 0) strings += symbol.name + '\0';
    }
    const uint32_t stringsAt = uint32_t(file.size());
    file.insert(file.end(), strings.begin(), strings.end());
    const std::string names = std::string("\0.text\0.rodata\0.symtab\0.strtab\0.shstrtab\0", 42);
    const uint32_t namesAt = uint32_t(file.size());
    file.insert(file.end(), names.begin(), names.end());
    while (file.size() % 4 != 0) file.push_back(0);
    const uint32_t sectionsAt = uint32_t(file.size());

    const uint32_t dataAddress = kCodeAddress + (dataAt - codeAt);
    // name | type | flags | address | offset | size | link | info | alignment | entry size
    const uint32_t sections[6][10] = {
        {},
        {1, 1, 6, kCodeAddress, codeAt, dataAt - codeAt, 0, 0, 4, 0},
        {7, 1, 2, dataAddress, dataAt, loadEnd - dataAt, 0, 0, 4, 0},
        {15, 2, 0, 0, symbolsAt, stringsAt - symbolsAt, 4, 1, 4, 16},
        {23, 3, 0, 0, stringsAt, namesAt - stringsAt, 0, 0, 1, 0},
        {31, 3, 0, 0, namesAt, uint32_t(names.size()), 0, 0, 1, 0},
    };
    for (const auto& section : sections) {
        for (uint32_t field : section) appendLe(file, field, 4);
    }
    static_cast<void>(kSectionHeader);

    const uint8_t identity[16] = {0x7F, 'E', 'L', 'F', 1, 1, 1};
    std::memcpy(file.data(), identity, sizeof identity);
    putLe(file, 16, 2, 2);   // executable
    putLe(file, 18, 8, 2);   // MIPS
    putLe(file, 20, 1, 4);
    putLe(file, 24, kCodeAddress, 4);
    putLe(file, 28, kHeader, 4);
    putLe(file, 32, sectionsAt, 4);
    putLe(file, 36, 0x00920000, 4);  // R5900 code
    putLe(file, 40, kHeader, 2);
    putLe(file, 42, kProgramHeader, 2);
    putLe(file, 44, 1, 2);
    putLe(file, 46, kSectionHeader, 2);
    putLe(file, 48, 6, 2);
    putLe(file, 50, 5, 2);
    // type | offset | address | physical address | file size | memory size | flags (read, execute) | alignment
    const uint32_t segment[8] = {1, codeAt, kCodeAddress, kCodeAddress, loadEnd - codeAt, loadEnd - codeAt, 5, 4};
    for (size_t i = 0; i < 8; ++i) putLe(file, kHeader + 4 * i, segment[i], 4);
    return file;
}

constexpr uint32_t kReturn = 0x03E00008;  // jr $ra
constexpr uint32_t kNop = 0;

Bytes twoInstructionFunctions(uint32_t count, bool overlapping, uint32_t sharedName = 0) {
    std::vector<uint32_t> code;
    std::vector<Symbol> symbols;
    const uint32_t end = kCodeAddress + count * 8;
    for (uint32_t i = 0; i < count; ++i) {
        code.insert(code.end(), {kReturn, kNop});
        const uint32_t address = kCodeAddress + i * 8;
        symbols.push_back({"function_" + std::to_string(i), address, overlapping ? end - address : 8});
    }
    return executable(code, {}, symbols, sharedName);
}

}  // namespace

Bytes elfManyFunctions(uint32_t count) { return twoInstructionFunctions(count, false); }

Bytes elfOverlappingFunctions(uint32_t count) { return twoInstructionFunctions(count, true); }

Bytes elfSharedLongName(uint32_t count) { return twoInstructionFunctions(count, false, 16 * count); }

Bytes elfJumpTable(uint32_t count) {
    // sltiu $t0, $a0, count | beqz $t0, default | sll $t0, $a0, 2 | lui $t1, %hi(table) |
    // addu $t1, $t1, $t0 | lw $t1, %lo(table)($t1) | jr $t1 | nop | the cases | default
    constexpr uint32_t kHead = 8;
    const uint32_t tableAddress = kCodeAddress + (kHead + 2 * count + 2) * 4;
    const uint32_t high = (tableAddress + 0x8000) >> 16;
    const uint32_t low = tableAddress & 0xFFFF;
    std::vector<uint32_t> code = {0x2C880000 | (count & 0x7FFF), 0x11000000 | (kHead + 2 * count - 2),
                                  0x00044080, 0x3C090000 | high, 0x01284821, 0x8D290000 | low, 0x01200008, kNop};
    std::vector<uint32_t> table;
    for (uint32_t i = 0; i < count; ++i) {
        table.push_back(kCodeAddress + uint32_t(code.size()) * 4);
        code.insert(code.end(), {kReturn, 0x24020000 | (i & 0x7FFF)});  // addiu $v0, $zero, i in the slot
    }
    code.insert(code.end(), {kReturn, 0x2402FFFF});
    const uint32_t size = uint32_t(code.size()) * 4;
    return executable(code, table, {{"dispatch", kCodeAddress, size}});
}

}  // namespace orvane::hostile
