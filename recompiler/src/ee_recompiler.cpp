// Classification of routine names into system calls and library stubs.
#include "eegen/ee_recompiler.h"

#include "eegen/ps2_runtime_calls.h"

namespace eegen {

StubTargetKind EeRecompiler::resolveStubTarget(const std::string& name) {
    using ps2_runtime_calls::detail::resolveNameWithOptionalLeadingUnderscoreAlias;
    if (!resolveNameWithOptionalLeadingUnderscoreAlias(name, ps2_runtime_calls::kSyscallNames).empty()) {
        return StubTargetKind::Syscall;
    }
    if (!resolveNameWithOptionalLeadingUnderscoreAlias(name, ps2_runtime_calls::kStubNames).empty()) {
        return StubTargetKind::Stub;
    }
    return StubTargetKind::None;
}

}  // namespace eegen
