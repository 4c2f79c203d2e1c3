// Spreads the emitted functions over the source files, each with the heading its statements need.
#include "source_files.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "mips/facts.h"
#include "program_words.h"

namespace eerecompile {
namespace {

// What the statements of a source need of the runtime's headers beyond the scalar names: the standard library's math,
// and the 128-bit values and vector units that need the intrinsics.
struct SourceNeeds {
    bool standardMath = false;
    bool vectorUnits = false;

    SourceNeeds& operator|=(const SourceNeeds& other) {
        standardMath = standardMath || other.standardMath;
        vectorUnits = vectorUnits || other.vectorUnits;
        return *this;
    }
};

SourceNeeds needsOf(const std::vector<eegen::Instruction>& instructions) {
    SourceNeeds needs;
    for (const eegen::Instruction& instruction : instructions) {
        const orvane::mips::Facts& facts = orvane::mips::factsOf(instruction.raw);
        needs |= {facts.hasNeed(orvane::mips::kStandardMath), facts.hasNeed(orvane::mips::kVectors)};
    }
    return needs;
}

// A source includes the runtime's macros (in the fast mode with the register locals over them) and then the
// declarations. The registration includes the declarations alone: compiling the macro headers is most of a small
// file's cost, and a source spares the runtime the standard headers its statements do not need.
std::string sourceHeading(unsigned index, size_t sources, std::string_view locals, const SourceNeeds& needs) {
    return fmt::format("// Guest functions recompiled to C++, part {} of {}.\n{}{}#include \"ps2_runtime_macros.h\"\n{}"
                       "#include \"{}\"\n\n",
                       index + 1, sources, needs.standardMath ? "" : "#define PS2_RUNTIME_WITHOUT_CMATH 1\n",
                       needs.vectorUnits ? "" : "#define PS2_RUNTIME_WITHOUT_VECTORS 1\n", locals,
                       kDeclarationsHeader);
}

size_t instructionCount(const eegen::Function& function) { return (function.end - function.start) / 4; }

// Fills the function sources from one buffer and hands each to the sink as soon as it is complete, so the memory
// stays that of one source however large the program.
class SourceAssembler {
public:
    SourceAssembler(OutputSink& sink, const RecompileOptions& options, std::string_view locals, size_t functions,
                    size_t instructions)
        : sink_(sink), locals_(locals), earlier_(sink.earlierSources()), maxBytes_(options.maxFileBytes),
          groups_(options.sourceFiles), functions_(functions), instructions_(instructions) {
        // Room for a source and the function that carries it past the cap, taken once: a buffer that regrows
        // touches fresh pages at every step. Only what is written is ever touched, so a large cap costs nothing.
        constexpr size_t kLargestReserve = size_t{64} << 20;
        body_.reserve(std::min(maxBytes_ + maxBytes_ / 2, kLargestReserve));
    }

    fmt::memory_buffer& body() { return body_; }
    unsigned sources() const { return static_cast<unsigned>(sourceNeeds_.size()); }
    size_t instructionsAppended() const { return done_; }

    // After a function of `instructions` was appended to a body that held `before` bytes: a body carried past the
    // size cap goes to the sink without it, unless the function is alone. `needs`: what its statements need.
    void functionAppended(size_t before, size_t instructions, const SourceNeeds& needs) {
        done_ += instructions;
        if (before != 0 && body_.size() > maxBytes_) {
            add(before);
        }
        bodyNeeds_ |= needs;
    }

    void finishGroup() { add(body_.size()); }

    // The final heading of each source added.
    std::vector<std::string> headings() const {
        std::vector<std::string> headings;
        headings.reserve(sources());
        for (unsigned index = 0; index < sources(); ++index) {
            headings.push_back(sourceHeading(index, sources(), locals_, sourceNeeds_[index]));
        }
        return headings;
    }

private:
    void add(size_t length) {
        sink_.addSource(sourceHeading(sources(), expectedSources(), locals_, bodyNeeds_),
                        std::string_view(body_.data(), length));
        sourceNeeds_.push_back(bodyNeeds_);
        bodyNeeds_ = {};
        added_ += length;
        // What follows the added part, the function that did not fit, starts the next body.
        std::memmove(body_.data(), body_.data() + length, body_.size() - length);
        body_.resize(body_.size() - length);
    }

    // The sources the whole program will need: as many as the earlier output set had while that is still possible,
    // else at the rate of text per instruction so far, never more than one per function and group. The heading
    // written with it is final when the guess is right, and costs a rewrite of the heading when it is not.
    size_t expectedSources() const {
        if (earlier_ > sources()) {
            return earlier_;
        }
        const double bytes = static_cast<double>(added_ + body_.size()) * static_cast<double>(instructions_) /
                             static_cast<double>(std::max<size_t>(done_, 1));
        const auto bySize = static_cast<size_t>(bytes / static_cast<double>(maxBytes_)) + groups_;
        return std::max<size_t>(std::min(bySize, functions_ + groups_), sources() + 1);
    }

    OutputSink& sink_;
    std::string_view locals_;
    unsigned earlier_;
    size_t maxBytes_;
    unsigned groups_;
    size_t functions_;
    size_t instructions_;  // of the whole program
    fmt::memory_buffer body_;
    std::vector<SourceNeeds> sourceNeeds_;  // by source added
    SourceNeeds bodyNeeds_;                 // of the functions in the body before the last appended
    size_t done_ = 0;   // instructions appended
    size_t added_ = 0;  // bytes of the sources added
};

}  // namespace

unsigned addFunctionSources(const ElfImage& image, const eegen::CodeGenerator& generator,
                            const std::vector<eegen::Function>& functions, const RecompileOptions& options,
                            std::string_view locals, OutputSink& sink) {
    size_t total = 0;
    for (const eegen::Function& function : functions) {
        total += instructionCount(function);
    }
    SourceAssembler sources(sink, options, locals, functions.size(), total);
    std::vector<eegen::Instruction> instructions;
    const unsigned groups = options.sourceFiles;
    unsigned group = 0;
    for (const eegen::Function& function : functions) {
        const size_t done = sources.instructionsAppended();
        const auto functionGroup =
            static_cast<unsigned>(std::min<size_t>(done * groups / std::max<size_t>(total, 1), groups - 1));
        for (; group < functionGroup; ++group) {
            sources.finishGroup();
        }
        const size_t before = sources.body().size();
        decodeFunction(image, function, options.instructionComments, instructions);
        generator.appendFunction(sources.body(), function, instructions, false);
        sources.body().push_back('\n');
        sources.functionAppended(before, instructionCount(function), needsOf(instructions));
    }
    for (; group < groups; ++group) {
        sources.finishGroup();
    }
    sink.finishSources(sources.headings());
    return sources.sources();
}

}  // namespace eerecompile
