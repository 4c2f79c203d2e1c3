// CHD images as sector sources (placeholder until the CHD reader is built).
#pragma once

#include "tessrin/disc/disc.h"
