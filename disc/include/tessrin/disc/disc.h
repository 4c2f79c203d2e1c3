// The disc library's opening functions: every accepted image format becomes a SectorSource.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tessrin/disc/sector_source.h"

namespace tessrin::disc::detail {

// Each opening function returns the source, or null with `result` holding a non-zero code and its sentence.
// `result` is overwritten by every call.

// Chooses the format by the path's extension (any letter case): ".cue" a cue sheet, ".bin" and ".iso" a raw
// file, anything else (no extension included) a CHD image. Anything but a regular file (a FIFO, a device, a
// folder) is refused with code 1 without being opened.
std::unique_ptr<SectorSource> openImage(const std::string& path, Result& result);

// A plain 2048-byte-sector image or a bare raw track (2352-byte Mode 1 or Mode 2 sectors, 2336-byte Mode 2
// sectors). The layout the size suggests (raw Mode 1 when the size is a multiple of 2352 but not of 2048, else
// 2048-byte sectors) stays when it shows the ISO9660 volume descriptor at sector 16; otherwise the first layout
// that shows it is taken, in the order 2048, 2352 Mode 1, 2352 Mode 2, 2336; with none, the size's layout.
std::unique_ptr<SectorSource> openBin(const std::string& path, Result& result);

// The first track of a cue sheet, which must be a data track; the sheet's track file names are resolved
// against the sheet's own folder.
std::unique_ptr<SectorSource> openCue(const std::string& path, Result& result);

// The first data track, or the whole DVD, of a CHD image.
std::unique_ptr<SectorSource> openChd(const std::string& path, Result& result);

// The same bytes with ASCII lower-case letters turned to upper case.
std::string upper(std::string text);

// The file name's extension, from its last dot (dot included); empty when the file name holds no dot.
std::string_view fileExtension(std::string_view path);

// Bytes per stored sector and the position of the 2048 user-data bytes inside it for a cue-sheet track mode
// (MODE1/2048, MODE2/2048, MODE1/2352, MODE2/2352, MODE2/2336; any letter case). False for every other mode,
// AUDIO among them.
bool trackLayout(const std::string& mode, uint32_t& stride, uint32_t& dataOffset);

// Reads "minutes:seconds:frames" (three unsigned decimal numbers, each part in any range) into a frame count,
// 75 frames a second. False, `frames` untouched, unless all three numbers are there.
bool parseMsf(const std::string& text, uint64_t& frames);

}  // namespace tessrin::disc::detail
