// Spreads the emitted functions over the source files, each with the heading its statements need.
#pragma once

#include <string_view>
#include <vector>

#include "eegen/code_generator.h"
#include "eerecompile/elf_image.h"
#include "eerecompile/program_recompiler.h"

namespace eerecompile {

// Spreads the functions over the source files in address order: first by instruction count over
// options.sourceFiles groups (a group may stay empty), then within a group a new file starts wherever the next
// function would carry the current one past options.maxFileBytes. Gives the sink their final headings; returns the
// number of sources.
unsigned addFunctionSources(const ElfImage& image, const eegen::CodeGenerator& generator,
                            const std::vector<eegen::Function>& functions, const RecompileOptions& options,
                            std::string_view locals, OutputSink& sink);

}  // namespace eerecompile
