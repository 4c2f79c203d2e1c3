// Control-flow analysis of one function: its labels, re-entry points and the jump tables of its switches.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

#include "branch_kinds.h"
#include "eegen/code_generator.h"
#include "instruction_fields.h"

namespace eegen {

namespace {

namespace mips = orvane::mips;

// The instructions of a switch's table read, by the table's names for them.
struct TableReadIds {
    mips::InstrId addiu = mips::findInstrId("addiu"), slti = mips::findInstrId("slti"),
                  sltiu = mips::findInstrId("sltiu"), ori = mips::findInstrId("ori"), lui = mips::findInstrId("lui"),
                  lw = mips::findInstrId("lw"), lwu = mips::findInstrId("lwu"), sll = mips::findInstrId("sll"),
                  nop = mips::findInstrId("nop"), addu = mips::findInstrId("addu");
};

const TableReadIds& ids() {
    static const TableReadIds table;
    return table;
}

bool is(const Instruction& i, mips::InstrId id) { return mips::idOf(i.raw) == id; }

// SLL, NOP among them: the shift of a table index.
bool isShiftLeft(const Instruction& i) { return is(i, ids().sll) || is(i, ids().nop); }

// Whether an instruction may write the general register, its link included.
bool mayWrite(const Instruction& i, uint32_t reg) { return ((writtenOrLinked(i) >> reg) & 1u) != 0; }

constexpr std::size_t kLoadWindow = 20;
constexpr std::size_t kAddWindow = 10;
constexpr std::size_t kLuiWindow = 20;
constexpr std::size_t kShiftWindow = 10;
constexpr std::size_t kBoundsWindow = 30;
constexpr uint32_t kMaxTableEntries = 1000;
constexpr uint32_t kStackPointer = 29;
constexpr int64_t kUnknownDepth = INT64_MAX;

// The instructions of a table read, by index: SLL, ADDU, LW and JR.
struct TableRead {
    std::size_t shift, add, load, jump;
};

// One analysis run: the function, its decoded addresses and the result being filled.
class Analysis {
public:
    // `hoistedBases` lets a table base come from a LUI farther back than the usual window. In the fast mode a
    // register call that is not a table jump leaves the function's labels alone: that mode calls its target through
    // the runtime's function table, never a label of this function. So does a jump that calls another function in
    // the caller's place, and `guessTables` lets a switch whose base cannot be followed take its table from the
    // addresses the function builds.
    Analysis(const Function& function, const std::vector<Instruction>& instructions,
             const std::vector<Function>* functions, const std::vector<Section>& sections,
             const std::unordered_map<uint32_t, std::vector<uint32_t>>& configuredJumpTables, bool fastMode,
             bool hoistedBases, bool guessTables)
        : function_(function), instructions_(instructions), functions_(functions), sections_(sections),
          configuredJumpTables_(configuredJumpTables), fastMode_(fastMode), hoistedBases_(hoistedBases),
          guessTables_(guessTables) {}

    AnalysisResult run() {
        indexAddresses();
        std::vector<std::size_t> indirectJumps;
        for (std::size_t i = 0; i < instructions_.size(); ++i) {
            if (isIndirectJump(instructions_[i])) {
                indirectJumps.push_back(i);
            }
        }
        for (const Instruction& instruction : instructions_) {
            addDirectTargets(instruction);
        }
        std::vector<std::size_t> open;
        for (std::size_t index : indirectJumps) {
            const Instruction& jump = instructions_[index];
            if (!resolveIndirectJump(jump) &&
                !(fastMode_ && (isJalr(jump) || (guessTables_ && resolveFromBuiltAddresses(index))))) {
                open.push_back(index);
            }
        }
        // Once every table is known, so that the frame is followed into the cases.
        const bool unresolved = std::any_of(open.begin(), open.end(),
                                            [&](std::size_t index) { return !fastMode_ || !isSiblingCall(index); });
        if (unresolved) {
            for (const Instruction& instruction : instructions_) {
                if (instruction.address >= function_.start && instruction.address < function_.end) {
                    result_.labels.insert(instruction.address);
                    result_.fallbackEntries.insert(instruction.address);
                }
            }
        }
        return std::move(result_);
    }

private:
    // A list of consecutive words (the usual case) is indexed by arithmetic; any other list through a hash map.
    void indexAddresses() {
        const uint32_t base = instructions_.empty() ? 0 : instructions_.front().address;
        consecutive_ = true;
        for (std::size_t i = 0; i < instructions_.size() && consecutive_; ++i) {
            consecutive_ = instructions_[i].address == base + static_cast<uint32_t>(i) * 4;
        }
        if (consecutive_) {
            firstAddress_ = base;
            return;
        }
        firstIndexByAddress_.reserve(instructions_.size());
        for (std::size_t i = 0; i < instructions_.size(); ++i) {
            firstIndexByAddress_.try_emplace(instructions_[i].address, i);
        }
    }

    // The index of the first instruction at an address, if one has it.
    std::optional<std::size_t> indexOf(uint32_t address) const {
        if (consecutive_) {
            const uint32_t offset = address - firstAddress_;  // wraps far out of range below the first address
            if (offset % 4 != 0 || offset / 4 >= instructions_.size()) {
                return std::nullopt;
            }
            return offset / 4;
        }
        const auto found = firstIndexByAddress_.find(address);
        if (found == firstIndexByAddress_.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    bool isInternal(uint32_t address) const {
        return address >= function_.start && address < function_.end && indexOf(address).has_value();
    }

    void addReentryLabel(uint32_t address) {
        result_.labels.insert(address);
        result_.reentryPoints.insert(address);
    }

    void addTarget(uint32_t target, uint32_t from) {
        if (!isInternal(target)) {
            applyCrossFunctionRule(target);
            return;
        }
        result_.labels.insert(target);
        if (target <= from && target != function_.start) {
            addReentryLabel(target);
        }
    }

    // A call comes back after its delay slot through the runtime when the callee returns by JR $ra, a local
    // subroutine reached by BAL (BGEZAL $zero) or BLTZAL as much as another function.
    void addDirectTargets(const Instruction& instruction) {
        const std::optional<uint32_t> target = directTarget(instruction);
        if (!target) {
            return;
        }
        addTarget(*target, instruction.address);
        const bool links = isDirectCall(instruction) || isLinkingBranch(instruction);
        if (links && isInternal(instruction.address + 8)) {
            addReentryLabel(instruction.address + 8);
        }
    }

    void applyCrossFunctionRule(uint32_t target) {
        if (functions_ == nullptr) {
            return;
        }
        const auto inCode = std::find_if(sections_.begin(), sections_.end(), [&](const Section& section) {
            return section.isCode && sectionHolds(section, target);
        });
        if (inCode == sections_.end()) {
            return;
        }
        const Function* chosen = nullptr;
        for (const Function& candidate : *functions_) {
            if (!candidate.isRecompiled || candidate.isStub || candidate.isLibraryStub) {
                continue;
            }
            if (target < candidate.start || target >= candidate.end) {
                continue;
            }
            if (candidate.name.rfind("entry_") == 0) {
                continue;  // a name starting with its only "entry_" marks an entry wrapper
            }
            if (chosen == nullptr || candidate.start > chosen->start) {
                chosen = &candidate;
            }
        }
        if (chosen != nullptr && target != chosen->start && chosen->start != function_.start) {
            result_.crossFunctionEntries.insert(target);
        }
    }

    static bool sectionHolds(const Section& section, uint32_t address) {
        return address >= section.address && uint64_t{address} < uint64_t{section.address} + section.size;
    }

    // The nearest index in [max(before - window, 0), before) whose instruction satisfies the predicate.
    template <typename Predicate>
    std::optional<std::size_t> findBefore(std::size_t before, std::size_t window, Predicate predicate) const {
        const std::size_t lowest = before > window ? before - window : 0;
        for (std::size_t i = before; i > lowest; --i) {
            if (predicate(instructions_[i - 1])) {
                return i - 1;
            }
        }
        return std::nullopt;
    }

    bool resolveIndirectJump(const Instruction& jump) {
        if (isJalr(jump) && isInternal(jump.address + 8)) {
            addReentryLabel(jump.address + 8);
        }
        const std::optional<std::size_t> jumpIndex = indexOf(jump.address);
        if (!jumpIndex) {
            return false;
        }
        const std::optional<std::size_t> loadIndex = tableLoad(*jumpIndex);
        const std::optional<std::size_t> addIndex = loadIndex ? addressAdd(*loadIndex) : std::nullopt;
        if (!addIndex) {
            return false;
        }
        const Instruction& load = instructions_[*loadIndex];
        const Instruction& add = instructions_[*addIndex];
        const auto readsAddOperand = [&](uint32_t reg) { return reg == add.rs || reg == add.rt; };
        const auto isBaseLui = [&](const Instruction& i) { return is(i, ids().lui) && readsAddOperand(i.rt); };
        std::optional<std::size_t> luiIndex = findBefore(*addIndex, kLuiWindow, isBaseLui);
        if (!luiIndex && hoistedBases_) {
            luiIndex = findBefore(*addIndex, *addIndex, isBaseLui);
            if (luiIndex && !baseHoldsLuiValue(*luiIndex, *addIndex)) {
                luiIndex.reset();
            }
        }
        if (!luiIndex) {
            return false;
        }
        const uint32_t tableAddress = tableBase(*luiIndex, *addIndex) + load.simmediate;

        if (resolveFromConfiguration(jump, tableAddress)) {
            return true;
        }

        const std::optional<std::size_t> shiftIndex = indexShift(*addIndex);
        if (!shiftIndex) {
            return false;
        }
        const std::optional<uint32_t> guarded = guardedCount(*shiftIndex, *jumpIndex);
        if (!guarded) {
            return false;
        }
        const uint32_t count = *guarded;
        if (count == 0 || count > kMaxTableEntries) {
            return false;
        }
        const Section* holder = resolveFromSection(jump, tableAddress, count);
        if (holder == nullptr) {
            return false;
        }
        if (holder->readOnly && !isJalr(jump)) {
            noteTableJump({*shiftIndex, *addIndex, *loadIndex, *jumpIndex},
                          {{tableAddress - load.simmediate, wordsAt(*holder, tableAddress, count)}});
        }
        return true;
    }

    // The LW of a table read that feeds the JR at the index.
    std::optional<std::size_t> tableLoad(std::size_t jumpIndex) const {
        const uint32_t target = instructions_[jumpIndex].rs;
        return findBefore(jumpIndex, kLoadWindow, [&](const Instruction& i) {
            return (is(i, ids().lw) || is(i, ids().lwu)) && i.rt == target;
        });
    }

    // The ADDU that makes the address the LW at the index reads.
    std::optional<std::size_t> addressAdd(std::size_t loadIndex) const {
        const uint32_t address = instructions_[loadIndex].rs;
        return findBefore(loadIndex, kAddWindow,
                          [&](const Instruction& i) { return is(i, ids().addu) && i.rd == address; });
    }

    // The SLL that scales the index for the ADDU at the index.
    std::optional<std::size_t> indexShift(std::size_t addIndex) const {
        const Instruction& add = instructions_[addIndex];
        const auto shift = findBefore(addIndex, kShiftWindow, [&](const Instruction& i) {
            return isShiftLeft(i) && (i.rd == add.rs || i.rd == add.rt);
        });
        return shift && instructions_[*shift].rt != 0 ? shift : std::nullopt;
    }

    // The SLL, ADDU and LW of a table read that feeds the JR at the index, when the code shows one.
    std::optional<TableRead> tableReadOf(std::size_t jumpIndex) const {
        const std::optional<std::size_t> load = tableLoad(jumpIndex);
        const std::optional<std::size_t> add = load ? addressAdd(*load) : std::nullopt;
        const std::optional<std::size_t> shift = add ? indexShift(*add) : std::nullopt;
        if (!shift) {
            return std::nullopt;
        }
        return TableRead{*shift, *add, *load, jumpIndex};
    }

    // A switch whose table base the walk above cannot follow: the base kept on the stack, held in a register that
    // other code of the function uses too, or a switch re-entered between its bound check and its jump (newlib's
    // printf, SQLite's bytecode loop). Its table is then taken to be at an address the function builds, plus the
    // load's offset: read-only words that all point into the function, as many as the guard says, or as far as they
    // do without one. Every such table is kept. The emitted jump checks the guess: the index goes to a table's label
    // only while the base holds that table's address, any other loaded address goes to the label of that address,
    // and an address without one leaves the function, where the runtime stops at it if it is no entry.
    bool resolveFromBuiltAddresses(std::size_t jumpIndex) {
        const std::optional<TableRead> read = tableReadOf(jumpIndex);
        if (!read) {
            return false;
        }
        const uint32_t offset = instructions_[read->load].simmediate;
        const std::optional<uint32_t> bound = guardedCount(read->shift, jumpIndex);
        std::vector<TableJump::Table> tables;
        std::vector<uint32_t> targets;
        for (uint32_t base : builtAddresses()) {
            std::vector<uint32_t> entries = internalWordsAt(base + offset, bound);
            for (uint32_t entry : entries) {
                if (std::find(targets.begin(), targets.end(), entry) == targets.end()) {
                    targets.push_back(entry);
                }
            }
            if (!entries.empty()) {
                tables.push_back({base, std::move(entries)});
            }
        }
        if (!storeTable(instructions_[jumpIndex], std::move(targets))) {
            return false;
        }
        noteTableJump(*read, std::move(tables));
        return true;
    }

    // The addresses the function builds: each LUI's value, and that value with the low half an ADDIU or ORI adds to
    // the LUI's register before anything else writes it.
    const std::vector<uint32_t>& builtAddresses() {
        if (builtAddressesFound_) {
            return builtAddresses_;
        }
        builtAddressesFound_ = true;
        for (std::size_t i = 0; i < instructions_.size(); ++i) {
            const Instruction& lui = instructions_[i];
            if (!is(lui, ids().lui)) {
                continue;
            }
            const uint32_t high = lui.immediate << 16;
            builtAddresses_.push_back(high);
            for (std::size_t j = i + 1; j < instructions_.size() && j - i <= kLuiWindow; ++j) {
                const Instruction& low = instructions_[j];
                if (low.rs == lui.rt && (is(low, ids().addiu) || is(low, ids().ori))) {
                    builtAddresses_.push_back(high + (is(low, ids().ori) ? low.immediate : low.simmediate));
                }
                if (mayWrite(low, lui.rt)) {
                    break;
                }
            }
        }
        std::sort(builtAddresses_.begin(), builtAddresses_.end());
        builtAddresses_.erase(std::unique(builtAddresses_.begin(), builtAddresses_.end()), builtAddresses_.end());
        return builtAddresses_;
    }

    // The words of a read-only table at the address that all point into the function: `count` of them, or none when
    // one of those does not; without a count, those up to the first that does not.
    std::vector<uint32_t> internalWordsAt(uint32_t address, std::optional<uint32_t> count) const {
        const auto holder = std::find_if(sections_.begin(), sections_.end(), [&](const Section& section) {
            return section.readOnly && section.data != nullptr && sectionHolds(section, address);
        });
        if (holder == sections_.end() || address % 4 != 0 || (count && (*count == 0 || *count > kMaxTableEntries))) {
            return {};
        }
        const uint64_t available = (uint64_t{holder->address} + holder->size - address) / 4;
        const uint64_t limit = std::min<uint64_t>(count.value_or(kMaxTableEntries), available);
        std::vector<uint32_t> words;
        for (uint64_t i = 0; i < limit; ++i) {
            const uint32_t word = readLittleEndian32(holder->data + (address - holder->address) + i * 4);
            if (!isInternal(word)) {
                break;
            }
            words.push_back(word);
        }
        if (count && words.size() != *count) {
            return {};
        }
        return words;
    }

    // A jump through a register made where the function has no frame (it never makes one, has not made it yet, or
    // has given it back, in the jump's delay slot at the latest): the call of another function in the caller's
    // place that compilers make of `return f(...)` through a pointer. A jump that reads a table (a switch, or an
    // array of pointers) counts only when the frame is given back in the straight code just before it or in its
    // slot, as a switch never does. A guess, not a proof: should the jump go into this function after all, the
    // runtime finds no entry there and stops with the address.
    bool isSiblingCall(std::size_t jumpIndex) {
        if (jumpIndex + 1 >= instructions_.size()) {
            return false;
        }
        const Instruction& slot = instructions_[jumpIndex + 1];
        const int64_t depth = stackDepths()[jumpIndex];
        if (depth == kUnknownDepth || stackChange(slot) == kUnknownDepth || depth + stackChange(slot) != 0) {
            return false;
        }
        const auto freesFrame = [](const Instruction& i) {
            const int64_t change = stackChange(i);
            return change > 0 && change != kUnknownDepth;
        };
        if (!tableReadOf(jumpIndex) || freesFrame(slot)) {
            return true;
        }
        for (std::size_t i = jumpIndex; i > 0 && jumpIndex - i < kLoadWindow; --i) {
            if (instructions_[i - 1].hasDelaySlot || (i >= 2 && instructions_[i - 2].hasDelaySlot)) {
                break;
            }
            if (freesFrame(instructions_[i - 1])) {
                return true;
            }
        }
        return false;
    }

    // What an instruction adds to the stack pointer: the immediate of an ADDIU of $sp to itself, kUnknownDepth for
    // any other write of $sp, else 0.
    static int64_t stackChange(const Instruction& i) {
        if (is(i, ids().addiu) && i.rs == kStackPointer && i.rt == kStackPointer) {
            return static_cast<int32_t>(i.simmediate);
        }
        return mayWrite(i, kStackPointer) ? kUnknownDepth : 0;
    }

    // The stack pointer before each instruction, by index, less its value at the function's start, where every way
    // there agrees on it (a table jump's ways among them); kUnknownDepth where they do not, where something else than
    // an ADDIU moved it, or where no way from the start leads.
    const std::vector<int64_t>& stackDepths() {
        if (!stackDepths_.empty()) {
            return stackDepths_;
        }
        const std::vector<std::vector<uint32_t>>& predecessors = predecessorLists();
        std::vector<std::vector<uint32_t>> successors(instructions_.size());
        for (std::size_t i = 0; i < instructions_.size(); ++i) {
            for (const uint32_t before : predecessors[i]) {
                successors[before].push_back(static_cast<uint32_t>(i));
            }
        }
        for (const auto& [jump, targets] : result_.jumpTableTargets) {
            const std::optional<std::size_t> slot = indexOf(jump + 4);
            for (const uint32_t target : targets) {
                if (const std::optional<std::size_t> to = indexOf(target); slot && to) {
                    successors[*slot].push_back(static_cast<uint32_t>(*to));
                }
            }
        }
        constexpr int64_t kUnreached = INT64_MIN;
        std::vector<int64_t> depths(instructions_.size(), kUnreached);
        std::vector<std::size_t> pending;
        if (!instructions_.empty()) {
            depths[0] = 0;
            pending.push_back(0);
        }
        while (!pending.empty()) {
            const std::size_t at = pending.back();
            pending.pop_back();
            const int64_t change = stackChange(instructions_[at]);
            const int64_t after = depths[at] == kUnknownDepth || change == kUnknownDepth ? kUnknownDepth
                                                                                          : depths[at] + change;
            for (const uint32_t next : successors[at]) {
                const int64_t merged = depths[next] == kUnreached || depths[next] == after ? after : kUnknownDepth;
                if (merged != depths[next]) {
                    depths[next] = merged;
                    pending.push_back(next);
                }
            }
        }
        std::replace(depths.begin(), depths.end(), kUnreached, kUnknownDepth);
        stackDepths_ = std::move(depths);
        return stackDepths_;
    }

    // The table's size, from the branch that guards the jump: the nearest branch before it is a BEQ (or BEQL) of a
    // register with $zero, that register is last written by an SLTIU or SLTI of the index the SLL scales, the index
    // does not change between that check and the SLL, and nothing else enters the way from the branch to the jump. An SLTIU elsewhere on the index bounds nothing, so without such a guard
    // the table's size is unknown.
    std::optional<uint32_t> guardedCount(std::size_t shiftIndex, std::size_t jumpIndex) const {
        const auto guardIndex = findBefore(jumpIndex, kBoundsWindow, [](const Instruction& i) { return i.hasDelaySlot; });
        if (!guardIndex) {
            return std::nullopt;
        }
        const Instruction& guard = instructions_[*guardIndex];
        if (factsOf(guard).condition != mips::Condition::equal || (guard.rs == 0) == (guard.rt == 0)) {
            return std::nullopt;
        }
        const uint32_t inRange = guard.rs != 0 ? guard.rs : guard.rt;
        const auto checkIndex = findBefore(*guardIndex, kBoundsWindow,
                                           [&](const Instruction& i) { return mayWrite(i, inRange); });
        if (!checkIndex) {
            return std::nullopt;
        }
        const Instruction& check = instructions_[*checkIndex];
        const uint32_t index = instructions_[shiftIndex].rt;
        if ((!is(check, ids().slti) && !is(check, ids().sltiu)) || check.rs != index ||
            mayWriteBetween(std::min(*checkIndex, shiftIndex), std::max(*checkIndex, shiftIndex), index)) {
            return std::nullopt;
        }
        const uint32_t jumpAddress = instructions_[jumpIndex].address;
        for (const Instruction& other : instructions_) {
            const std::optional<uint32_t> target = directTarget(other);
            if (target && *target > guard.address && *target <= jumpAddress) {
                return std::nullopt;
            }
        }
        return check.immediate;
    }

    // Whether the base register holds what the LUI and the ORI/ADDIU after it build whenever the add runs, for a base
    // set up far ahead of its use (hoisted out of the loop around a switch): walking back from the add along every
    // way in, each way meets the last of those before any other write of the register and before the function's
    // start, and the same holds from that ORI/ADDIU back to the LUI. Writes on ways that never come back to the add
    // (the restore before a return) do not matter. A call is taken to keep the register, as GCC's own code relies
    // on for a callee it has seen (its interprocedural register allocation keeps values in caller-saved registers
    // across such calls), and the walk does not follow jumps through registers into the code: so this is a strong
    // guess, not a proof, and the emitted code compares the base with the table's address before it trusts the
    // index (any other base has the loaded address looked up among the table's words).
    bool baseHoldsLuiValue(std::size_t luiIndex, std::size_t addIndex) {
        const uint32_t base = instructions_[luiIndex].rt;
        std::size_t completion = luiIndex;
        for (std::size_t i = luiIndex + 1; i < addIndex; ++i) {
            const Instruction& other = instructions_[i];
            if ((is(other, ids().ori) || is(other, ids().addiu)) && other.rs == base && other.rt == base) {
                completion = i;
            }
        }
        return everyWayInMeets(addIndex, completion, base) &&
               (completion == luiIndex || everyWayInMeets(completion, luiIndex, base));
    }

    // Whether every way into the instruction at `from` passes through the one at `meet` after the last write of the
    // register on it, and none comes from the function's start without doing so.
    bool everyWayInMeets(std::size_t from, std::size_t meet, uint32_t reg) {
        const std::vector<std::vector<uint32_t>>& predecessors = predecessorLists();
        std::vector<bool> seen(instructions_.size(), false);
        std::vector<std::size_t> pending{from};
        seen[from] = true;
        while (!pending.empty()) {
            const std::size_t at = pending.back();
            pending.pop_back();
            if (at == 0) {
                return false;  // entered at the start with whatever the caller left in the register
            }
            for (const uint32_t before : predecessors[at]) {
                if (before == meet || seen[before]) {
                    continue;
                }
                if (mayWrite(instructions_[before], reg)) {
                    return false;
                }
                seen[before] = true;
                pending.push_back(before);
            }
        }
        return true;
    }

    // The instructions that may run just before each one, by index: the one before it in the text unless that is
    // the delay slot of a transfer that does not fall through, the delay slot of each branch or jump that goes there,
    // and for a likely branch the branch itself (the way past it skips its slot). Jumps through registers add none.
    const std::vector<std::vector<uint32_t>>& predecessorLists() {
        if (!predecessors_.empty() || instructions_.empty()) {
            return predecessors_;
        }
        predecessors_.resize(instructions_.size());
        const auto link = [&](std::size_t from, std::optional<std::size_t> to) {
            if (to) {
                predecessors_[*to].push_back(static_cast<uint32_t>(from));
            }
        };
        for (std::size_t i = 0; i < instructions_.size(); ++i) {
            const Instruction& b = instructions_[i];
            const std::optional<std::size_t> next = indexOf(b.address + 4);
            if (!b.hasDelaySlot || !next) {
                link(i, next);
                continue;
            }
            // The branch runs its slot (a likely one only when taken); the slot then goes on as the branch says.
            link(i, next);
            const std::optional<std::size_t> after = indexOf(b.address + 8);
            const bool links = isDirectCall(b) || isJalr(b) || isLinkingBranch(b);
            const bool fallsThrough = links || (b.isBranch && !isAlwaysTaken(b));
            if (isLikelyBranch(b)) {
                link(i, after);
            } else if (fallsThrough) {
                link(*next, after);
            }
            if (const std::optional<uint32_t> target = directTarget(b); target && isInternal(*target)) {
                link(*next, indexOf(*target));
            }
            i = *next;  // the slot's way on is the branch's
        }
        return predecessors_;
    }

    // LUI immediate × 65536 plus the last ORI/ADDIU that builds on the LUI register before the add.
    uint32_t tableBase(std::size_t luiIndex, std::size_t addIndex) const {
        const Instruction& lui = instructions_[luiIndex];
        uint32_t low = 0;
        for (std::size_t i = luiIndex + 1; i < addIndex; ++i) {
            const Instruction& candidate = instructions_[i];
            if (candidate.rs != lui.rt || candidate.rt != lui.rt) {
                continue;
            }
            if (is(candidate, ids().ori)) {
                low = candidate.immediate;
            } else if (is(candidate, ids().addiu)) {
                low = candidate.simmediate;
            }
        }
        return (lui.immediate << 16) + low;
    }

    bool resolveFromConfiguration(const Instruction& jump, uint32_t tableAddress) {
        const auto configured = configuredJumpTables_.find(tableAddress);
        if (configured == configuredJumpTables_.end()) {
            return false;
        }
        std::vector<uint32_t> targets;
        for (uint32_t target : configured->second) {  // already sorted and unique
            if (isInternal(target)) {
                targets.push_back(target);
            } else {
                applyCrossFunctionRule(target);
            }
        }
        return storeTable(jump, std::move(targets));
    }

    // Records the read when nothing between its four instructions can change what they compute: the words are
    // consecutive, none but the JR has a delay slot, none rewrites the register the next one reads, and a likely
    // branch does not hold the SLL in its slot (that SLL would not run on the way past the branch).
    void noteTableJump(const TableRead& read, std::vector<TableJump::Table> tables) {
        const Instruction& shift = instructions_[read.shift];
        const Instruction& add = instructions_[read.add];
        const Instruction& load = instructions_[read.load];
        const Instruction& jump = instructions_[read.jump];
        if (shift.sa != 2 || shift.rd == 0 || (add.rs == shift.rd) == (add.rt == shift.rd) ||
            jump.address - shift.address != (read.jump - read.shift) * 4 ||
            (read.shift > 0 && isLikelyBranch(instructions_[read.shift - 1]))) {
            return;
        }
        for (std::size_t i = read.shift; i < read.jump; ++i) {
            if (instructions_[i].hasDelaySlot) {
                return;
            }
        }
        if (mayWriteBetween(read.shift, read.add, shift.rd) || mayWriteBetween(read.add, read.load, add.rd) ||
            mayWriteBetween(read.load, read.jump, load.rt)) {
            return;
        }
        TableJump table;
        table.shiftAddress = shift.address;
        table.addAddress = add.address;
        table.indexRegister = shift.rt;
        table.baseRegister = add.rs == shift.rd ? add.rt : add.rs;
        table.tables = std::move(tables);
        result_.tableJumps[jump.address] = std::move(table);
    }

    // `count` words from the address, which the section holds.
    static std::vector<uint32_t> wordsAt(const Section& holder, uint32_t address, uint32_t count) {
        std::vector<uint32_t> words;
        for (uint32_t i = 0; i < count; ++i) {
            words.push_back(readLittleEndian32(holder.data + (address - holder.address) + uint64_t{i} * 4));
        }
        return words;
    }

    // Whether an instruction strictly between the two indices may write the general register.
    bool mayWriteBetween(std::size_t after, std::size_t before, uint32_t reg) const {
        for (std::size_t i = after + 1; i < before; ++i) {
            if (mayWrite(instructions_[i], reg)) {
                return true;
            }
        }
        return false;
    }

    // The section that holds the table, once its targets are stored; null when the table cannot be read.
    const Section* resolveFromSection(const Instruction& jump, uint32_t tableAddress, uint32_t count) {
        const auto holder = std::find_if(sections_.begin(), sections_.end(),
                                         [&](const Section& section) { return sectionHolds(section, tableAddress); });
        if (holder == sections_.end() || holder->data == nullptr) {
            return nullptr;
        }
        const uint64_t offset = tableAddress - holder->address;
        if (offset + uint64_t{count} * 4 > holder->size) {
            return nullptr;  // a table that runs past its section is not used at all
        }
        std::vector<uint32_t> targets;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t value = readLittleEndian32(holder->data + offset + uint64_t{i} * 4);
            if (!isInternal(value)) {
                applyCrossFunctionRule(value);
            } else if (std::find(targets.begin(), targets.end(), value) == targets.end()) {
                targets.push_back(value);
            }
        }
        return storeTable(jump, std::move(targets)) ? &*holder : nullptr;
    }

    bool storeTable(const Instruction& jump, std::vector<uint32_t> targets) {
        if (targets.empty()) {
            return false;
        }
        result_.labels.insert(targets.begin(), targets.end());
        result_.jumpTableTargets[jump.address] = std::move(targets);
        return true;
    }

    static uint32_t readLittleEndian32(const uint8_t* bytes) {
        return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
               (uint32_t{bytes[3]} << 24);
    }

    const Function& function_;
    const std::vector<Instruction>& instructions_;
    const std::vector<Function>* functions_;
    const std::vector<Section>& sections_;
    const std::unordered_map<uint32_t, std::vector<uint32_t>>& configuredJumpTables_;
    bool fastMode_;
    bool hoistedBases_;
    bool guessTables_;
    bool builtAddressesFound_ = false;
    std::vector<uint32_t> builtAddresses_;  // ascending, made when a switch's base cannot be followed
    bool consecutive_ = true;
    uint32_t firstAddress_ = 0;
    std::unordered_map<uint32_t, std::size_t> firstIndexByAddress_;
    std::vector<std::vector<uint32_t>> predecessors_;  // by index, made when a far table base needs them
    std::vector<int64_t> stackDepths_;                  // by index, made when a jump may be a sibling call
    AnalysisResult result_;
};

}  // namespace

void addCrossFunctionTargets(const std::vector<Function>& functions, const Function& function,
                             const std::vector<Instruction>& instructions,
                             std::unordered_map<uint32_t, std::vector<uint32_t>>& entries) {
    for (const Instruction& i : instructions) {
        const std::optional<uint32_t> target = directTarget(i);
        if (!target || (*target >= function.start && *target < function.end)) {
            continue;
        }
        const auto after = std::upper_bound(functions.begin(), functions.end(), *target,
                                            [](uint32_t address, const Function& f) { return address < f.start; });
        if (after == functions.begin()) {
            continue;
        }
        const Function& holder = *std::prev(after);
        if (*target > holder.start && *target < holder.end) {
            entries[holder.start].push_back(*target);
        }
    }
}

AnalysisResult CodeGenerator::collectInternalBranchTargets(const Function& function,
                                                           const std::vector<Instruction>& instructions,
                                                           const std::vector<Function>* functions) const {
    const bool fast = emissionMode == EmissionMode::Fast;
    return Analysis(function, instructions, functions, sections, configuredJumpTables, fast,
                    fast || followHoistedTableBases, guessTableBases)
        .run();
}

}  // namespace eegen
