// The jump-table switch and the registration file that maps guest addresses to emitted functions and stubs.
#include <stdexcept>
#include <unordered_set>

#include <fmt/format.h>

#include "eegen/code_generator.h"
#include "eegen/ee_recompiler.h"

namespace eegen {

// Each case calls its function and returns, so control never falls through to the next one. The
// entries need distinct index values, because a repeated case label does not compile.
std::string CodeGenerator::generateJumpTableSwitch(const Instruction& instruction, uint32_t /*address*/,
                                                   const std::vector<JumpTableEntry>& entries) const {
    fmt::memory_buffer out;
    const auto to = fmt::appender(out);
    fmt::format_to(to, "switch (GPR_U32(ctx, {})) {{\n", instruction.rs);
    for (const JumpTableEntry& entry : entries) {
        fmt::format_to(to, "    case {}: {{\n", entry.index);
        const std::string name = getFunctionName(entry.target);
        if (name.empty()) {
            // A target without a name is called as "func_" and its hexadecimal address: 0x1000
            // gives func_1000.
            fmt::format_to(to, "        func_{:x}(rdram, ctx,  runtime);\n", entry.target);
        } else {
            fmt::format_to(to, "        {}(rdram, ctx, runtime);\n", name);
        }
        out.append(std::string_view("        return;\n    }\n"));
    }
    out.append(std::string_view("    default:\n        // Unknown jump table target\n        return;\n}\n"));
    return fmt::to_string(out);
}

// Emits registerAllFunctions section by section. The first registration of an address wins, so the
// order of the sections is a priority: entry function, recompiled functions, resume points, then
// the three kinds of stub.
std::string CodeGenerator::generateFunctionRegistration(
    const std::vector<Function>& functions, const std::unordered_map<uint32_t, std::string>& /*stubNames*/) const {
    fmt::memory_buffer out;
    const auto to = fmt::appender(out);
    std::unordered_set<uint32_t> registered;
    // insert reports whether the address is new; a repeated one emits nothing. Without this, a
    // later line could name another function for the same address.
    const auto registerAt = [&](uint32_t address, const std::string& name) {
        if (registered.insert(address).second) {
            fmt::format_to(to, "    runtime.registerFunction(0x{:x}, {});\n", address, name);
        }
    };

    out.append(std::string_view(
        "#include \"ps2_runtime.h\"\n"
        "#include \"ps2_recompiled_functions.h\"\n"
        "#include \"ps2_stubs.h\"\n"
        "#include \"ps2_recompiled_stubs.h\"//this will give duplicated erros because runtime maybe has it define "
        "already, just delete the TODOS ones\n"
        "#include \"ps2_syscalls.h\"\n\n"
        "void registerAllFunctions(PS2Runtime& runtime) {\n"));

    std::vector<const Function*> libraryStubs;
    std::vector<const Function*> syscalls;
    std::vector<const Function*> stubs;
    std::vector<const Function*> recompiled;
    // The flags are tested in order, so a library stub that is also marked as a stub goes to the
    // library list only. The lists hold pointers into functions, which must not change while they
    // are in use.
    for (const Function& function : functions) {
        if (function.isLibraryStub) {
            libraryStubs.push_back(&function);
        } else if (function.isStub) {
            const bool isSyscall = EeRecompiler::resolveStubTarget(function.name) == StubTargetKind::Syscall;
            (isSyscall ? syscalls : stubs).push_back(&function);
        } else if (function.isRecompiled) {
            recompiled.push_back(&function);
        }
    }
    const auto registerList = [&](const std::vector<const Function*>& list) {
        for (const Function* function : list) {
            registerAt(function->start, getFunctionName(function->start));
        }
    };

    // Comes first so that the bootstrap name prevails when the entry address is also the start of
    // a recompiled function.
    if (bootstrapInfo.valid) {
        out.append(std::string_view("    // Register ELF entry function\n"));
        std::string entryName = bootstrapInfo.entryName;
        if (entryName.empty()) {
            entryName = getFunctionName(bootstrapInfo.entry);
        }
        if (entryName.empty()) {
            // An empty name would emit a registration line with a missing argument, so generation
            // stops instead.
            throw std::runtime_error("No entry function name available for registration.");
        }
        registerAt(bootstrapInfo.entry, entryName);
        out.append(std::string_view("\n"));
    }

    out.append(std::string_view("    // Register recompiled functions\n"));
    registerList(recompiled);

    out.append(std::string_view("\n    // Register resumable entry points\n"));
    // Every resume address is mapped to the function that contains it: resume point 0x1010 of a
    // function at 0x1000 registers that function again under 0x1010. An address that already
    // starts a recompiled function keeps its own registration.
    for (const auto& [start, addresses] : resumeEntryTargets) {
        const std::string name = getFunctionName(start);
        if (name.empty()) {
            continue;
        }
        for (uint32_t address : addresses) {
            registerAt(address, name);
        }
    }

    out.append(std::string_view("\n    // Register stub functions\n"));
    registerList(stubs);
    out.append(std::string_view("\n    // Register system call stubs\n"));
    registerList(syscalls);
    out.append(std::string_view("\n    // Register library stubs\n"));
    registerList(libraryStubs);
    out.append(std::string_view("}\n"));
    return fmt::to_string(out);
}

}  // namespace eegen
