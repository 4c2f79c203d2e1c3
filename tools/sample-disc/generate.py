#!/usr/bin/env python3
"""Writes the sample disc's inputs: the filler code and linker script of its boot executable, and its file tree.

  generate.py code OUT_DIR          -> OUT_DIR/filler.s, OUT_DIR/sample.ld
  generate.py tree OUT_DIR ELF      -> OUT_DIR/ holding SYSTEM.CNF, SLUS_298.76 (a copy of ELF) and data folders

Everything is derived from fixed seeds, so every run on every machine writes the same bytes.
"""
import hashlib
import pathlib
import shutil
import sys

SEGMENT_START = 0x00162000
SEGMENT_END = 0x00287000

# The battle and effect routines of routines.s and where the executable holds them.
ROUTINES = [
    ("duskvaneBezierTrackSetVC", 0x17CD90, 0x98),
    ("duskvaneBezierEval", 0x1AC298, 0x13C),
    ("duskvaneBezierTrackReset", 0x17CB88, 0x1C),
    ("duskvaneSphereRotateMatrix", 0x188B40, 0x28),
    ("duskvaneRingRotateMatrix", 0x1824C0, 0x2C),
    ("duskvaneAiPowerMask", 0x2862D0, 0x88),
    ("duskvaneSparkOffsetScale", 0x162448, 0x4C),
    ("duskvaneKrelIceRotateMatrix", 0x192440, 0x2C),
    ("duskvaneKrelLightCreate", 0x192A70, 0x10),
    ("duskvaneKrelLightCopy", 0x192A80, 0x10),
    ("duskvaneKrelLightDelete", 0x192A90, 0x8),
    ("duskvaneKrelLightDraw", 0x192A98, 0x44),
    ("duskvaneFieldLightDirection", 0x16BE98, 0x1C),
    ("duskvaneFieldLightAxis", 0x16BEB8, 0x18),
    ("duskvaneFieldLightAnimation", 0x16BED0, 0x24),
    ("duskvaneTrackColorAcute", 0x1667F0, 0x150),
]


class Random:
    """xorshift32: small, and the same sequence on every Python version."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def below(self, n):
        return self.next() % n

    def pick(self, items):
        return items[self.below(len(items))]


GPRS = ["$v0", "$v1", "$a0", "$a1", "$a2", "$a3", "$t0", "$t1", "$t2", "$t3", "$t4", "$t5", "$t6", "$t7",
        "$s0", "$s1", "$s2", "$s3", "$s4", "$s5", "$s6", "$s7", "$t8", "$t9"]
BASES = ["$sp", "$a0", "$a1", "$gp", "$s0"]
FPRS = [f"$f{i}" for i in range(32)]
VFS = [f"$vf{i}" for i in range(1, 32)]


def one_instruction(rng):
    """One random but well-formed R5900 instruction, as assembler text of exactly one word."""
    r = lambda: rng.pick(GPRS)
    f = lambda: rng.pick(FPRS)
    v = lambda: rng.pick(VFS)
    base = lambda: rng.pick(BASES)
    kind = rng.below(16)
    if kind < 3:
        op = rng.pick(["addu", "subu", "and", "or", "xor", "nor", "slt", "sltu", "daddu", "dsubu", "sllv", "srlv"])
        return f"{op} {r()}, {r()}, {r()}"
    if kind < 5:
        op = rng.pick(["addiu", "andi", "ori", "xori", "slti", "sltiu", "daddiu"])
        imm = rng.below(0x8000)
        return f"{op} {r()}, {r()}, {imm}"
    if kind == 5:
        op = rng.pick(["sll", "srl", "sra", "dsll", "dsrl", "dsra32"])
        return f"{op} {r()}, {r()}, {rng.below(32)}"
    if kind == 6:
        return f"lui {r()}, {rng.below(0x10000)}"
    if kind < 9:
        op, align = rng.pick([("lw", 4), ("sw", 4), ("lh", 2), ("lhu", 2), ("sh", 2), ("lb", 1), ("lbu", 1),
                              ("sb", 1), ("ld", 8), ("sd", 8), ("lq", 16), ("sq", 16)])
        return f"{op} {r()}, {rng.below(256) * align}({base()})"
    if kind == 9:
        op = rng.pick(["lwc1", "swc1"])
        return f"{op} {f()}, {rng.below(256) * 4}({base()})"
    if kind == 10:
        op = rng.pick(["add.s", "sub.s", "mul.s", "max.s", "min.s"])
        return f"{op} {f()}, {f()}, {f()}"
    if kind == 11:
        op = rng.pick(["mov.s", "abs.s", "neg.s", "sqrt.s"])
        return f"{op} {f()}, {f()}"
    if kind == 12:
        return f"{rng.pick(['mtc1', 'mfc1'])} {r()}, {f()}"
    if kind == 13:
        op = rng.pick(["paddw", "psubw", "paddh", "pand", "por", "pxor", "pnor", "pcpyld", "pcpyud", "pextlw",
                       "pmaxw", "pminw", "pcgtw", "pceqw", "mult", "multu"])
        return f"{op} {r()}, {r()}, {r()}"
    if kind == 14:
        op = rng.pick(["vadd.xyzw", "vsub.xyzw", "vmul.xyzw", "vadd.xyz", "vmul.xyz", "vmax.xyzw", "vmini.xyzw"])
        return f"{op} {v()}, {v()}, {v()}"
    op = rng.pick(["qmfc2", "qmtc2", "lqc2", "sqc2"])
    if op in ("lqc2", "sqc2"):
        return f"{op} {v()}, {rng.below(64) * 16}({base()})"
    return f"{op} {r()}, {v()}"


def filler_function(rng, name, words):
    """A function of exactly `words` words: straight-line code with forward exits, then "jr $ra" and its slot."""
    assert words >= 2
    lines = [f"        .globl  {name}", f"        .type   {name}, @function", f"{name}:"]
    exit_label = f".L{name}_exit"
    body = words - 2
    while body > 0:
        if body >= 3 and rng.below(8) == 0:
            branch = rng.pick(["beq", "bne"])
            lines += [f"        {branch} {rng.pick(GPRS)}, {rng.pick(GPRS)}, {exit_label}", "        nop"]
            body -= 2
        else:
            lines.append("        " + one_instruction(rng))
            body -= 1
    lines += [f"{exit_label}:", "        jr      $ra", "        nop", f"        .size   {name}, . - {name}", ""]
    return lines


def gaps():
    """(start, end) of every stretch of the segment not held by a routine, in address order."""
    cursor = SEGMENT_START
    for _, address, size in sorted(ROUTINES, key=lambda row: row[1]):
        yield cursor, address
        cursor = address + size
    yield cursor, SEGMENT_END


def write_code(out_dir):
    rng = Random(0x2987_6001)
    asm = ["# Generated by tools/sample-disc/generate.py: the code between the routines.",
           "        .set    noreorder", "        .set    noat", "        .set    gp=64", ""]
    script = ['OUTPUT_FORMAT("elf32-tradlittlemips")', "OUTPUT_ARCH(mips:5900)", "ENTRY(_start)",
              "PHDRS { text PT_LOAD FLAGS(5); }", "SECTIONS", "{", f"  . = 0x{SEGMENT_START:08x};", "  .text : {"]
    by_address = sorted(ROUTINES, key=lambda row: row[1])
    for index, (start, end) in enumerate(gaps()):
        section = f".text.gap{index:02d}"
        asm.append(f'        .section {section}, "ax", @progbits')
        address = start
        while address < end:
            words = (end - address) // 4
            if words == 1:
                asm.append("        nop  # alignment padding")
                break
            n = min(words, 8 + rng.below(56))
            if words - n < 2:
                n = words
            name = "_start" if address == SEGMENT_START else f"fill_{address:06x}"
            asm += filler_function(rng, name, n)
            address += n * 4
        script.append(f"    *({section})")
        script.append(f'    ASSERT(ABSOLUTE(.) == 0x{end:08x}, "{section} must end at 0x{end:x}");')
        if index < len(by_address):
            routine, address, size = by_address[index]
            script.append(f"    *(.text.{routine})")
            script.append(f'    ASSERT(ABSOLUTE(.) == 0x{address + size:08x}, "{routine} must be 0x{size:x} bytes");')
    script += ["  } :text", "  /DISCARD/ : { *(.reginfo) *(.MIPS.abiflags) *(.pdr) *(.gnu.attributes) *(.data) *(.bss) }",
               "}", ""]
    (out_dir / "filler.s").write_text("\n".join(asm) + "\n")
    (out_dir / "sample.ld").write_text("\n".join(script))


def pseudo_random_bytes(label, length):
    """`length` bytes of a SHA-256 counter stream keyed by `label`."""
    out = bytearray()
    counter = 0
    while len(out) < length:
        out += hashlib.sha256(f"{label}:{counter}".encode()).digest()
        counter += 1
    return bytes(out[:length])


# Disc path -> content; a path ending in "/" is an empty folder.
def tree_files(elf):
    return {
        "SYSTEM.CNF": b"BOOT2 = cdrom0:\\SLUS_298.76;1\r\nVER = 1.00\r\nVMODE = NTSC\r\n",
        "SLUS_298.76": elf,
        "README.TXT": b"Sarvakai: Duskvane sample disc, made for Orvane's tests.\r\n",
        "DATA/STAGE01.DAT": pseudo_random_bytes("stage01", 700 * 1024 + 123),
        "DATA/STAGE02.DAT": pseudo_random_bytes("stage02", 4096),
        "DATA/FIELD/NORTH/RUINS/DEEP/MAP.BIN": pseudo_random_bytes("map", 3000),
        "DATA/FIELD/NORTH/RUINS/LIGHTS.BIN": pseudo_random_bytes("lights", 2048),
        "IOP/IOPRP.IMG": pseudo_random_bytes("ioprp", 40000),
        "IOP/ZERO.BIN": b"",
        "MOVIE/OPENING.PSS": pseudo_random_bytes("opening", 1300 * 1024 + 7),
        "EMPTY/": None,
    }


def write_tree(out_dir, elf_path):
    if out_dir.exists():
        shutil.rmtree(out_dir)
    for path, content in tree_files(elf_path.read_bytes()).items():
        target = out_dir / path
        if content is None:
            target.mkdir(parents=True, exist_ok=True)
            continue
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(content)


def main(argv):
    if len(argv) == 3 and argv[1] == "code":
        write_code(pathlib.Path(argv[2]))
    elif len(argv) == 4 and argv[1] == "tree":
        write_tree(pathlib.Path(argv[2]), pathlib.Path(argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
