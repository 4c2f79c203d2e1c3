// The recompiler driver's classification of runtime-provided routines.
#pragma once

#include <string>

namespace eegen {

enum class StubTargetKind { None = 0, Syscall = 1, Stub = 2 };

class EeRecompiler {
public:
    // Syscall when the name matches a system call, else Stub when it matches a library stub, else None.
    static StubTargetKind resolveStubTarget(const std::string& name);
};

}  // namespace eegen
