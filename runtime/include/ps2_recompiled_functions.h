// Test-only counterpart of the runtime's list of translated functions; tests declare the ones they define.
#pragma once

// The runtime object the include path names first: a runtime folder of its own may stand in for this one.
#include <ps2_runtime.h>
