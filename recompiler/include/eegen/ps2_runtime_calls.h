// Name tables of the runtime's native system calls and library stubs, and the lookup that tolerates one "_".
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace ps2_runtime_calls {

// Both tables are searched front to back; a name may occur in both (the system-call table is asked first).
extern const std::array<std::string_view, 122> kSyscallNames;
extern const std::array<std::string_view, 543> kStubNames;

namespace detail {

// The table's entry for a name, matching with or without one leading underscore; empty when none matches.
template <std::size_t N>
std::string_view resolveNameWithOptionalLeadingUnderscoreAlias(std::string_view name,
                                                               const std::array<std::string_view, N>& table) {
    if (name.empty()) {
        return {};
    }
    for (std::string_view entry : table) {
        if (entry == name) {
            return entry;
        }
    }
    if (name.front() == '_') {
        const std::string_view bare = name.substr(1);
        for (std::string_view entry : table) {
            if (entry == bare) {
                return entry;
            }
        }
        return {};
    }
    for (std::string_view entry : table) {
        if (entry.size() == name.size() + 1 && entry.front() == '_' && entry.substr(1) == name) {
            return entry;
        }
    }
    return {};
}

}  // namespace detail
}  // namespace ps2_runtime_calls
