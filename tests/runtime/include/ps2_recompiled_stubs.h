// Test-only counterpart of the runtime's translated library stubs; the system calls and stubs headers cover them.
#pragma once

#include "ps2_runtime.h"
