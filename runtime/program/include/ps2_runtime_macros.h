// The emitted-code vocabulary of the shared test headers, over this folder's runtime object.
#pragma once

#include "ps2_runtime.h"

#include "../../include/ps2_runtime_macros.h"
