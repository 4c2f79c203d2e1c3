// Whole-program recompilation: every function of an ELF executable to C++ sources and a registration file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eegen/code_generator.h"
#include "eerecompile/elf_image.h"
#include "eerecompile/function_discovery.h"

namespace eerecompile {

// The C++ text one source file may hold before the next function starts a new file. The compiler's memory grows
// with the file, so the cap bounds it; a single function larger than the cap gets a file of its own.
inline constexpr size_t kDefaultMaxFileBytes = size_t{1} << 20;

struct RecompileOptions {
    unsigned sourceFiles = 1;                              // the functions are spread over at least this many .cpp files
    size_t maxFileBytes = kDefaultMaxFileBytes;             // ... and a file that would grow past this is split
    eegen::EmissionMode mode = eegen::EmissionMode::Fast;  // see eegen::EmissionMode
    bool instructionComments = false;  // one comment line with the disassembly per guest instruction
    std::optional<size_t> pieceInstructions;  // a longer function is emitted in pieces; by default the mode's size
    std::vector<ListedFunction> functionList;  // functions to add and name beside those discovery finds
};

struct OutputFile {
    std::string name;  // file name inside the output folder
    std::string text;
};

inline constexpr const char* kDeclarationsHeader = "ee_functions.h";
inline constexpr const char* kRegistrationSource = "ee_registration.cpp";
inline constexpr const char* kCMakeProject = "CMakeLists.txt";
// The name of the index-th function source ("ee_functions_0.cpp", ...).
std::string functionSourceName(unsigned index);

// Receives the output set as it is made: the function sources one by one, then the other files. A source's heading
// names the number of sources, known only once all are made: each source arrives with a heading for the number
// expected at that point, and finishSources gives the final headings.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void addSource(std::string_view heading, std::string_view body) = 0;
    // The final heading of each source added so far, in order.
    virtual void finishSources(const std::vector<std::string>& headings) = 0;
    virtual void addFile(const std::string& name, std::string_view text) = 0;
    // The number of sources of an earlier output set the new one replaces, 0 for none: translating an unchanged
    // program again gives as many, so the sources' first headings are final and each can stay the earlier file.
    virtual unsigned earlierSources() const { return 0; }
};

// Makes the output set into `sink`: the function sources, the declarations header, the registration source and a
// CMake project that builds them (see kCMakeProject's text for its settings), for the functions discoverFunctions
// finds; throws std::runtime_error with a one-sentence message when the program cannot be translated (no code at
// its entry, a function that leaves its section, a generator failure).
void recompileProgram(const ElfImage& image, const RecompileOptions& options, OutputSink& sink);

// The same output set in memory, in the order it is made.
std::vector<OutputFile> recompileProgram(const ElfImage& image, const RecompileOptions& options);

// Throws unless `folder` is new, empty, or an output set written before: an OutputFolder replaces it whole on commit,
// so anything else there would be lost.
void checkReplaceable(const std::filesystem::path& folder);

// Writes an output set into a staging folder beside `folder` as it is made and swaps it into place on commit(), so
// a failure leaves no partial set. A file whose text is unchanged keeps its time stamp, so rebuilding the folder
// recompiles only what changed.
class OutputFolder final : public OutputSink {
public:
    explicit OutputFolder(std::filesystem::path folder);
    ~OutputFolder() override;  // removes the staging folder unless committed
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    void addSource(std::string_view heading, std::string_view body) override;
    void finishSources(const std::vector<std::string>& headings) override;
    void addFile(const std::string& name, std::string_view text) override;
    unsigned earlierSources() const override;
    void commit();

private:
    void replaceHeading(const std::string& name, const std::string& written, const std::string& heading);
    bool reuseEarlier(const std::string& name);
    void keepTimeStamp(const std::string& name);

    std::filesystem::path folder_;
    std::filesystem::path staging_;
    std::vector<std::string> writtenHeadings_;  // of the sources, as first written
    std::vector<bool> unchanged_;               // of the sources as first written: the earlier file is the same
    std::string text_;                          // a file being rewritten, reused from file to file
    std::string piece_;                         // a piece of an earlier file being compared, reused likewise
    bool committed_ = false;
};

// Writes a ready output set through OutputFolder.
void writeOutputSet(const std::filesystem::path& folder, const std::vector<OutputFile>& files);

}  // namespace eerecompile
