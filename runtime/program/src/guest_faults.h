// How a run of a guest program ends inside the runtime: through exit, or with a fault the run loop reports.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ps2_diff {

// The guest program ended through exit or exit_group.
struct ProgramExit {
    int status;
};

// The guest did something this runtime cannot carry out (a trap, a TLB operation, a jump to untranslated code, a
// system call it does not know).
struct GuestFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string hex(uint32_t value);

}  // namespace ps2_diff
