// Rewrites the context's FPU names in a statement to the fast mode's locals.
#include "local_spelling.h"

#include <cctype>
#include <string_view>

#include "fpu_condition_text.h"

namespace eegen {

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// ctx->f[N] as ps2_fN.
std::string withRegisterLocals(const std::string& text) {
    constexpr std::string_view kRegister = "ctx->f[";
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(kRegister); at != std::string::npos; at = text.find(kRegister, from)) {
        std::size_t digits = at + kRegister.size();
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
            ++digits;
        }
        if (digits == at + kRegister.size() || digits >= text.size() || text[digits] != ']') {
            out.append(text, from, digits - from);  // no literal register number: left as it is
            from = digits;
            continue;
        }
        out.append(text, from, at - from);
        out.append("ps2_f");
        out.append(text, at + kRegister.size(), digits - at - kRegister.size());
        from = digits + 1;
    }
    out.append(text, from);
    return out;
}

}  // namespace

std::string spelledWithLocals(std::string statement) {
    if (statement.find("ctx->f") == std::string::npos) {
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
