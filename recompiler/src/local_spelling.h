// The fast mode's spelling of a statement's registers.
#pragma once

#include <string>

namespace eegen {

// The statement with the FPU registers and the FPU condition bit it names in the context spelled as the fast-mode
// function's locals: ctx->f[N] as ps2_fN, the condition's writes and tests as ps2_fcc. The general registers need
// nothing here: the translators spell them as the fast mode's locals (LOCAL_U32) when they render a statement.
// Statements that read or write the whole control register keep ctx->fcr31; the emitter stores and loads the
// condition around them.
std::string spelledWithLocals(std::string statement);

}  // namespace eegen
