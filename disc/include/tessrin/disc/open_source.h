// The way into any disc image: the format chosen by extension, else by the file's first bytes.
#pragma once

#include <tessrin/disc/sector_source.h>

#include <memory>
#include <string>

namespace tessrin::disc::detail {

// Opens `path` as ".zso", or as ".iso", ".bin", ".cue" or ".chd" through the disc library (extension in any letter
// case). When that gives nothing, or for any other extension, the first bytes decide: "ZISO" a ZSO image,
// "MComprHD" a CHD image, the signature of a compressed format that is not read here (CSO, DAX, JSO, archives)
// nothing, anything else a plain or bare raw image. Null when nothing opens, and at once for anything but a regular
// file (a FIFO would block), with `result` holding the last reader's reason.
std::unique_ptr<tessrin::disc::detail::SectorSource> openSource(const std::string& path,
                                                                 tessrin::disc::Result& result);

}  // namespace tessrin::disc::detail
