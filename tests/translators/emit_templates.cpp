// Writes the translation of every golden word and of every named execution case as C++ functions, so that the
// test runtime headers compile them and the tests can run them. A second source holds again every golden word that
// the generator says needs neither the standard library's math nor the vector units, compiled without them: a
// statement naming them there breaks the build. A third holds every golden word in the fast mode's spelling, over
// the locals of ps2_gpr_locals.h: a register accessor that the locals do not define breaks the build.
//
// Usage: translators_emit <out.cpp> <out.h> <scalar out.cpp> <fast out.cpp> <execution cases> <golden file>...
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "eegen/code_generator.h"
#include "mips/facts.h"
#include "word_lines.h"

namespace {

constexpr const char* kSignature = "(uint8_t* rdram, R5900Context* ctx, PS2Runtime* runtime)";

void writeFunction(std::ostream& out, const std::string& name, const std::string& comment,
                   const std::string& body) {
    out << "// " << comment << "\nvoid " << name << kSignature << " {\n    (void)rdram; (void)ctx; (void)runtime;\n    "
        << body << "\n}\n\n";
}

// Every local a statement may name, declared from the context.
std::string allLocals() {
    std::string locals;
    for (int n = 1; n < 32; ++n) {
        locals += " PS2_GPR_LOCAL(" + std::to_string(n) + ")";
    }
    return locals;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::cerr << "usage: translators_emit <out.cpp> <out.h> <scalar out.cpp> <fast out.cpp> <execution cases> "
                     "<golden file>...\n";
        return 2;
    }
    const std::vector<eegen::Symbol> symbols;
    const std::vector<eegen::Section> sections;
    const eegen::CodeGenerator generator(symbols, sections);
    eegen::CodeGenerator fastGenerator(symbols, sections);
    fastGenerator.setEmissionMode(eegen::EmissionMode::Fast);
    const std::string locals = allLocals();

    std::ofstream source(argv[1]);
    std::ofstream header(argv[2]);
    std::ofstream scalar(argv[3]);
    std::ofstream fast(argv[4]);
    fast << "// Generated from the golden words in the fast mode.\n#include \"ps2_runtime_macros.h\"\n"
            "#include \"ps2_runtime.h\"\n#include \"ps2_gpr_locals.h\"\n\n";
    scalar << "// Generated from the golden words that need neither <cmath> nor the intrinsics.\n"
              "#define PS2_RUNTIME_WITHOUT_CMATH 1\n#define PS2_RUNTIME_WITHOUT_VECTORS 1\n"
              "#include \"ps2_runtime_macros.h\"\n#include \"ps2_runtime.h\"\n\n";
    header << "// Generated: declarations of the emitted execution cases and the table of all emitted templates.\n"
              "#pragma once\n\n#include <cstddef>\n\n#include \"ps2_runtime.h\"\n\n"
              "struct EmittedTemplate {\n    const char* word;\n    RecompiledFunction run;\n};\n"
              "extern const EmittedTemplate kEmittedTemplates[];\nextern const std::size_t kEmittedTemplateCount;\n\n";
    source << "// Generated from the golden words and execution cases.\n#include \"ps2_runtime_macros.h\"\n"
              "#include \"ps2_runtime.h\"\n#include \"emitted_templates.h\"\n\n";

    for (const translators_test::WordLine& line : translators_test::readWordLines(argv[5])) {
        const std::string name = "exec_" + line.label;
        writeFunction(source, name, line.word, generator.translateInstruction(line.instruction()));
        header << "void " << name << kSignature << ";\n";
    }

    std::vector<std::string> table;
    for (int file = 6; file < argc; ++file) {
        for (const translators_test::WordLine& line : translators_test::readWordLines(argv[file])) {
            const std::string name = "emitted_" + std::to_string(table.size());
            const eegen::Instruction instruction = line.instruction();
            const std::string statement = generator.translateInstruction(instruction);
            writeFunction(source, name, line.word, statement);
            table.push_back("    {\"" + line.word + "\", &" + name + "},\n");
            const orvane::mips::Facts& facts = orvane::mips::factsOf(instruction.raw);
            if (!facts.hasNeed(orvane::mips::kStandardMath) && !facts.hasNeed(orvane::mips::kVectors)) {
                writeFunction(scalar, "scalar_" + name, line.word, statement);
            }
            writeFunction(fast, "fast_" + name, line.word,
                          locals + "\n    " + fastGenerator.translateInstruction(instruction));
        }
    }
    source << "const EmittedTemplate kEmittedTemplates[] = {\n";
    for (const std::string& entry : table) {
        source << entry;
    }
    source << "};\nconst std::size_t kEmittedTemplateCount = " << table.size() << ";\n";
    return source && header && scalar && fast ? 0 : 1;
}
