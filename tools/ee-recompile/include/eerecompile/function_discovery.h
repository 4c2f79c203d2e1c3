// Finds the functions of a program whose symbol table is missing or holds only some of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "eegen/code_generator.h"
#include "eerecompile/elf_image.h"

namespace eerecompile {

// What showed a function's start, strongest first.
enum class FunctionEvidence : uint8_t {
    Symbol,         // a function symbol of the ELF file
    List,           // the function list given with --functions
    Entry,          // the ELF header's entry point
    Call,           // the target of a JAL or of a linking branch (BAL, BGEZAL, BLTZAL)
    AfterFunction,  // the first code after a sized function, or at the start of a code section, that no start claims
    TailJump,       // the target of a J from another function, where code shaped like a function start begins
    CodeAddress,    // an address of code built in registers (LUI with ADDIU or ORI)
    DataPointer,    // a word of data that points at code (function pointer tables, virtual tables)
    AfterReturn,    // code after a return or a jump, and any padding, that no branch of the code before it reaches
};

// The word --list-functions prints for the evidence ("symbol", "call", ...).
std::string_view evidenceName(FunctionEvidence evidence);

// One line of a function list: a start, and optionally the function's size in bytes and its name.
struct ListedFunction {
    uint32_t address = 0;
    uint32_t size = 0;  // 0: the function runs to the next start
    std::string name;   // empty: the symbol's name, or one made from the address
};

// Parses a function list: one "ADDRESS [SIZE] [NAME]" a line, ADDRESS in hexadecimal (with or without 0x), SIZE in
// decimal or in hexadecimal with 0x, NAME of letters, digits, '_', '.' and '$' (not starting with a digit); '#'
// starts a comment, blank lines are skipped. Throws std::runtime_error naming `origin` and the line on a malformed
// line.
std::vector<ListedFunction> parseFunctionList(std::string_view text, std::string_view origin);
// The same for a file.
std::vector<ListedFunction> readFunctionList(const std::filesystem::path& path);

struct FoundFunction {
    uint32_t start = 0;
    uint32_t size = 0;
    std::string name;  // the symbol's or the list's name, else "function_" and the start in hexadecimal
    FunctionEvidence evidence = FunctionEvidence::Symbol;
    // Every word must be an entry: the function is a part that discovery cut off code whose jump through a
    // register stays unresolved, which may land anywhere in the code it belonged to.
    bool entryAtEveryWord = false;
};

// The generator's view of the program's allocated sections; borrows the image's bytes.
std::vector<eegen::Section> generatorSections(const ElfImage& image);

// The program's functions by ascending start. The function symbols in code and the listed functions are taken as
// they are (a sized one owns its words); the rest of the code is split at the starts that calls, jumps, addresses
// in code and data, and the shapes compilers give function boundaries show. Every word of code from the first
// start on belongs to a function, so a start the discovery missed makes a jump there stop the program with a fault
// at an address without an entry, and a start it guessed wrongly costs a way out to the runtime, never a wrong
// result. Throws std::runtime_error when a listed function or a symbol lies outside the code, or the program has no
// code at its entry.
std::vector<FoundFunction> discoverFunctions(const ElfImage& image, const std::vector<ListedFunction>& listed);

// The functions as a function list, with what showed each as a comment: "0x400120 0x34 main # symbol". A name with
// other characters than a list's shows them as '_'.
std::string functionListText(const std::vector<FoundFunction>& functions);

}  // namespace eerecompile
