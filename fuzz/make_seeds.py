#!/usr/bin/env python3
"""Writes the text, executable and instruction-word seeds of the fuzz targets.

usage: make_seeds.py <sample boot executable> <output folder>
The executable seed keeps only the routines' bytes of the sample boot executable, one loadable segment each, so
it stays small while every routine translates."""
import struct
import sys
from pathlib import Path

ROUTINES = [(0x17CD90, 0x98), (0x1AC298, 0x13C), (0x17CB88, 0x1C), (0x188B40, 0x28), (0x1824C0, 0x2C),
            (0x2862D0, 0x88), (0x162448, 0x4C), (0x192440, 0x2C), (0x192A70, 0x10), (0x192A80, 0x10),
            (0x192A90, 0x8), (0x192A98, 0x44), (0x16BE98, 0x1C), (0x16BEB8, 0x18), (0x16BED0, 0x24),
            (0x1667F0, 0x150)]

CUE_SHEETS = {
    "mode1.cue": 'FILE "track.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n',
    "mode2.cue": 'FILE "track.bin" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 00 00:00:00\n    INDEX 01 00:00:02\n',
    "iso.cue": 'FILE track.iso BINARY\r\n  TRACK 1 MODE1/2048\r\n    INDEX 01 00:00:05\r\n',
    "m2336.cue": 'FILE "track2336.bin" BINARY\n  TRACK 01 MODE2/2336\n    INDEX 01 00:00:00\n',
    "two.cue": ('FILE "track.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n'
                '  TRACK 02 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:00:10\n'
                'FILE "empty.bin" BINARY\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n'),
    "audio.cue": 'FILE "track.bin" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n',
    "empty.cue": 'FILE "empty.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n',
    "missing.cue": 'REM comment\nFILE "nothing.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n',
}

PROTOCOL = {
    "import.txt": (b"\x05progress 0 10485760 SYSTEM.CNF\nprogress 524288 10485760 DATA/MOVIE.PSS\n"
                   b"progress 10485760 10485760 \nresult 0 Imported 12 files (10 MB).\n"),
    "failure.txt": b"\x00progress 0 1 a b c\nresult 6 Could not write DATA/A B.BIN (is the storage full?).\n",
    "check.txt": b"\x10installed 1\n",
    "utf8.txt": "\x03progress 1 2 DATA/\u00e9t\u00e9.TXT\nresult -1\nresult +7 x\n".encode(),
}

# The last step's name and the finished game's place as each platform's build script writes them.
# A whole build up to its last step, which each system names and places in its own way.
BUILD_STEPS = (b"\x07step 0 Import the disc\nprogress 0 10485760 SYSTEM.CNF\nprogress 10485760 10485760\n"
               b"log Imported 12 files (10 MB).\nstep 1 Translate the game code\n")
BUILD_PROTOCOL = {
    "build.txt": BUILD_STEPS + b"step 4 Put the game together\ndone /home/user/.local/share/orvane/game\n",
    "build-macos.txt": BUILD_STEPS + b"step 4 Put Orvane.app together\ndone /Users/user/Applications/Orvane.app\n",
    "failure.txt": (b"\x00step 2 Compile\nprogress 3 +7 effects_1.cpp\nexpected ';' before '}' token\n"
                    b"error The compiler failed (status 1).\n"),
    "odd.txt": "\x02progress 1e3 -0 x\nprogress 1  2  d\u00e9tail\nstep +3\ndone \nlog\nlast line".encode(),
}


def elf_seed(sample: bytes) -> bytes:
    """A 32-bit little-endian MIPS executable holding each routine's bytes in a segment of its own."""
    fields = struct.unpack_from("<16sHHIIIIIHHH", sample, 0)
    phoff, phentsize, phnum = fields[5], fields[9], fields[10]
    segments = []
    for i in range(phnum):
        ptype, offset, vaddr, _, filesz, _, _, _ = struct.unpack_from("<8I", sample, phoff + i * phentsize)
        if ptype == 1:
            segments.append((offset, vaddr, filesz))

    def code(address, size):
        for offset, vaddr, filesz in segments:
            if vaddr <= address and address + size <= vaddr + filesz:
                return sample[offset + address - vaddr:offset + address - vaddr + size]
        return b"\0" * size

    header_size, entry_size = 52, 32
    data_offset = header_size + entry_size * len(ROUTINES)
    program_headers, body = b"", b""
    for address, size in ROUTINES:
        program_headers += struct.pack("<8I", 1, data_offset + len(body), address, address, size, size, 5, 4)
        body += code(address, size)
    header = struct.pack("<16sHHIIIIIHHHHHH", b"\x7fELF\x01\x01\x01" + b"\0" * 9, 2, 8, 1, ROUTINES[0][0],
                         header_size, 0, 0, header_size, entry_size, len(ROUTINES), 40, 0, 0)
    return header + program_headers + body


def decoder_words(sample_code: bytes) -> bytes:
    """Each primary opcode with mixed fields, then the routines' own words, as (word, address) pairs."""
    pairs = [((op << 26) | 0x01234567 & 0x03FFFFFF, 0x00100000 + 4 * op) for op in range(64)]
    pairs += [(0x70000000 | funct, 0x00200000) for funct in range(64)]
    pairs += [(0x4A000000 | (op << 21) | 0x3C, 0x00300000) for op in range(32)]
    words = [struct.unpack_from("<I", sample_code, at)[0] for at in range(0, len(sample_code) - 3, 4)]
    pairs += [(word, 0x00162448) for word in words]
    return b"".join(struct.pack("<II", word, address) for word, address in pairs)


def main():
    sample, out = Path(sys.argv[1]).read_bytes(), Path(sys.argv[2])
    elf = elf_seed(sample)
    (out / "elf" / "routines.elf").write_bytes(elf)
    (out / "elf" / "header-only.elf").write_bytes(elf[:52])
    (out / "r5900" / "opcodes.bin").write_bytes(decoder_words(elf[52 + 32 * len(ROUTINES):]))
    for name, text in CUE_SHEETS.items():
        (out / "cue" / name).write_text(text)
    for name, data in PROTOCOL.items():
        (out / "importer_protocol" / name).write_bytes(data)
    for name, data in BUILD_PROTOCOL.items():
        (out / "build_protocol" / name).write_bytes(data)


if __name__ == "__main__":
    main()
