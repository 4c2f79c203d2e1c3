// End-to-end speed of the recompiler on a synthetic program: decode with text, analyse and emit every function.
//
// Usage: recompiler_bench [instruction-count]   (default 1000000)
// Prints instructions per second, the emitted text size and the peak resident memory after a tenth of the
// program and at the end: the two peaks stay close because only one function is held at a time.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "eegen/code_generator.h"
#include "eegen/r5900_decoder.h"

namespace {

constexpr uint32_t kCodeBase = 0x00100000;
constexpr uint32_t kDataBase = 0x01000000;
constexpr uint32_t kSp = 29, kRa = 31, kAt = 1;

constexpr uint32_t rType(uint32_t function, uint32_t rs, uint32_t rt, uint32_t rd, uint32_t sa = 0) {
    return (rs << 21) | (rt << 16) | (rd << 11) | (sa << 6) | function;
}
constexpr uint32_t iType(uint32_t opcode, uint32_t rs, uint32_t rt, uint32_t immediate) {
    return (opcode << 26) | (rs << 21) | (rt << 16) | (immediate & 0xFFFFu);
}

struct FunctionLayout {
    uint32_t start;
    uint32_t wordCount;
};

// Writes a program of compiler-like functions: a frame, blocks of loads, stores and arithmetic ending in a branch
// every few instructions, calls to other functions, and now and then a switch through a table in the data area.
class ProgramBuilder {
public:
    explicit ProgramBuilder(uint32_t seed) : random_(seed) {}

    void build(uint32_t instructionCount) {
        while (words_.size() < instructionCount) {
            const uint32_t size = 64 + static_cast<uint32_t>(random_() % 960);
            layouts_.push_back({address(), size});
            buildFunction(size);
        }
    }

    const std::vector<uint32_t>& words() const { return words_; }
    const std::vector<uint8_t>& data() const { return data_; }
    const std::vector<FunctionLayout>& layouts() const { return layouts_; }

private:
    uint32_t address() const { return kCodeBase + static_cast<uint32_t>(words_.size()) * 4; }
    uint32_t pick(uint32_t n) { return static_cast<uint32_t>(random_() % n); }
    uint32_t reg() { return 2 + pick(24); }  // v0 .. t9, never zero, sp or ra

    uint32_t arithmetic() {
        switch (pick(8)) {
        case 0: return rType(33, reg(), reg(), reg());         // addu
        case 1: return rType(35, reg(), reg(), reg());         // subu
        case 2: return rType(36, reg(), reg(), reg());         // and
        case 3: return rType(37, reg(), reg(), reg());         // or
        case 4: return rType(42, reg(), reg(), reg());         // slt
        case 5: return rType(0, 0, reg(), reg(), pick(32));    // sll
        case 6: return iType(15, 0, reg(), pick(0x10000));     // lui
        default: return iType(9, reg(), reg(), pick(0x10000)); // addiu
        }
    }
    uint32_t memory() {
        static constexpr uint32_t kOpcodes[] = {35, 35, 43, 43, 36, 40, 37, 41, 55, 63};  // lw sw lbu sb lhu sh ld sd
        const uint32_t opcode = kOpcodes[pick(std::size(kOpcodes))];
        return iType(opcode, pick(2) == 0 ? kSp : reg(), reg(), pick(64) * 8);
    }
    uint32_t straightLine() { return pick(5) < 2 ? memory() : arithmetic(); }

    void buildFunction(uint32_t size) {
        const uint32_t start = address();
        const uint32_t end = start + size * 4;
        words_.push_back(iType(9, kSp, kSp, static_cast<uint32_t>(-64)));
        words_.push_back(iType(43, kSp, kRa, 60));
        while (address() + 16 * 4 < end) {
            const uint32_t block = 2 + pick(5);
            for (uint32_t k = 0; k < block; ++k) {
                words_.push_back(straightLine());
            }
            const uint32_t choice = pick(20);
            if (choice < 13) {
                addBranch(start, end);
            } else if (choice < 18) {
                addCall();
            } else if (choice < 19 && address() + 12 * 4 < end) {
                addSwitch(start, end);
            }
        }
        while (address() + 3 * 4 < end) {
            words_.push_back(straightLine());
        }
        words_.push_back(iType(35, kSp, kRa, 60));
        words_.push_back(rType(8, kRa, 0, 0));                             // jr ra
        words_.push_back(iType(9, kSp, kSp, 64));                          // addiu sp, sp, 64 (delay slot)
    }

    // A conditional branch (sometimes likely) to a word of this function, forward or backward, with a delay slot.
    void addBranch(uint32_t start, uint32_t end) {
        static constexpr uint32_t kOpcodes[] = {4, 5, 6, 7, 4, 5, 20, 21};
        const uint32_t from = address();
        const uint32_t target = start + 4 * pick((end - start) / 4 - 4);
        const int32_t offset = (static_cast<int32_t>(target) - static_cast<int32_t>(from + 4)) / 4;
        words_.push_back(iType(kOpcodes[pick(std::size(kOpcodes))], reg(), reg(), static_cast<uint32_t>(offset)));
        words_.push_back(straightLine());
    }

    void addCall() {
        const uint32_t target = layouts_.size() > 1 ? layouts_[pick(static_cast<uint32_t>(layouts_.size()))].start
                                                    : kCodeBase;
        words_.push_back((3u << 26) | ((target >> 2) & 0x3FFFFFF));  // jal
        words_.push_back(straightLine());
    }

    // sltiu at, x, n; beq at, zero, out; sll; lui; addiu; addu; lw; nop; jr; nop, with an n-entry table.
    void addSwitch(uint32_t start, uint32_t end) {
        const uint32_t count = 3 + pick(12);
        const uint32_t table = kDataBase + static_cast<uint32_t>(data_.size());
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t target = start + 4 * pick((end - start) / 4 - 4);
            for (int shift = 0; shift < 32; shift += 8) {
                data_.push_back(static_cast<uint8_t>(target >> shift));
            }
        }
        const uint32_t index = 8 + pick(8);  // t0 .. t7
        const uint32_t scaled = 2;           // v0
        const uint32_t base = 3;             // v1
        words_.push_back(iType(11, index, kAt, count));
        words_.push_back(iType(4, kAt, 0, 8));
        words_.push_back(rType(0, 0, index, scaled, 2));
        words_.push_back(iType(15, 0, base, (table + 0x8000) >> 16));
        words_.push_back(iType(9, base, base, table & 0xFFFF));
        words_.push_back(rType(33, scaled, base, scaled));
        words_.push_back(iType(35, scaled, scaled, 0));
        words_.push_back(0);
        words_.push_back(rType(8, scaled, 0, 0));
        words_.push_back(0);
    }

    std::mt19937 random_;
    std::vector<uint32_t> words_;
    std::vector<uint8_t> data_;
    std::vector<FunctionLayout> layouts_;
};

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    const uint32_t instructionCount = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1000000;
    ProgramBuilder builder(20261215);
    builder.build(instructionCount);
    const std::vector<uint32_t>& words = builder.words();

    std::vector<eegen::Symbol> symbols;
    for (const FunctionLayout& layout : builder.layouts()) {
        symbols.push_back({"fn_" + std::to_string(layout.start), layout.start, layout.wordCount * 4, true, false, false});
    }
    const std::vector<eegen::Section> sections = {
        {".text", kCodeBase, static_cast<uint32_t>(words.size() * 4), 0, true, {}, nullptr},
        {".rodata", kDataBase, static_cast<uint32_t>(builder.data().size()), 0, false, {}, builder.data().data()}};
    const eegen::R5900Decoder decoder;
    const eegen::CodeGenerator generator(symbols, sections);

    const long baselineKilobytes = peakResidentKilobytes();
    long earlyPeakKilobytes = 0;
    std::size_t emittedBytes = 0;
    std::size_t largestFunctionBytes = 0;
    std::size_t done = 0;
    const auto begin = std::chrono::steady_clock::now();
    const std::clock_t cpuBegin = std::clock();
    for (const FunctionLayout& layout : builder.layouts()) {
        eegen::Function function;
        function.name = symbols[static_cast<std::size_t>(&layout - builder.layouts().data())].name;
        function.start = layout.start;
        function.end = layout.start + layout.wordCount * 4;
        function.instructions.reserve(layout.wordCount);
        for (uint32_t address = function.start; address < function.end; address += 4) {
            function.instructions.push_back(
                decoder.decodeInstruction(address, words[(address - kCodeBase) / 4], true));
        }
        const std::string text = generator.generateFunction(function, function.instructions, true);
        emittedBytes += text.size();
        largestFunctionBytes = std::max(largestFunctionBytes, text.size());
        done += layout.wordCount;
        if (earlyPeakKilobytes == 0 && done * 10 >= words.size()) {
            earlyPeakKilobytes = peakResidentKilobytes();
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double cpuSeconds = static_cast<double>(std::clock() - cpuBegin) / CLOCKS_PER_SEC;

    std::printf("instructions:            %zu in %zu functions\n", words.size(), builder.layouts().size());
    // On a shared machine the processor time is the steadier figure; both are printed.
    std::printf("time:                    %.3f s wall, %.3f s processor\n", seconds, cpuSeconds);
    std::printf("instructions per second: %.0f (wall), %.0f (processor)\n", static_cast<double>(words.size()) / seconds,
                static_cast<double>(words.size()) / cpuSeconds);
    std::printf("emitted text:            %.1f MB (largest function %.1f KB)\n",
                static_cast<double>(emittedBytes) / 1048576.0, static_cast<double>(largestFunctionBytes) / 1024.0);
    std::printf("peak memory:             %.1f MB before emitting (program and tables)\n",
                static_cast<double>(baselineKilobytes) / 1024.0);
    std::printf("                         %.1f MB after a tenth of the program, %.1f MB at the end\n",
                static_cast<double>(earlyPeakKilobytes) / 1024.0,
                static_cast<double>(peakResidentKilobytes()) / 1024.0);
    return 0;
}
