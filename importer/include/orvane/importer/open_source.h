// The importer's way into a disc image: the format chosen by extension, else by the file's first bytes.
#pragma once

#include <tessrin/disc/sector_source.h>

#include <memory>
#include <string>

namespace orvane::importer {

// Opens `path` as ".zso", or as ".iso", ".bin", ".cue" or ".chd" through the disc library (extension in any letter
// case). When that gives nothing, or for any other extension, the first bytes decide: "ZISO" a ZSO image,
// "MComprHD" a CHD image, anything else a plain (or, by its size, raw 2352-byte) image. Null when nothing opens;
// the reason is not kept.
std::unique_ptr<tessrin::disc::detail::SectorSource> openSource(const std::string& path);

}  // namespace orvane::importer
