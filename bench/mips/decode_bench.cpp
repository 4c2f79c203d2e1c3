// Decode speed on the reference corpus words: the decoder record with and without its text, and the bare table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "eegen/r5900_decoder.h"
#include "mips/r5900.h"

namespace {

using Word = std::pair<uint32_t, uint32_t>;  // address, word

const std::vector<Word>& corpusWords() {
    static const std::vector<Word> words = [] {
        std::vector<Word> result;
        std::ifstream corpus(ORVANE_TEST_DATA_DIR "/r5900-corpus.tsv");
        std::string line;
        std::getline(corpus, line);  // header
        while (std::getline(corpus, line)) {
            if (line.size() < 17) continue;
            result.emplace_back(static_cast<uint32_t>(std::stoul(line.substr(0, 8), nullptr, 16)),
                                static_cast<uint32_t>(std::stoul(line.substr(9, 8), nullptr, 16)));
        }
        return result;
    }();
    return words;
}

// The corpus words that decode to a valid instruction: a mix closer to real code, and free of the
// decoder's error-stream diagnostics, which cost a write each.
const std::vector<Word>& validWords() {
    static const std::vector<Word> words = [] {
        std::vector<Word> result;
        for (const Word& word : corpusWords())
            if (orvane::mips::Instr(word.second, word.first).isValid()) result.push_back(word);
        return result;
    }();
    return words;
}

void runDecoder(benchmark::State& state, const std::vector<Word>& words, bool withText) {
    if (words.empty()) {
        state.SkipWithError("no corpus words (is the unpacked test data there?)");
        return;
    }
    eegen::R5900Decoder const decoder;
    for (auto _ : state) {
        for (const auto& [address, word] : words) {
            eegen::Instruction instruction = decoder.decodeInstruction(address, word, withText);
            benchmark::DoNotOptimize(instruction);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(words.size()));
}

void DecodeWithoutText(benchmark::State& state) { runDecoder(state, corpusWords(), false); }
void DecodeWithText(benchmark::State& state) { runDecoder(state, corpusWords(), true); }
void DecodeValidWithoutText(benchmark::State& state) { runDecoder(state, validWords(), false); }
void DecodeValidWithText(benchmark::State& state) { runDecoder(state, validWords(), true); }

// The table alone: the unique id and its flags.
void TableDecode(benchmark::State& state) {
    const std::vector<Word>& words = corpusWords();
    for (auto _ : state) {
        for (const auto& [address, word] : words) {
            orvane::mips::Instr const instr(word, address);
            benchmark::DoNotOptimize(instr.flags());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(words.size()));
}

}  // namespace

BENCHMARK(DecodeWithoutText)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeWithText)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeValidWithoutText)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeValidWithText)->Unit(benchmark::kMillisecond);
BENCHMARK(TableDecode)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
