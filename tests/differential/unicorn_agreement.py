#!/usr/bin/python3
"""Runs a MIPS32 guest program under the Unicorn emulator and checks that its recompiled build prints the same.

usage: unicorn_agreement.py <program.elf> <runner> [runner options...]
The runner (ee-run and its options) is started with the program's path after its options.
Unicorn is a second reference beside qemu-mipsel: a separate instruction-level model of the same code.
"""
import struct
import subprocess
import sys

from unicorn import Uc, UcError, UC_ARCH_MIPS, UC_MODE_MIPS32, UC_MODE_LITTLE_ENDIAN, UC_HOOK_INTR
from unicorn.mips_const import (UC_MIPS_REG_PC, UC_MIPS_REG_SP, UC_MIPS_REG_V0, UC_MIPS_REG_A0, UC_MIPS_REG_A1,
                                UC_MIPS_REG_A2, UC_MIPS_REG_A3)

STACK_TOP = 0x01FF0000
MEMORY_SIZE = 0x02000000
SYSCALL_INTERRUPT = 17
EXIT, WRITE, BRK, EXIT_GROUP = 4001, 4004, 4045, 4246


def load(path):
    """The entry point and the (address, file bytes, memory size) of every loadable segment."""
    data = open(path, "rb").read()
    entry, program_offset = struct.unpack_from("<II", data, 24)
    program_size, program_count = struct.unpack_from("<HH", data, 42)
    segments = []
    for i in range(program_count):
        kind, offset, address, _, file_size, memory_size = struct.unpack_from("<6I", data, program_offset + i * program_size)
        if kind == 1:
            segments.append((address, data[offset:offset + file_size], memory_size))
    return entry, segments


def emulate(path):
    entry, segments = load(path)
    machine = Uc(UC_ARCH_MIPS, UC_MODE_MIPS32 + UC_MODE_LITTLE_ENDIAN)
    machine.mem_map(0, MEMORY_SIZE)
    highest = 0
    for address, contents, memory_size in segments:
        machine.mem_write(address, contents)
        highest = max(highest, address + memory_size)
    state = {"output": bytearray(), "status": None, "break": (highest + 4095) & ~4095}

    def on_interrupt(uc, number, _):
        if number != SYSCALL_INTERRUPT:
            state["status"] = 128 + 5  # a trap or break, as qemu reports it
            uc.emu_stop()
            return
        call = uc.reg_read(UC_MIPS_REG_V0)
        a0, a1, a2 = (uc.reg_read(r) for r in (UC_MIPS_REG_A0, UC_MIPS_REG_A1, UC_MIPS_REG_A2))
        result = 0
        if call in (EXIT, EXIT_GROUP):
            state["status"] = a0 & 0xFF
            uc.emu_stop()
            return
        if call == WRITE:
            state["output"] += uc.mem_read(a1, a2)
            result = a2
        elif call == BRK:
            if state["break"] <= a0 < STACK_TOP - (1 << 20):
                state["break"] = a0
            result = state["break"]
        uc.reg_write(UC_MIPS_REG_V0, result)
        uc.reg_write(UC_MIPS_REG_A3, 0)  # Unicorn itself continues after the syscall instruction

    machine.hook_add(UC_HOOK_INTR, on_interrupt)
    machine.reg_write(UC_MIPS_REG_SP, STACK_TOP)
    try:
        machine.emu_start(entry, 0xFFFFFFFF)
    except UcError as error:
        sys.exit(f"unicorn stopped at 0x{machine.reg_read(UC_MIPS_REG_PC):x}: {error}")
    if state["status"] is None:
        sys.exit("unicorn stopped before the program exited")
    return bytes(state["output"]), state["status"]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    elf, runner = sys.argv[1], sys.argv[2:]
    expected_output, expected_status = emulate(elf)
    native = subprocess.run([*runner, elf], stdout=subprocess.PIPE, check=False)
    if native.stdout != expected_output or native.returncode != expected_status:
        print(f"unicorn: status {expected_status}, {len(expected_output)} bytes; "
              f"recompiled: status {native.returncode}, {len(native.stdout)} bytes", file=sys.stderr)
        return 1
    print(f"agree: status {expected_status}, {len(expected_output)} bytes of output")
    return 0


if __name__ == "__main__":
    sys.exit(main())
