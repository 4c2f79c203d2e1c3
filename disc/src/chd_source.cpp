// CHD images as sector sources: a placeholder that refuses every CHD file cleanly until the CHD reader is built.
#include "chd_source.h"

namespace tessrin::disc::detail {

std::unique_ptr<SectorSource> openChd(const std::string& /*path*/, Result& result) {
    result = {2, "This CHD file uses an unsupported version."};
    return nullptr;
}

}  // namespace tessrin::disc::detail
