// Test-only counterpart of the runtime's list of translated functions; tests declare the ones they define.
#pragma once

#include "ps2_runtime.h"
