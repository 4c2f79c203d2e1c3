// Test-only counterpart of the runtime's translated library stubs; the system calls and stubs headers cover them.
#pragma once

// The runtime object the include path names first: a runtime folder of its own may stand in for this one.
#include <ps2_runtime.h>
