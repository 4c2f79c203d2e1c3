// Rewrites the context's FPU names in a statement to the fast mode's locals.
#include "local_spelling.h"

#include <cctype>
#include <iterator>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "fpu_condition_text.h"

namespace eegen {

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The register number at `at`, and where it ends; nothing unless a literal number ends there with `end`.
struct Number {
    std::string_view digits;
    std::size_t after = 0;
};

std::optional<Number> numberAt(std::string_view text, std::size_t at, std::string_view end) {
    std::size_t digits = at;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
        ++digits;
    }
    if (digits == at || text.substr(digits, end.size()) != end) {
        return std::nullopt;
    }
    return Number{text.substr(at, digits - at), digits + end.size()};
}

// The forms that name FPU registers in the context, and how the locals spell them: a register ctx->f[N] as ps2_fN,
// a double's pair (N even) as the two locals it is made of.
struct RegisterForm {
    std::string_view opening;  // up to the number
    std::string_view closing;  // after the number
    std::string_view local;    // the local's spelling, {0} the register's local and {1} the next one's
};

constexpr RegisterForm kRegisterForms[] = {
    {"ctx->f[", "]", "ps2_f{0}"},
    {"SET_FPU_D(ctx, ", ", ", "PS2_SET_FPU_PAIR(ps2_f{0}, ps2_f{1}, "},
    {"FPU_D(ctx, ", ")", "PS2_FPU_PAIR(ps2_f{0}, ps2_f{1})"},
};

std::string withRegisterLocals(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    std::size_t from = 0;
    while (from < text.size()) {
        const RegisterForm* form = nullptr;
        std::size_t at = std::string_view::npos;
        for (const RegisterForm& candidate : kRegisterForms) {
            const std::size_t found = text.find(candidate.opening, from);
            if (found < at) {  // the first in the text: SET_FPU_D's opening starts before the FPU_D( inside it
                at = found;
                form = &candidate;
            }
        }
        if (form == nullptr) {
            break;
        }
        const auto number = numberAt(text, at + form->opening.size(), form->closing);
        if (!number) {  // no literal register there: left as it is
            out.append(text.substr(from, at + form->opening.size() - from));
            from = at + form->opening.size();
            continue;
        }
        out.append(text.substr(from, at - from));
        const unsigned n = static_cast<unsigned>(std::stoul(std::string(number->digits)));
        fmt::format_to(std::back_inserter(out), fmt::runtime(form->local), n, n + 1);
        from = number->after;
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace

std::string spelledWithLocals(std::string statement) {
    if (statement.find("ctx->f") == std::string::npos && statement.find("FPU_D(") == std::string::npos) {
        return statement;  // most statements name no FPU state
    }
    replaceAll(statement, kConditionSetOpen, "ps2_fcc = (");
    replaceAll(statement, kConditionSetClose, ");");
    replaceAll(statement, kConditionClear, "ps2_fcc = false;");
    replaceAll(statement, kConditionFalseTest, "!ps2_fcc");
    replaceAll(statement, kConditionTest, "ps2_fcc");
    return withRegisterLocals(statement);
}

}  // namespace eegen
