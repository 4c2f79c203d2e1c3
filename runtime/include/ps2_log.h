// Test-only function-entry log used by emitted code built with PS2_FUNCTION_LOG_TRACKER.
#pragma once

#include <string>
#include <vector>

namespace ps2_test {

inline std::vector<std::string>& functionEntryLog() {
    static std::vector<std::string> log;
    return log;
}

}  // namespace ps2_test

#define PS_LOG_ENTRY(name) (::ps2_test::functionEntryLog().emplace_back(name))
