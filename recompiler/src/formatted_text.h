// Compiled fmt templates formatted into room made once, for the text the generator assembles at every instruction.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/compile.h>
#include <fmt/format.h>

namespace eegen {

// The most characters that a compiled template can print with these arguments: a number in any base, or the
// argument's own text, in place of each field.
template <typename Template, typename... Args>
std::size_t longestFormatted(const Template& text, const Args&... args) {
    const auto longest = [](const auto& argument) -> std::size_t {
        if constexpr (std::is_integral_v<std::remove_cvref_t<decltype(argument)>>) {
            return 20;
        } else {
            return std::string_view(argument).size();
        }
    };
    return fmt::string_view(text).size() + (longest(args) + ... + 0);
}

// Formats straight into room made in the buffer: through fmt's appender every literal piece of the template took a
// call and a loop of the buffer.
template <typename Template, typename... Args>
void appendFormatted(fmt::memory_buffer& out, const Template& text, const Args&... args) {
    const std::size_t at = out.size();
    out.resize(at + longestFormatted(text, args...));
    char* const end = fmt::format_to(out.data() + at, text, args...);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

// The text appended with one copy; the buffer's own append loops over the room it has, piece by piece.
inline void appendText(fmt::memory_buffer& out, std::string_view text) {
    const std::size_t at = out.size();
    out.resize(at + text.size());
    std::memcpy(out.data() + at, text.data(), text.size());
}

// The text as a string sized once: fmt's own string result grows through a back inserter, reallocating as it goes.
template <typename Template, typename... Args>
std::string formatted(const Template& text, const Args&... args) {
    std::string out(longestFormatted(text, args...), '\0');
    out.resize(static_cast<std::size_t>(fmt::format_to(out.data(), text, args...) - out.data()));
    return out;
}

}  // namespace eegen
