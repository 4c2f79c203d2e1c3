// The R5900 decoder: the instruction table's classification of a word, refined by the decoder's own rules.
#include "eegen/r5900_decoder.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "mips/r5900.h"

namespace eegen {
namespace {

namespace mips = orvane::mips;

// A set of small field values (0..127, the widest being the 7-bit VU0 operation code) as a bit mask.
struct FieldSet {
    // Value v is bit v % 64 of words[v / 64]; 66, for example, is bit 2 of words[1].
    uint64_t words[2] = {0, 0};
    // Every set in this namespace is constexpr, so listing a value of 128 or more would index past
    // words and stop the build.
    constexpr FieldSet(std::initializer_list<unsigned> values) {
        for (unsigned value : values) words[value / 64] |= uint64_t{1} << (value % 64);
    }
    // The range test has to come first: it answers false for 128 and above before words is
    // indexed.
    constexpr bool contains(uint32_t value) const { return value < 128 && ((words[value / 64] >> (value % 64)) & 1) != 0; }
};

// SPECIAL functions that write no GPR but change system state (SYSCALL, BREAK, SYNC, MTHI, MTLO, DIV, DIVU,
// MTSA, the traps), the multiplies, and the functions left as the table classified them.
constexpr FieldSet kSpecialControlOnly = {12, 13, 15, 17, 19, 26, 27, 41, 48, 49, 50, 51, 52, 54};
// Unlike the set above, these can write a GPR too: the R5900 multiplies copy LO to rd as well as
// setting HI and LO.
constexpr FieldSet kSpecialMultiplies = {24, 25};
// For these decodeSpecial leaves modifiesGPR as classify found it when rd is 0; a non-zero rd sets
// it for them as for the others.
constexpr FieldSet kSpecialUnrefined = {1, 5, 14, 21, 28, 29, 30, 31, 53, 55, 57, 61};

// MMI functions: HI/LO writers, MFHI1/MFLO1, the writers of HI1/LO1 or state only, and those left unrefined.
constexpr FieldSet kMmiControl = {0, 1, 2, 3, 24, 25, 32, 33};
// They read HI1 or LO1 into rd, so decodeMMI clears modifiesControl for them.
constexpr FieldSet kMmiHiLoReads = {16, 18};
// Nothing goes to rd here, so decodeMMI drops the GPR effect even when the rd bits are non-zero.
constexpr FieldSet kMmiControlOnly = {17, 19, 26, 27, 49};
// Listing a function here keeps decodeMMI from reporting it as unknown. Its modifiesGPR still
// comes from rd, which is tested before the sets are.
constexpr FieldSet kMmiUnrefined = {4, 52, 54, 55, 60, 62, 63};
// The MMI2 and MMI3 sets hold values of the sa field, which selects the operation within those
// groups, not function codes.
constexpr FieldSet kMmi2HiLoWriters = {0, 4, 12, 13, 20, 21, 24, 25, 28, 29};
constexpr FieldSet kMmi3HiLoWriters = {0, 12, 13};
constexpr FieldSet kMmi3HiLoMoves = {8, 9};  // PMTHI, PMTLO

// VU0 operation codes (special-1 functions, special-2 codes).
constexpr FieldSet kVuFsfCodes = {56, 58, 60, 66, 67};
constexpr FieldSet kVuFtfCodes = {56, 57, 58};
// The kVu2 sets hold for special-2 codes alone. Special-1 functions reuse the numbers: 48 is a
// register move here but an integer operation there.
constexpr FieldSet kVu2NoControl = {29, 48, 49, 65};
constexpr FieldSet kVu2NoVfr = {31, 64, 66, 67};
constexpr FieldSet kVu2WritesQ = {56, 57, 58};

constexpr uint32_t kOpcodeSpecial = 0;
constexpr uint32_t kOpcodeJ = 2;
constexpr uint32_t kOpcodeJal = 3;
constexpr uint32_t kOpcodeCop2 = 18;
constexpr uint32_t kOpcodeMmi = 28;
constexpr uint32_t kOpcodeLq = 30;
constexpr uint32_t kOpcodeSq = 31;
constexpr uint32_t kOpcodeLl = 48;
constexpr uint32_t kOpcodeLwc2 = 50;
constexpr uint32_t kOpcodeLld = 52;
constexpr uint32_t kOpcodeLqc2 = 54;
constexpr uint32_t kOpcodeSc = 56;
constexpr uint32_t kOpcodeSwc2 = 58;
constexpr uint32_t kOpcodeScd = 60;
constexpr uint32_t kOpcodeSqc2 = 62;

// classify takes isVU from this set: the COP2 opcode and the coprocessor 2 loads and stores.
constexpr FieldSet kVuOpcodes = {kOpcodeCop2, kOpcodeLwc2, kOpcodeLqc2, kOpcodeSwc2, kOpcodeSqc2};

// The width must stay below 32, because shifting 1u by 32 is undefined; the widest field read here
// is the 26-bit jump index.
constexpr uint32_t bits(uint32_t word, int shift, int width) { return (word >> shift) & ((1u << width) - 1); }

// PMFHL has five variations, sa 0 to 4; 255 marks any other sa value.
uint8_t pmfhlVariationOf(uint32_t sa) { return sa < 5 ? static_cast<uint8_t>(sa) : uint8_t{255}; }

// Every field is extracted whatever the instruction's format, so fields that overlap, such as rd
// and immediate, are both filled and the opcode decides which one means something.
void fillFields(Instruction& instruction, uint32_t address, uint32_t raw) {
    instruction.address = address;
    instruction.raw = raw;
    instruction.opcode = bits(raw, 26, 6);
    instruction.rs = bits(raw, 21, 5);
    instruction.rt = bits(raw, 16, 5);
    instruction.rd = bits(raw, 11, 5);
    instruction.sa = bits(raw, 6, 5);
    instruction.function = bits(raw, 0, 6);
    instruction.immediate = bits(raw, 0, 16);
    // The cast through int16_t extends the sign: 0xFFFF becomes 0xFFFFFFFF, which getBranchTarget
    // can add as -1 in unsigned arithmetic.
    instruction.simmediate = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(raw & 0xFFFF)));
    // Kept as the raw word index; getJumpTarget shifts it to a byte address.
    instruction.target = bits(raw, 0, 26);
}

// The table's descriptor flags turned into the record's classification and effect summary.
void classify(Instruction& instruction, const mips::Instr& decoded) {
    // The lookup by name runs on the first call alone; later calls compare ids.
    static const mips::InstrId kEret = mips::findInstrId("eret");
    bool const eret = decoded.id() == kEret;

    instruction.isBranch = decoded.has(mips::kIsBranch);
    instruction.isJump = decoded.has(mips::kIsJump);
    instruction.isCall = decoded.isFunctionCall();
    instruction.isReturn = decoded.isReturn() || eret;
    instruction.hasDelaySlot = decoded.hasDelaySlot();
    instruction.isLoad = decoded.has(mips::kDoesLoad);
    instruction.isStore = decoded.has(mips::kDoesStore);
    instruction.isMMI = instruction.opcode == kOpcodeMmi;
    instruction.isVU = kVuOpcodes.contains(instruction.opcode);

    // Bitwise rather than short-circuit: these are unpredictable on mixed code, and cheap to evaluate in full.
    instruction.modifiesGPR = ((instruction.rs != 0) & decoded.has(mips::kModifiesRs)) |
                              ((instruction.rt != 0) & decoded.has(mips::kModifiesRt)) |
                              ((instruction.rd != 0) & decoded.has(mips::kModifiesRd)) | decoded.has(mips::kDoesLink);
    // One register-write flag is enough, and no register is excluded: $f0 is an ordinary register,
    // unlike $zero in the GPR test above.
    instruction.modifiesFPR = (decoded.flags() & (mips::kModifiesFs | mips::kModifiesFt | mips::kModifiesFd)) != 0;
    instruction.modifiesMemory = decoded.has(mips::kDoesStore);
    // Control here is wider than the flow of execution: writes to HI and LO count as well as
    // branches, jumps and traps.
    instruction.modifiesControl = (decoded.flags() & (mips::kIsBranch | mips::kIsJump | mips::kIsTrap |
                                                      mips::kModifiesHi | mips::kModifiesLo)) != 0;
    // ERET has no delay slot and changes the processor's exception state, so these values replace
    // whatever the flags gave. This must follow the assignments above, which would otherwise
    // overwrite it.
    if (eret) {
        instruction.isReturn = true;
        instruction.hasDelaySlot = false;
        instruction.modifiesControl = true;
    }
}

}  // namespace

std::string disassembleRabbitizerInstruction(const mips::Instr& instruction) {
    std::size_t const size = instruction.sizeForBuffer();
    // A size of 0 means there is no text, and the result is an empty string.
    if (size == 0) return {};
    std::string buffer(size + 1, '\0');
    // The argument is evaluated first, so the text is written while the string still has its full
    // size; the string is then cut to the length returned.
    buffer.resize(instruction.disassemble(buffer.data()));
    return buffer;
}

// Works in layers: raw fields, then the table's classification, then corrections by opcode. The
// later layers read the fields and override flags, so the order matters.
Instruction R5900Decoder::decodeInstruction(uint32_t address, uint32_t raw, bool withDisassembly) const {
    Instruction instruction;
    fillFields(instruction, address, raw);
    mips::Instr const decoded(raw, address);
    // This must come before the refinements, since it assigns its flags outright and would erase
    // them.
    classify(instruction, decoded);

    switch (instruction.opcode) {
    // A store conditional also reports success in rt, so unlike a plain store it can change a GPR;
    // with rt as $zero that result is discarded.
    case kOpcodeSc:
    case kOpcodeScd:
        instruction.isStore = true;
        instruction.modifiesControl = true;
        if (instruction.rt != 0) instruction.modifiesGPR = true;
        break;
    case kOpcodeLl:
    case kOpcodeLld:
        instruction.isLoad = true;
        instruction.modifiesControl = true;
        if (instruction.rt != 0) instruction.modifiesGPR = true;
        break;
    case kOpcodeCop2:
        decodeCOP2(instruction);
        break;
    // A VU store reads its vector register, so modifiesVFR stays unset; the loads below are the
    // reverse.
    case kOpcodeSwc2:
    case kOpcodeSqc2:
        instruction.isVU = true;
        instruction.modifiesMemory = true;
        break;
    case kOpcodeLwc2:
    case kOpcodeLqc2:
        instruction.isVU = true;
        instruction.modifiesVFR = true;
        break;
    default:
        break;
    }
    // The 128-bit load and store count as multimedia, but they move GPRs, so usesVectorUnit is not
    // set for them.
    if (instruction.opcode == kOpcodeLq || instruction.opcode == kOpcodeSq) instruction.isMultimedia = true;
    if (instruction.opcode == kOpcodeMmi) decodeMMI(instruction);
    if (instruction.opcode == kOpcodeSpecial) decodeSpecial(instruction);
    // This runs after the refinements so that it sees the final isMMI and isVU. MMI words are
    // multimedia but work on GPRs, hence usesVectorUnit follows isVU alone.
    if (instruction.isMMI || instruction.isVU) {
        instruction.isMultimedia = true;
        instruction.usesVectorUnit = instruction.isVU;
    }
    // The text is optional; disassembleInstruction can produce it later from address and raw.
    if (withDisassembly) instruction.disassembly = disassembleRabbitizerInstruction(decoded);
    return instruction;
}

uint32_t R5900Decoder::getBranchTarget(const Instruction& instruction) const {
    // Since 0 is also a representable address, callers should test isBranch rather than rely on
    // the result to tell a branch from another instruction.
    if (!instruction.isBranch) return 0;
    // The offset counts words from the delay slot, and the sum wraps modulo 2^32. At 0x100000 an
    // immediate of 0xFFFF adds 0xFFFFFFFC and then 4, giving 0x100000: a branch to itself.
    return instruction.address + instruction.simmediate * 4 + 4;
}

uint32_t R5900Decoder::getJumpTarget(const Instruction& instruction) const {
    // JR and JALR are jumps too, but their target is in a register, so they yield 0.
    if (!instruction.isJump || (instruction.opcode != kOpcodeJ && instruction.opcode != kOpcodeJal)) return 0;
    // The upper four bits come from the delay slot's address, not the jump's. A jump at 0x0FFFFFFC
    // with index 0x10 therefore goes to 0x10000040.
    return ((instruction.address + 4) & 0xF0000000u) | (instruction.target << 2);
}

std::string R5900Decoder::disassembleInstruction(uint32_t address, uint32_t raw) {
    return disassembleRabbitizerInstruction(mips::Instr(raw, address));
}

std::string R5900Decoder::disassembleInstruction(const Instruction& instruction) {
    // Stored text is returned as it is. Otherwise the text is rebuilt from address and raw, so
    // edits to fields such as rs do not show in it.
    if (!instruction.disassembly.empty()) return instruction.disassembly;
    return disassembleInstruction(instruction.address, instruction.raw);
}

void R5900Decoder::decodeRType(Instruction& instruction) const {
    if (instruction.rd != 0) instruction.modifiesGPR = true;
}

void R5900Decoder::decodeIType(Instruction& instruction) const {
    if (!instruction.isStore && !instruction.isBranch && instruction.rt != 0) instruction.modifiesGPR = true;
}

void R5900Decoder::decodeJType(Instruction& instruction) const {
    instruction.isJump = true;
    instruction.hasDelaySlot = true;
    instruction.modifiesControl = true;
    if (instruction.opcode == kOpcodeJal) {
        instruction.isCall = true;
        instruction.modifiesGPR = true;
    }
}

void R5900Decoder::decodeSpecial(Instruction& instruction) const {
    // A first assumption from rd, which the cases below confirm or take back.
    if (instruction.rd != 0) instruction.modifiesGPR = true;
    uint32_t const function = instruction.function;
    if (function == 8) {  // JR
        instruction.isJump = true;
        instruction.hasDelaySlot = true;
        instruction.modifiesControl = true;
        // JR has no destination, so a non-zero rd field must not count as a write.
        instruction.modifiesGPR = false;
        // A jump through $ra is taken as a return; for other registers isReturn keeps the value
        // from classify.
        if (instruction.rs == 31) instruction.isReturn = true;
    } else if (function == 9) {  // JALR
        instruction.isJump = true;
        instruction.isCall = true;
        instruction.hasDelaySlot = true;
        instruction.modifiesControl = true;
        // rd is the link register. With rd 0 the return address is discarded, so the link effect
        // that classify may have recorded is cleared, while isCall stays set.
        instruction.modifiesGPR = instruction.rd != 0;
    } else if (kSpecialControlOnly.contains(function)) {
        instruction.modifiesGPR = false;
        instruction.modifiesControl = true;
    } else if (kSpecialMultiplies.contains(function)) {
        instruction.modifiesGPR = instruction.rd != 0;
        instruction.modifiesControl = true;
    } else if (!kSpecialUnrefined.contains(function) && instruction.rd == 0) {
        // Writes to $zero are lost. The all-zero word, NOP, ends here: function 0 and rd 0.
        instruction.modifiesGPR = false;
    }
}

void R5900Decoder::decodeRegimm(Instruction& instruction) const {
    uint32_t const rt = instruction.rt;
    if ((rt >= 8 && rt <= 12) || rt == 14) {  // trap-immediates
        instruction.modifiesControl = true;
    } else if (rt >= 16 && rt <= 19) {  // BLTZAL, BGEZAL, BLTZALL, BGEZALL
        instruction.isBranch = true;
        instruction.isCall = true;
        instruction.hasDelaySlot = true;
        instruction.modifiesGPR = true;
        instruction.modifiesControl = true;
    } else if (rt == 24 || rt == 25) {  // MTSAB, MTSAH
        instruction.isMultimedia = true;
        instruction.modifiesControl = true;
    } else if (rt <= 3) {  // BLTZ, BGEZ, BLTZL, BGEZL
        instruction.isBranch = true;
        instruction.hasDelaySlot = true;
        instruction.modifiesControl = true;
    } else {
        std::fprintf(stderr, "Unknown REGIMM instruction: %x\n", instruction.raw);
    }
}

void R5900Decoder::decodeCOP0(Instruction& instruction) const {
    instruction.modifiesControl = true;
    if (instruction.rs == 0) {  // MFC0
        if (instruction.rt != 0) instruction.modifiesGPR = true;
    } else if (instruction.rs == 16 && instruction.function == 24) {  // ERET
        instruction.isReturn = true;
        instruction.hasDelaySlot = false;
    } else if (instruction.rs == 8) {  // BC0x
        instruction.isBranch = true;
        instruction.hasDelaySlot = true;
    }
}

void R5900Decoder::decodeCOP1(Instruction& instruction) const {
    uint32_t const rs = instruction.rs;
    if (rs == 0 || rs == 2) {  // MFC1, CFC1
        if (instruction.rt != 0) instruction.modifiesGPR = true;
    } else if (rs == 8) {  // BC1x
        instruction.isBranch = true;
        instruction.hasDelaySlot = true;
        instruction.modifiesControl = true;
        return;
    } else if (rs == 16 || rs == 20 || rs == 21) {
        instruction.modifiesFPR = true;
    }
    if (rs == 6 || (rs == 16 && instruction.function > 47)) instruction.modifiesControl = true;  // CTC1, compares
}

void R5900Decoder::decodeCOP2(Instruction& instruction) const {
    instruction.isVU = true;
    instruction.isMultimedia = true;
    uint32_t const raw = instruction.raw;
    // The top bit of rs separates macro operations from register transfers and branches. The lower
    // four bits are then the destination mask, so an rs of 31 gives a vectorField of 15.
    if (instruction.rs >= 16) {  // VU0 macro operation
        instruction.vectorField = static_cast<uint8_t>(bits(raw, 21, 4));
        // Functions 0x3C to 0x3F lead to the special-2 table, where sa supplies the upper five
        // bits of the code and the function's low two bits the rest. With sa 11 and function 0x3F
        // the code is 11 * 4 + 3 = 47, VNOP.
        bool const special2 = (instruction.function & 0x3C) == 0x3C;
        uint32_t const code = special2 ? bits(raw, 6, 5) << 2 | bits(raw, 0, 2) : instruction.function;
        // fsf and ftf occupy the same four bits as the destination mask, so for these operations
        // vectorField holds the two selectors instead of a mask.
        if (kVuFsfCodes.contains(code)) instruction.fsf = static_cast<uint8_t>(bits(raw, 21, 2));
        if (kVuFtfCodes.contains(code)) instruction.ftf = static_cast<uint8_t>(bits(raw, 23, 2));
        // Both effects are assumed first, and the cases below withdraw those that do not apply; an
        // operation not named below keeps both.
        instruction.modifiesVFR = true;
        instruction.modifiesControl = true;
        if (special2) {
            if (kVu2NoControl.contains(code)) instruction.modifiesControl = false;
            if (kVu2NoVfr.contains(code)) instruction.modifiesVFR = false;
            if (kVu2WritesQ.contains(code)) instruction.writesQ = true;
            switch (code) {
            case 47:  // VNOP
                instruction.modifiesVFR = false;
                instruction.modifiesControl = false;
                break;
            case 60:  // VMTIR
                instruction.modifiesVFR = false;
                // The integer register write shows in movesToVIR, and modifiesVIR is not set here,
                // so code looking for integer register writes must test both.
                instruction.movesToVIR = true;
                break;
            case 61:  // VMFIR
                // The move goes from an integer to a vector register, so the modifiesVFR set above
                // stays.
                instruction.modifiesVIR = false;
                break;
            case 62:  // VILWR
                instruction.modifiesVFR = false;
                instruction.modifiesVIR = true;
                instruction.isLoad = true;
                break;
            case 63:  // VISWR
                instruction.modifiesVFR = false;
                instruction.modifiesVIR = false;
                instruction.isStore = true;
                instruction.modifiesMemory = true;
                break;
            default:
                break;
            }
        } else if (code >= 48 && code <= 53) {  // integer operations
            // The result goes to an integer register; modifiesControl keeps the value assumed
            // above.
            instruction.modifiesVFR = false;
            instruction.modifiesVIR = true;
        }
        return;
    }
    switch (instruction.rs) {
    case 1:  // QMFC2
    case 2:  // CFC2
        if (instruction.rt != 0) instruction.modifiesGPR = true;
        break;
    case 5:  // QMTC2
        instruction.modifiesVFR = true;
        break;
    case 6:  // CTC2
        instruction.modifiesControl = true;
        break;
    case 8:  // BC2x
        instruction.isBranch = true;
        instruction.hasDelaySlot = true;
        instruction.modifiesControl = true;
        break;
    default:
        break;
    }
}

void R5900Decoder::decodeMMI(Instruction& instruction) const {
    instruction.isMMI = true;
    instruction.isMultimedia = true;
    // This assignment replaces the table's answer, so an MMI word counts as writing a GPR through
    // rd alone. The sub-decoders called below may still clear it.
    instruction.modifiesGPR = instruction.rd != 0;
    uint32_t const function = instruction.function;
    if (kMmiControl.contains(function)) {
        instruction.modifiesControl = true;
    } else if (kMmiHiLoReads.contains(function)) {
        instruction.modifiesControl = false;
    } else if (kMmiControlOnly.contains(function)) {
        instruction.modifiesGPR = false;
        instruction.modifiesControl = true;
    } else if (kMmiUnrefined.contains(function)) {
        // Classified by the table alone.
    } else if (function == 8) {
        decodeMMI0(instruction);
    } else if (function == 40) {
        decodeMMI1(instruction);  // isMultimedia, which it may set, is set already
    } else if (function == 9) {
        decodeMMI2(instruction);
    } else if (function == 41) {
        decodeMMI3(instruction);
    } else if (function == 48) {
        decodePMFHL(instruction);
    } else {
        // An unknown function is reported but does not stop decoding; the record keeps the flags
        // set so far.
        std::fprintf(stderr, "Unknown MMI function: %x\n", function);
    }
}

void R5900Decoder::decodeMMI0(Instruction& instruction) const {
    instruction.mmiType = 0;
    // sa selects the operation within the group; the GPR effect was already settled from rd by
    // decodeMMI.
    instruction.mmiFunction = static_cast<uint8_t>(instruction.sa);
}

void R5900Decoder::decodeMMI1(Instruction& instruction) const {
    instruction.mmiType = 1;
    instruction.mmiFunction = static_cast<uint8_t>(instruction.sa);
    if (instruction.sa == 27) instruction.isMultimedia = true;
}

void R5900Decoder::decodeMMI2(Instruction& instruction) const {
    instruction.mmiType = 2;
    instruction.mmiFunction = static_cast<uint8_t>(instruction.sa);
    // These operations also write HI and LO, so modifiesControl is added while the GPR effect from
    // rd stays.
    if (kMmi2HiLoWriters.contains(instruction.sa)) {
        instruction.isMultimedia = true;
        instruction.modifiesControl = true;
    }
}

void R5900Decoder::decodeMMI3(Instruction& instruction) const {
    instruction.mmiType = 3;
    instruction.mmiFunction = static_cast<uint8_t>(instruction.sa);
    if (kMmi3HiLoWriters.contains(instruction.sa)) {
        instruction.isMultimedia = true;
        instruction.modifiesControl = true;
    } else if (kMmi3HiLoMoves.contains(instruction.sa)) {
        // PMTHI and PMTLO copy a GPR into HI or LO, so the GPR effect assumed from rd is
        // withdrawn.
        instruction.modifiesGPR = false;
        instruction.modifiesControl = true;
    }
}

void R5900Decoder::decodePMFHL(Instruction& instruction) const {
    // The variation is in sa, as the sub-operation is for the MMI groups, but it is recorded
    // separately and mmiType is left alone.
    instruction.pmfhlVariation = pmfhlVariationOf(instruction.sa);
}

}  // namespace eegen
