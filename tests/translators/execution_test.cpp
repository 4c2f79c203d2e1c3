// Runs emitted statements through the test runtime and compares registers and memory with values an R5900 would
// hold, computed here independently (byte by byte, with 128-bit arithmetic, or as literal expectations).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "emitted_templates.h"
#include "ps2_runtime_macros.h"

namespace {

using Words = std::array<uint32_t, 4>;
using Halves = std::array<uint16_t, 8>;
using Floats = std::array<float, 4>;
using Bytes = std::array<uint8_t, 16>;

// Goes through int32_t so that bit 31 fills the upper half: 0x80000000 becomes 0xFFFFFFFF80000000,
// and 1 stays 1.
uint64_t signExtend(uint32_t value) { return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(value))); }

// Owns one guest machine per test: memory, register context and runtime. A test loads registers
// through the setters, calls run on an emitted exec_ function and reads the results back. State
// carries over from one run to the next within a test, so inputs that an instruction overwrites
// must be set again.
class TranslatorsExecution : public ::testing::Test {
protected:
    // VU memory is reached through a free function and not through a member, so writes of an
    // earlier test could still be there. The load from an unwritten slot in
    // QuadLoadsAndStoresStepTheAddressRegister expects zeros and needs this.
    TranslatorsExecution() { std::memset(ps2_test::vuMemory(), 0, ps2_test::kVuMemorySize); }

    void run(RecompiledFunction function) { function(memory.rdram(), ctx.get(), &runtime); }

    // The upper half is written too, with zero unless given, so the rest of an earlier quadword
    // does not survive.
    void setGpr(uint32_t n, uint64_t low, uint64_t high = 0) {
        ctx->gpr[n][0] = low;
        ctx->gpr[n][1] = high;
    }
    uint64_t gpr(uint32_t n) const { return ctx->gpr[n][0]; }
    uint64_t gprHigh(uint32_t n) const { return ctx->gpr[n][1]; }

    // Copies 16 bytes whatever the array type, so only arrays of that size fit. Element 0 becomes
    // the lowest lane: after Words{1, 2, 3, 4} the low half reads 0x0000000200000001.
    template <typename Array>
    void setLanes(uint32_t n, const Array& lanes) {
        std::memcpy(ctx->gpr[n], lanes.data(), 16);
    }
    template <typename Array>
    Array lanes(uint32_t n) const {
        Array out;
        std::memcpy(out.data(), ctx->gpr[n], 16);
        return out;
    }

    void setVf(uint32_t n, Floats values) { std::memcpy(&ctx->vu0_vf[n], values.data(), 16); }
    // Stores raw bits without a float conversion, for registers that hold integers or patterns
    // that must arrive unchanged.
    void setVfWords(uint32_t n, Words values) { std::memcpy(&ctx->vu0_vf[n], values.data(), 16); }
    Floats vf(uint32_t n) const {
        Floats out;
        std::memcpy(out.data(), &ctx->vu0_vf[n], 16);
        return out;
    }
    Words vfWords(uint32_t n) const {
        Words out;
        std::memcpy(out.data(), &ctx->vu0_vf[n], 16);
        return out;
    }
    Floats acc() const {
        Floats out;
        std::memcpy(out.data(), &ctx->vu0_acc, 16);
        return out;
    }
    void setAcc(Floats values) { std::memcpy(&ctx->vu0_acc, values.data(), 16); }

    uint8_t* guest(uint32_t address) { return ps2_test::guestPointer(memory.rdram(), address); }
    // Copying with memcpy allows unaligned addresses and differing types, where access through a
    // cast pointer would be undefined behaviour.
    template <typename T>
    void store(uint32_t address, T value) {
        std::memcpy(guest(address), &value, sizeof(T));
    }
    template <typename T>
    T load(uint32_t address) {
        T value;
        std::memcpy(&value, guest(address), sizeof(T));
        return value;
    }

    ps2_test::GuestMemory memory;
    std::unique_ptr<R5900Context> ctx = std::make_unique<R5900Context>();
    PS2Runtime runtime;
};

// ---- Unaligned loads and stores, against byte-by-byte references ----

constexpr uint32_t kBase = 0x2000;
// Byte i is 0x11 times i + 1, so a misplaced byte shows which one it was, and none equals the 0xA0
// to 0xAF that SetUp puts in memory.
constexpr uint64_t kRegister = 0x8877665544332211ull;

uint8_t byteOf(uint64_t value, unsigned index) { return static_cast<uint8_t>(value >> (8 * index)); }
// The eight bits are cleared first, because OR alone would mix old and new. The constant is 64
// bits wide because index 7 shifts it by 56. withByte(0x1122, 0, 0xFF) is 0x11FF.
uint64_t withByte(uint64_t value, unsigned index, uint8_t byte) {
    return (value & ~(0xFFull << (8 * index))) | (static_cast<uint64_t>(byte) << (8 * index));
}

// One left or right access to a unit of `width` bytes.
struct PartialAccess {
    RecompiledFunction function;
    unsigned width;
    bool left;
};

// The register byte and memory address each byte of an access at offset k of the unit at `unit` pairs: a left
// access covers the register's top k + 1 bytes, from the address down; a right access its low width - k bytes, from
// the address up.
template <typename Visit>
void forEachAccessedByte(const PartialAccess& access, uint32_t unit, uint32_t k, Visit visit) {
    const uint32_t address = unit + k;
    // k must be below width, which keeps width - 1 - i from wrapping. For width 4 and k 1, a left
    // access visits register bytes 3 and 2 at unit + 1 and unit; a right access visits bytes 0, 1
    // and 2 at unit + 1 to unit + 3.
    for (uint32_t i = 0; access.left ? i <= k : i + k < access.width; ++i) {
        if (access.left) {
            visit(access.width - 1 - i, address - i);
        } else {
            visit(i, address + i);
        }
    }
}

class TranslatorsUnaligned : public TranslatorsExecution {
protected:
    // Byte i from kBase holds 0xA0 + i. The 16 bytes contain the unit at kBase + width for both
    // widths, 4 and 8.
    void SetUp() override {
        for (uint32_t i = 0; i < 16; ++i) {
            store<uint8_t>(kBase + i, static_cast<uint8_t>(0xA0 + i));
        }
    }
    uint8_t mem(uint32_t address) { return load<uint8_t>(address); }
};

TEST_F(TranslatorsUnaligned, LeftAndRightLoads) {
    for (const PartialAccess& access : {PartialAccess{exec_lwl, 4, true}, PartialAccess{exec_lwr, 4, false},
                                        PartialAccess{exec_ldl, 8, true}, PartialAccess{exec_ldr, 8, false}}) {
        // The unit starts one width above kBase, so an access that ran below it would pick up
        // other pattern bytes and be noticed.
        const uint32_t unit = kBase + access.width;
        for (uint32_t k = 0; k < access.width; ++k) {
            // Starting from the old register value states the rule for a partial load: bytes it
            // does not visit stay as they were. LWL at offset 1 replaces bytes 3 and 2 of
            // 0x44332211 with 0xA5 and 0xA4, giving 0xA5A42211 before the sign extension.
            uint64_t expected = kRegister;
            forEachAccessedByte(access, unit, k, [&](unsigned registerByte, uint32_t address) {
                expected = withByte(expected, registerByte, mem(address));
            });
            // LWL always writes bit 31 and sign-extends; LWR does only when it loads the whole word.
            if (access.width == 4 && (access.left || k == 0)) {
                // LWR at offsets 1 to 3 skips this, and the upper half of kRegister, 0x88776655,
                // has to remain.
                expected = signExtend(static_cast<uint32_t>(expected));
            }
            setGpr(4, unit + k);
            setGpr(5, kRegister);
            run(access.function);
            EXPECT_EQ(gpr(5), expected) << "width " << access.width << (access.left ? " left" : " right")
                                        << " offset " << k;
        }
    }
}

TEST_F(TranslatorsUnaligned, LeftAndRightStores) {
    for (const PartialAccess& access : {PartialAccess{exec_swl, 4, true}, PartialAccess{exec_swr, 4, false},
                                        PartialAccess{exec_sdl, 8, true}, PartialAccess{exec_sdr, 8, false}}) {
        const uint32_t unit = kBase + access.width;
        for (uint32_t k = 0; k < access.width; ++k) {
            // The store of the previous round changed the pattern, so it is written anew before
            // the expectation is copied from it.
            SetUp();
            uint8_t expected[16];
            for (uint32_t i = 0; i < 16; ++i) {
                expected[i] = mem(kBase + i);
            }
            forEachAccessedByte(access, unit, k, [&](unsigned registerByte, uint32_t address) {
                // SWL at offset 1 puts register byte 3 (0x44) at unit + 1 and byte 2 (0x33) at
                // unit.
                expected[address - kBase] = byteOf(kRegister, registerByte);
            });
            setGpr(4, unit + k);
            setGpr(5, kRegister);
            run(access.function);
            // Comparing the whole pattern also catches a store that touches bytes outside its
            // share of the unit.
            for (uint32_t i = 0; i < 16; ++i) {
                EXPECT_EQ(mem(kBase + i), expected[i]) << "width " << access.width
                                                       << (access.left ? " left" : " right") << " offset " << k
                                                       << " byte " << i;
            }
        }
    }
}

TEST_F(TranslatorsExecution, LoadAndStoreThroughTheRuntime) {
    // The emitted access adds -16 to the base 0x3000. Bit 31 is set so that a load without sign
    // extension fails.
    store<uint32_t>(0x3000 - 16, 0x80000001u);
    setGpr(4, 0x3000);
    run(exec_lw_mmio);
    EXPECT_EQ(gpr(5), 0xFFFFFFFF80000001ull);
    setGpr(5, 0x12345678);
    run(exec_sw_mmio);
    EXPECT_EQ(load<uint32_t>(0x3000 - 16), 0x12345678u);
}

TEST_F(TranslatorsExecution, QuadwordAccessesIgnoreTheLowFourAddressBits) {
    const Words quad = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
    std::memcpy(guest(0x4000), quad.data(), 16);
    setGpr(4, 0x4000);  // offset 8: the quadword at 0x4000 is meant
    run(exec_lq);
    EXPECT_EQ(lanes<Words>(5), quad);
    run(exec_lqc2);
    EXPECT_EQ(vfWords(5), quad);

    setLanes(5, Words{1, 2, 3, 4});
    run(exec_sq);
    EXPECT_EQ(load<uint32_t>(0x4000), 1u);
    EXPECT_EQ(load<uint32_t>(0x400C), 4u);
    // A write at the unrounded address 0x4008 would have spilled its third word into 0x4010.
    EXPECT_EQ(load<uint32_t>(0x4010), 0u);
    setVfWords(5, Words{5, 6, 7, 8});
    run(exec_sqc2);
    EXPECT_EQ(load<uint32_t>(0x4000), 5u);
    EXPECT_EQ(load<uint32_t>(0x4010), 0u);
}

TEST_F(TranslatorsExecution, LoadLinkedAndStoreConditional) {
    store<uint32_t>(0x5000, 0xFFFFFFFEu);
    setGpr(4, 0x5000);
    // LL must load the word sign-extended and also record the flag and the address, since SC
    // succeeds only if both still match.
    run(exec_ll);
    EXPECT_EQ(gpr(5), 0xFFFFFFFFFFFFFFFEull);
    EXPECT_EQ(ctx->llbit, 1u);
    EXPECT_EQ(ctx->lladdr, 0x5000u);

    // On success SC stores, writes 1 into its source register and clears the flag. The source
    // register therefore has to be loaded again before the next SC.
    setGpr(6, 0x1234);
    run(exec_sc);
    EXPECT_EQ(load<uint32_t>(0x5000), 0x1234u);
    EXPECT_EQ(gpr(6), 1u);
    EXPECT_EQ(ctx->llbit, 0u);

    setGpr(6, 0x9999);  // the link is gone: the store fails
    run(exec_sc);
    EXPECT_EQ(load<uint32_t>(0x5000), 0x1234u);
    EXPECT_EQ(gpr(6), 0u);

    // Links 0x5000 again, so that the failure that follows can come only from the differing
    // address.
    run(exec_ll);
    setGpr(4, 0x5004);  // another address fails too
    setGpr(6, 0x7777);
    run(exec_sc);
    EXPECT_EQ(load<uint32_t>(0x5004), 0u);
    EXPECT_EQ(gpr(6), 0u);
}

// ---- Shifts, division, overflow ----

TEST_F(TranslatorsExecution, SixtyFourBitShifts) {
    // Bit 63 is set, so a logical and an arithmetic right shift give different results.
    const uint64_t value = 0x8123456789ABCDEFull;
    setGpr(4, value);
    run(exec_dsll);
    EXPECT_EQ(gpr(3), value << 5);
    // The 32 forms add 32 to the encoded amount; an encoded 4 gives 36.
    run(exec_dsrl32);
    EXPECT_EQ(gpr(3), value >> 36);
    run(exec_dsra);
    EXPECT_EQ(gpr(3), static_cast<uint64_t>(static_cast<int64_t>(value) >> 5));
    run(exec_dsra32);
    EXPECT_EQ(gpr(3), static_cast<uint64_t>(static_cast<int64_t>(value) >> 36));
    // 70 is 64 + 6, and a C++ shift by 70 would be undefined, so the emitted code has to reduce
    // the amount to 6 itself.
    setGpr(5, 70);  // only the low six bits of the amount count
    run(exec_dsllv);
    EXPECT_EQ(gpr(3), value << 6);
    setGpr(5, 63);
    run(exec_dsrav);
    EXPECT_EQ(gpr(3), ~0ull);
    // Shifting 3 left by 31 leaves only bit 31 in the low word, which is then sign-extended. The
    // SRA below moves 0x80000000 right by 4 to 0xF8000000.
    setGpr(4, 3);
    run(exec_sll);
    EXPECT_EQ(gpr(3), 0xFFFFFFFF80000000ull);
    setGpr(4, 0x80000000u);
    run(exec_sra);
    EXPECT_EQ(gpr(3), 0xFFFFFFFFF8000000ull);
}

// C++ leaves division by zero and INT32_MIN / -1 undefined, so the emitted code must produce the
// machine's results itself. LO takes the quotient and HI the remainder; with a zero divisor HI
// keeps the dividend, and LO is -1 for 7 and 1 for -7.
TEST_F(TranslatorsExecution, DivisionEdgeCases) {
    struct Case {
        int32_t dividend, divisor;
        uint64_t lo, hi;
    };
    // The first row truncates toward zero: -7 / 2 is -3 with remainder -1. The last one wraps back
    // to INT32_MIN with remainder 0.
    const Case cases[] = {
        {-7, 2, signExtend(static_cast<uint32_t>(-3)), ~0ull},
        {7, 0, ~0ull, 7},
        {-7, 0, 1, signExtend(static_cast<uint32_t>(-7))},
        {INT32_MIN, -1, signExtend(0x80000000u), 0},
    };
    for (const Case& c : cases) {
        setGpr(4, signExtend(static_cast<uint32_t>(c.dividend)));
        setGpr(5, signExtend(static_cast<uint32_t>(c.divisor)));
        run(exec_div);
        EXPECT_EQ(ctx->lo, c.lo) << c.dividend << " / " << c.divisor;
        EXPECT_EQ(ctx->hi, c.hi) << c.dividend << " / " << c.divisor;
        // The second pipeline gets the same inputs and must give the same answers in lo1 and hi1.
        run(exec_div1);
        EXPECT_EQ(ctx->lo1, c.lo);
        EXPECT_EQ(ctx->hi1, c.hi);
    }
    // Read as unsigned, 0xFFFFFFFF / 2 is 0x7FFFFFFF with remainder 1; a signed division would
    // give 0 and -1.
    setGpr(4, 0xFFFFFFFFu);
    setGpr(5, 2);
    run(exec_divu);
    EXPECT_EQ(ctx->lo, 0x7FFFFFFFu);
    EXPECT_EQ(ctx->hi, 1u);
    setGpr(5, 0);
    run(exec_divu);
    EXPECT_EQ(ctx->lo, ~0ull);
    EXPECT_EQ(ctx->hi, ~0ull);  // the dividend 0xFFFFFFFF, sign-extended
}

TEST_F(TranslatorsExecution, OverflowRaisesAnExceptionAndKeepsTheDestination) {
    struct Case {
        RecompiledFunction function;
        uint64_t rs, rt;
        // 3 where the operation writes rd, 5 for the immediate forms, which write rt.
        uint32_t destination;
        bool overflows;
        // Compared only when overflows is false; the overflowing rows leave it 0.
        uint64_t result;
    };
    const uint64_t max64 = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // The immediate forms add 1, except DADDIU, which adds -1, so max64 + 1 wraps to max64.
    // Operands of opposite sign, such as max64 plus -1, must raise nothing.
    const Case cases[] = {
        {exec_add, 0x7FFFFFFF, 1, 3, true, 0},
        {exec_add, signExtend(0xFFFFFFFFu), 5, 3, false, 4},
        {exec_sub, signExtend(0x80000000u), 1, 3, true, 0},
        {exec_sub, 5, 7, 3, false, ~1ull},
        {exec_addi, 0x7FFFFFFF, 0, 5, true, 0},
        {exec_addi, 41, 0, 5, false, 42},
        {exec_dadd, max64, 1, 3, true, 0},
        {exec_dadd, max64, ~0ull, 3, false, max64 - 1},
        {exec_dsub, max64 + 1, 1, 3, true, 0},
        {exec_dsub, 10, 11, 3, false, ~0ull},
        {exec_daddi, max64, 0, 5, true, 0},
        {exec_daddi, ~0ull, 0, 5, false, 0},
        {exec_daddiu, max64 + 1, 0, 5, false, max64},  // DADDIU wraps without an exception
    };
    for (const Case& c : cases) {
        // The runtime collects exceptions across runs, and the checks below count from an empty
        // list.
        runtime.exceptions.clear();
        setGpr(4, c.rs);
        setGpr(5, c.rt);
        // Marks rd so that a write after an exception is visible. Register 5 needs no mark, since
        // c.rt is its known content.
        setGpr(3, 0xDEAD);
        const uint64_t before = gpr(c.destination);
        run(c.function);
        if (c.overflows) {
            // ASSERT ends the test here, since reading element 0 of an empty list would be
            // undefined.
            ASSERT_EQ(runtime.exceptions.size(), 1u) << c.rs;
            EXPECT_EQ(runtime.exceptions[0], EXCEPTION_INTEGER_OVERFLOW);
            EXPECT_EQ(gpr(c.destination), before);
        } else {
            EXPECT_TRUE(runtime.exceptions.empty()) << c.rs;
            EXPECT_EQ(gpr(c.destination), c.result) << c.rs;
        }
    }
}

// The emitted statement does contain a write to register 0, as the exact-text tests show, so this
// checks that the setter discards it; 5 + 6 would otherwise leave 11.
TEST_F(TranslatorsExecution, RegisterZeroStaysZero) {
    setGpr(4, 5);
    setGpr(5, 6);
    run(exec_addu_zero);
    EXPECT_EQ(gpr(0), 0u);
}

// ---- Multiply and multiply-accumulate into HI/LO ----

TEST_F(TranslatorsExecution, MultiplyAndAccumulate) {
    // -3 times 2^30 is 0xFFFFFFFF40000000, so LO becomes 0x40000000 and HI all ones, both
    // sign-extended from 32 bits.
    setGpr(4, signExtend(static_cast<uint32_t>(-3)));
    setGpr(5, 0x40000000);
    run(exec_mult);
    const int64_t product = -3ll * 0x40000000ll;
    EXPECT_EQ(ctx->lo, signExtend(static_cast<uint32_t>(product)));
    EXPECT_EQ(ctx->hi, signExtend(static_cast<uint32_t>(static_cast<uint64_t>(product) >> 32)));
    EXPECT_EQ(gpr(3), ctx->lo);

    // 77 must survive the form without rd. The unsigned product is 0x3FFFFFFF40000000, with the
    // same low word as the signed one, so only HI separates MULTU from MULT here.
    setGpr(3, 77);
    run(exec_multu_no_rd);
    const uint64_t unsignedProduct = 0xFFFFFFFDull * 0x40000000ull;
    EXPECT_EQ(ctx->lo, signExtend(static_cast<uint32_t>(unsignedProduct)));
    EXPECT_EQ(ctx->hi, signExtend(static_cast<uint32_t>(unsignedProduct >> 32)));
    EXPECT_EQ(gpr(3), 77u);

    struct Case {
        RecompiledFunction function;
        bool isSigned, subtract;
    };
    // HI and LO are reloaded per round because a run overwrites them; registers 4 and 5 still hold
    // the factors. From 0x1FFFFFFF0, MADD gives 0x13FFFFFF0 and MSUB 0x2BFFFFFF0, whose low word
    // has bit 31 set and is sign-extended in LO and register 3.
    for (const Case& c : {Case{exec_madd, true, false}, Case{exec_maddu, false, false}, Case{exec_msub, true, true}}) {
        ctx->hi = 0x00000001;
        ctx->lo = 0xFFFFFFF0;
        const uint64_t start = (1ull << 32) | 0xFFFFFFF0u;  // HI.w0:LO.w0
        // Kept unsigned, so that a sum or difference outside 64 bits wraps instead of being
        // undefined.
        const uint64_t term = c.isSigned ? static_cast<uint64_t>(-3ll * 0x40000000ll) : 0xFFFFFFFDull * 0x40000000ull;
        const uint64_t expected = c.subtract ? start - term : start + term;
        run(c.function);
        EXPECT_EQ(ctx->lo, signExtend(static_cast<uint32_t>(expected)));
        EXPECT_EQ(ctx->hi, signExtend(static_cast<uint32_t>(expected >> 32)));
        EXPECT_EQ(gpr(3), signExtend(static_cast<uint32_t>(expected)));
    }

    // The second pipeline accumulates in its own pair, 10 plus -3 * 2^30, with no rd to write.
    ctx->hi1 = 0;
    ctx->lo1 = 10;
    run(exec_madd1);
    EXPECT_EQ(ctx->lo1, signExtend(static_cast<uint32_t>(10 + product)));
    EXPECT_EQ(ctx->hi1, signExtend(static_cast<uint32_t>(static_cast<uint64_t>(10 + product) >> 32)));
    EXPECT_EQ(gpr(0), 0u);
}

// ---- SA register and funnel shift ----

TEST_F(TranslatorsExecution, ShiftAmountAndFunnelShift) {
    uint8_t bytes[32];  // rt then rs: the 256-bit value rs:rt, lowest byte first
    for (uint32_t i = 0; i < 32; ++i) {
        // The 32 values differ, running from 1 to 218, so a result byte identifies its source
        // position.
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    std::memcpy(ctx->gpr[6], bytes, 16);
    std::memcpy(ctx->gpr[5], bytes + 16, 16);

    struct Case {
        RecompiledFunction setShift;
        uint64_t value;
        uint32_t expectedSa;
    };
    // MTSAB counts bytes and keeps four bits, so 3 and 0x13 both give 24; MTSAH counts halfwords,
    // so 5 gives 80; MTSA takes the bit count and keeps seven bits, so 0x1F8 becomes 0x78.
    for (const Case& c : {Case{exec_mtsab, 3, 24}, Case{exec_mtsab, 0x13, 24}, Case{exec_mtsah, 5, 80},
                          Case{exec_mtsa, 0x1F8, 0x78}}) {
        setGpr(7, c.value);
        run(c.setShift);
        ASSERT_EQ(ctx->sa, c.expectedSa);
        run(exec_qfsrv);
        uint8_t result[16];
        std::memcpy(result, ctx->gpr[4], 16);
        for (uint32_t i = 0; i < 16; ++i) {
            // A shift of 24 drops three bytes from the low end, so result byte 0 is bytes[3] and
            // the top three come from rs. The largest shift here, 120 bits, reads up to bytes[30].
            EXPECT_EQ(result[i], bytes[i + c.expectedSa / 8]) << "shift " << c.expectedSa << " byte " << i;
        }
    }
}

TEST_F(TranslatorsExecution, LeadingSignBitCount) {
    struct Case {
        uint32_t value, count;
    };
    // The count covers the bits after the sign bit that equal it: 0xC0000000 has one, 0x0000FFFF
    // has fifteen, and 0 and all ones reach the maximum of 31.
    const Case cases[] = {{0, 31}, {0xFFFFFFFF, 31}, {1, 30}, {0x80000000, 0}, {0x40000000, 0}, {0xC0000000, 1},
                          {0x0000FFFF, 15}, {0xFFFF0000, 15}};
    // Pairing the values in both halves shows that neither word influences the count of the other.
    for (const Case& low : cases) {
        for (const Case& high : cases) {
            setGpr(5, (static_cast<uint64_t>(high.value) << 32) | low.value);
            run(exec_plzcw);
            EXPECT_EQ(gpr(4), (static_cast<uint64_t>(high.count) << 32) | low.count) << low.value << " " << high.value;
        }
    }
}

// ---- Packed arithmetic and saturation ----

struct PackedCase {
    const char* name;
    RecompiledFunction function;
    // Lanes are listed from the lowest upward.
    Words rs, rt, rd;
};

TEST_F(TranslatorsExecution, PackedWordArithmetic) {
    // Signed saturation stops at 0x7FFFFFFF and 0x80000000: 0 - 0x80000000 in PSUBSW is 2^31 and
    // becomes 0x7FFFFFFF, while PADDW wraps. PEXTLW interleaves the low words with rt first. PEXT5
    // widens 5-bit fields by three zero bits: 2, 1 and 31 become 0x10, 0x08 and 0xF8, and bit 15
    // becomes 0x80 in the top byte.
    const PackedCase cases[] = {
        {"PADDW", exec_paddw, {0xFFFFFFFF, 1, 0x7FFFFFFF, 5}, {1, 2, 1, 6}, {0, 3, 0x80000000, 11}},
        {"PSUBW", exec_psubw, {0, 5, 0x80000000, 9}, {1, 2, 1, 9}, {0xFFFFFFFF, 3, 0x7FFFFFFF, 0}},
        {"PADDSW", exec_paddsw, {0x7FFFFFFF, 0x80000000, 5, 0xFFFFFFFB}, {1, 0xFFFFFFFF, 6, 3},
         {0x7FFFFFFF, 0x80000000, 11, 0xFFFFFFFE}},
        {"PSUBSW", exec_psubsw, {0x80000000, 0x7FFFFFFF, 3, 0}, {1, 0xFFFFFFFF, 5, 0x80000000},
         {0x80000000, 0x7FFFFFFF, 0xFFFFFFFE, 0x7FFFFFFF}},
        {"PCGTW", exec_pcgtw, {0xFFFFFFFF, 2, 5, 0x80000000}, {1, 1, 5, 0x7FFFFFFF}, {0, 0xFFFFFFFF, 0, 0}},
        {"PEXTLW", exec_pextlw, {1, 2, 3, 4}, {5, 6, 7, 8}, {5, 1, 6, 2}},
        {"PABSW", exec_pabsw, {0, 0, 0, 0}, {0x80000000, 0xFFFFFFFB, 7, 0}, {0x7FFFFFFF, 5, 7, 0}},
        {"PADDUW", exec_padduw, {0xFFFFFFFF, 1, 0x80000000, 0}, {1, 2, 0x80000000, 0}, {0xFFFFFFFF, 3, 0xFFFFFFFF, 0}},
        {"PSUBUW", exec_psubuw, {1, 5, 0, 0xFFFFFFFF}, {2, 3, 1, 1}, {0, 2, 0, 0xFFFFFFFE}},
        {"PEXT5", exec_pext5, {0, 0, 0, 0}, {0x8000u | (31u << 10) | (1u << 5) | 2u, 0x7FFF, 0, 0x8000},
         {0x80F80810, 0x00F8F8F8, 0, 0x80000000}},
    };
    for (const PackedCase& c : cases) {
        setLanes(5, c.rs);
        setLanes(6, c.rt);
        run(c.function);
        EXPECT_EQ(lanes<Words>(4), c.rd) << c.name;
    }
}

TEST_F(TranslatorsExecution, PackedHalfwordAndByteArithmetic) {
    struct Case {
        const char* name;
        RecompiledFunction function;
        Halves rs, rt, rd;
    };
    // PMAXH and PMINH compare as signed, so 0xFFFF is -1 and loses to 1 in PMAXH. PADDUH caps
    // 0x8000 + 0x8000 at 0xFFFF, and PSUBUH stops at 0. PPACH keeps the even halfwords, those of
    // rt in the low half. PADSBH subtracts in the lower four lanes and adds in the upper four.
    const Case cases[] = {
        {"PADDSH", exec_paddsh, {0x7FFF, 0x8000, 1, 0xFFFF, 0, 0, 0, 0}, {1, 0xFFFF, 2, 0xFFFF, 0, 0, 0, 0},
         {0x7FFF, 0x8000, 3, 0xFFFE, 0, 0, 0, 0}},
        {"PADDUH", exec_padduh, {0xFFFF, 0x8000, 1, 0, 0, 0, 0, 0}, {1, 0x8000, 2, 0, 0, 0, 0, 0},
         {0xFFFF, 0xFFFF, 3, 0, 0, 0, 0, 0}},
        {"PSUBUH", exec_psubuh, {0, 5, 0x8000, 0, 0, 0, 0, 0}, {1, 3, 0x8001, 0, 0, 0, 0, 0},
         {0, 2, 0, 0, 0, 0, 0, 0}},
        {"PMAXH", exec_pmaxh, {0xFFFF, 2, 0x8000, 0, 0, 0, 0, 0}, {1, 1, 0x7FFF, 0, 0, 0, 0, 0},
         {1, 2, 0x7FFF, 0, 0, 0, 0, 0}},
        {"PMINH", exec_pminh, {0xFFFF, 2, 0x8000, 0, 0, 0, 0, 0}, {1, 1, 0x7FFF, 0, 0, 0, 0, 0},
         {0xFFFF, 1, 0x8000, 0, 0, 0, 0, 0}},
        {"PPACH", exec_ppach, {1, 2, 3, 4, 5, 6, 7, 8}, {11, 12, 13, 14, 15, 16, 17, 18},
         {11, 13, 15, 17, 1, 3, 5, 7}},
        {"PADSBH", exec_padsbh, {10, 10, 10, 10, 10, 10, 10, 10}, {1, 2, 3, 4, 5, 6, 7, 8},
         {9, 8, 7, 6, 15, 16, 17, 18}},
    };
    for (const Case& c : cases) {
        setLanes(5, c.rs);
        setLanes(6, c.rt);
        run(c.function);
        EXPECT_EQ(lanes<Halves>(4), c.rd) << c.name;
    }

    Bytes a{}, b{};
    a[0] = 0x80;  // -128 - 1 saturates at -128
    b[0] = 1;
    a[1] = 0x7F;  // 127 - (-1) saturates at 127
    b[1] = 0xFF;
    a[2] = 5;
    b[2] = 7;
    setLanes(5, a);
    setLanes(6, b);
    run(exec_psubsb);
    const auto difference = lanes<Bytes>(4);
    EXPECT_EQ(difference[0], 0x80);
    EXPECT_EQ(difference[1], 0x7F);
    EXPECT_EQ(difference[2], 0xFE);
    // As unsigned bytes 255 + 1 must stay at 255; a wrap would give 0.
    a[0] = 0xFF;
    b[0] = 1;
    setLanes(5, a);
    setLanes(6, b);
    run(exec_paddub);
    EXPECT_EQ(lanes<Bytes>(4)[0], 0xFF);
}

TEST_F(TranslatorsExecution, HalfwordImmediateShiftsUseFourBits) {
    // 0x8001 shifted by 1 loses its top bit and becomes 2, with nothing carried into the next
    // lane.
    setLanes(6, Halves{1, 0x8001, 3, 4, 5, 6, 7, 0xFFFF});
    run(exec_psllh);  // sa 17 shifts by 1
    EXPECT_EQ(lanes<Halves>(4), (Halves{2, 2, 6, 8, 10, 12, 14, 0xFFFE}));
    // An arithmetic shift by 3 turns -16 into -2 and spreads the sign of 0x80000000, while 1 drops
    // to 0.
    setLanes(6, Words{0x80000000, 8, 0xFFFFFFF0, 1});
    run(exec_psraw);  // sa 3
    EXPECT_EQ(lanes<Words>(4), (Words{0xF0000000, 1, 0xFFFFFFFE, 0}));
}

// ---- HI/LO as 128-bit registers: PMFHL, PMTHL, PMFHI/PMFLO, PMTHI/PMTLO ----

class TranslatorsHiLo : public TranslatorsExecution {
protected:
    // LO words L0..L3 and HI words H0..H3; pipeline 0 holds words 0 and 1, pipeline 1 words 2 and 3.
    void setHiLo(Words lo, Words hi) {
        ctx->lo = (static_cast<uint64_t>(lo[1]) << 32) | lo[0];
        ctx->lo1 = (static_cast<uint64_t>(lo[3]) << 32) | lo[2];
        ctx->hi = (static_cast<uint64_t>(hi[1]) << 32) | hi[0];
        ctx->hi1 = (static_cast<uint64_t>(hi[3]) << 32) | hi[2];
    }
    // Undoes the packing of setHiLo, lowest word first.
    Words loWords() const {
        return {static_cast<uint32_t>(ctx->lo), static_cast<uint32_t>(ctx->lo >> 32), static_cast<uint32_t>(ctx->lo1),
                static_cast<uint32_t>(ctx->lo1 >> 32)};
    }
    Words hiWords() const {
        return {static_cast<uint32_t>(ctx->hi), static_cast<uint32_t>(ctx->hi >> 32), static_cast<uint32_t>(ctx->hi1),
                static_cast<uint32_t>(ctx->hi1 >> 32)};
    }
};

TEST_F(TranslatorsHiLo, PmfhlVariants) {
    // 0x18000 is 98304 and 0xFFFF7FFF is -32769, both outside 16 signed bits, so the halfword
    // forms differ: LH truncates them to 0x8000 and 0x7FFF, SH saturates them to 0x7FFF and
    // 0x8000.
    setHiLo({0x00000000, 0x00018000, 0xFFFFFFFE, 0xFFFF7FFF}, {0x00000001, 0x00000002, 0xFFFFFFFF, 0x00000004});
    // LW gathers the even words, LO before HI in each half of the register, and UW the odd ones.
    run(exec_pmfhl_lw);
    EXPECT_EQ(lanes<Words>(4), (Words{0x00000000, 0x00000001, 0xFFFFFFFE, 0xFFFFFFFF}));
    run(exec_pmfhl_uw);
    EXPECT_EQ(lanes<Words>(4), (Words{0x00018000, 0x00000002, 0xFFFF7FFF, 0x00000004}));
    run(exec_pmfhl_slw);  // HI.w0:LO.w0 = 2^32 saturates; HI.w2:LO.w2 = -2
    // The HI and LO words are read as one 64-bit number and clamped to 32 signed bits; the result
    // is sign-extended over its half of the register.
    EXPECT_EQ(gpr(4), 0x000000007FFFFFFFull);
    EXPECT_EQ(gprHigh(4), 0xFFFFFFFFFFFFFFFEull);
    run(exec_pmfhl_lh);
    EXPECT_EQ(lanes<Halves>(4), (Halves{0x0000, 0x8000, 0x0001, 0x0002, 0xFFFE, 0x7FFF, 0xFFFF, 0x0004}));
    run(exec_pmfhl_sh);
    EXPECT_EQ(lanes<Halves>(4), (Halves{0x0000, 0x7FFF, 0x0001, 0x0002, 0xFFFE, 0x8000, 0xFFFF, 0x0004}));
}

TEST_F(TranslatorsHiLo, MovesOfWholeHiAndLo) {
    setHiLo({1, 2, 3, 4}, {5, 6, 7, 8});
    setLanes(5, Words{0xA, 0xB, 0xC, 0xD});
    run(exec_pmthl_lw);  // words of rs into LO.w0, HI.w0, LO.w2, HI.w2; the others keep their values
    EXPECT_EQ(loWords(), (Words{0xA, 2, 0xC, 4}));
    EXPECT_EQ(hiWords(), (Words{0xB, 6, 0xD, 8}));

    // Both pipelines take part: hi fills the low half of the register and hi1 the high half.
    run(exec_pmfhi);
    EXPECT_EQ(lanes<Words>(4), hiWords());
    run(exec_pmflo);
    EXPECT_EQ(lanes<Words>(4), loWords());

    setLanes(5, Words{0x22222222, 0x11111111, 0x44444444, 0x33333333});
    run(exec_pmthi);
    EXPECT_EQ(ctx->hi, 0x1111111122222222ull);
    EXPECT_EQ(ctx->hi1, 0x3333333344444444ull);
    run(exec_pmtlo);
    EXPECT_EQ(ctx->lo, 0x1111111122222222ull);
    EXPECT_EQ(ctx->lo1, 0x3333333344444444ull);
}

TEST_F(TranslatorsHiLo, WordMultiplies) {
    // Only words 0 and 2 are multiplied. A 64-bit product goes whole into its half of rd and,
    // split and sign-extended, into the LO and HI of its pipeline.
    setLanes(5, Words{2, 0, 3, 0});
    setLanes(6, Words{2, 0, 3, 0});
    run(exec_pmultw);
    EXPECT_EQ(gpr(4), 4u);
    EXPECT_EQ(gprHigh(4), 9u);
    EXPECT_EQ(ctx->lo, 4u);
    EXPECT_EQ(ctx->hi, 0u);
    EXPECT_EQ(ctx->lo1, 9u);
    EXPECT_EQ(ctx->hi1, 0u);

    // -1 times 2 shows the signed reading, and the square of 0x7FFFFFFF is 0x3FFFFFFF00000001,
    // which needs HI.
    setLanes(5, Words{0xFFFFFFFF, 0, 0x7FFFFFFF, 0});
    setLanes(6, Words{2, 0, 0x7FFFFFFF, 0});
    run(exec_pmultw);
    const uint64_t big = 0x7FFFFFFFull * 0x7FFFFFFFull;
    EXPECT_EQ(gpr(4), static_cast<uint64_t>(-2ll));
    EXPECT_EQ(ctx->lo, 0xFFFFFFFFFFFFFFFEull);
    EXPECT_EQ(ctx->hi, ~0ull);
    EXPECT_EQ(ctx->lo1, signExtend(static_cast<uint32_t>(big)));
    EXPECT_EQ(ctx->hi1, signExtend(static_cast<uint32_t>(big >> 32)));

    setHiLo({5, 0, 7, 0}, {0, 0, 1, 0});  // accumulators 5 and 2^32 + 7
    run(exec_pmaddw);
    EXPECT_EQ(gpr(4), 3u);
    EXPECT_EQ(gprHigh(4), (1ull << 32) + 7 + big);
    EXPECT_EQ(ctx->lo, 3u);
    EXPECT_EQ(ctx->hi, 0u);
    // PMADDW has overwritten the accumulators, so they are reloaded; PMSUBW then gives 5 - (-2) =
    // 7.
    setHiLo({5, 0, 7, 0}, {0, 0, 1, 0});
    run(exec_pmsubw);
    EXPECT_EQ(gpr(4), 7u);
    EXPECT_EQ(gprHigh(4), (1ull << 32) + 7 - big);

    setLanes(5, Words{0x10000, 0, 0xFFFFFFFF, 0});
    setLanes(6, Words{0x10000, 0, 0xFFFFFFFF, 0});
    run(exec_pmultuw);
    EXPECT_EQ(gpr(4), 1ull << 32);
    EXPECT_EQ(gprHigh(4), 0xFFFFFFFE00000001ull);
    EXPECT_EQ(ctx->lo, 0u);
    EXPECT_EQ(ctx->hi, 1u);
    EXPECT_EQ(ctx->lo1, 1u);
    // The unsigned multiply also sign-extends the words it keeps in LO and HI: the upper word here
    // is 0xFFFFFFFE.
    EXPECT_EQ(ctx->hi1, 0xFFFFFFFFFFFFFFFEull);
    setHiLo({1, 0, 0, 0}, {0, 0, 0, 0});
    run(exec_pmadduw);
    EXPECT_EQ(gpr(4), (1ull << 32) + 1);
}

TEST_F(TranslatorsHiLo, WordDivides) {
    // Word 0 fills lo and hi and word 2 fills lo1 and hi1, here with a zero divisor; the results
    // follow the rules of DIV.
    setLanes(5, Words{static_cast<uint32_t>(-7), 0, 9, 0});
    setLanes(6, Words{2, 0, 0, 0});
    run(exec_pdivw);
    EXPECT_EQ(ctx->lo, signExtend(static_cast<uint32_t>(-3)));
    EXPECT_EQ(ctx->hi, ~0ull);
    EXPECT_EQ(ctx->lo1, ~0ull);  // 9 / 0
    EXPECT_EQ(ctx->hi1, 9u);
    setLanes(5, Words{0x80000000, 0, static_cast<uint32_t>(-9), 0});
    setLanes(6, Words{0xFFFFFFFF, 0, 0, 0});
    run(exec_pdivw);
    EXPECT_EQ(ctx->lo, signExtend(0x80000000u));
    EXPECT_EQ(ctx->hi, 0u);
    EXPECT_EQ(ctx->lo1, 1u);  // -9 / 0
    EXPECT_EQ(ctx->hi1, signExtend(static_cast<uint32_t>(-9)));

    // For 0xFFFFFFFF / 0 the unsigned form leaves all ones in LO and the dividend, sign-extended,
    // in HI.
    setLanes(5, Words{7, 0, 0xFFFFFFFF, 0});
    setLanes(6, Words{2, 0, 0, 0});
    run(exec_pdivuw);
    EXPECT_EQ(ctx->lo, 3u);
    EXPECT_EQ(ctx->hi, 1u);
    EXPECT_EQ(ctx->lo1, ~0ull);
    EXPECT_EQ(ctx->hi1, ~0ull);
}

TEST_F(TranslatorsHiLo, DivideWordsByHalfword) {
    setLanes(5, Words{10, 20, 30, 40});
    // Read as a full word the divisor would be 131071, and these quotients would be 0.
    setLanes(6, Words{0x0001FFFF, 0, 0, 0});  // the divisor is the halfword -1
    // Register 4 is marked because PDIVBW must write only LO and HI.
    setGpr(4, 0x55);
    run(exec_pdivbw);
    EXPECT_EQ(loWords(), (Words{static_cast<uint32_t>(-10), static_cast<uint32_t>(-20), static_cast<uint32_t>(-30),
                                static_cast<uint32_t>(-40)}));
    EXPECT_EQ(hiWords(), (Words{0, 0, 0, 0}));
    EXPECT_EQ(gpr(4), 0x55u);

    // One divisor serves the four words. Quotients truncate toward zero and remainders take the
    // sign of the dividend: -100 / 7 is -14 with remainder -2.
    setLanes(5, Words{100, static_cast<uint32_t>(-100), 7, 0x80000000});
    setLanes(6, Words{7, 0, 0, 0});
    run(exec_pdivbw);
    EXPECT_EQ(loWords(), (Words{14, static_cast<uint32_t>(-14), 1, static_cast<uint32_t>(INT32_MIN / 7)}));
    EXPECT_EQ(hiWords(), (Words{2, static_cast<uint32_t>(-2), 0, static_cast<uint32_t>(INT32_MIN % 7)}));

    // 0x80000000 / -1 does not fit 32 signed bits; the quotient wraps to 0x80000000 with remainder
    // 0.
    setLanes(5, Words{0x80000000, 1, 2, 3});
    setLanes(6, Words{0xFFFF, 0, 0, 0});
    run(exec_pdivbw);
    EXPECT_EQ(loWords()[0], 0x80000000u);
    EXPECT_EQ(hiWords()[0], 0u);
}

TEST_F(TranslatorsHiLo, HalfwordMultiplies) {
    const Halves oneToEight = {1, 2, 3, 4, 5, 6, 7, 8};
    setLanes(5, oneToEight);
    setLanes(6, oneToEight);
    // The squares 1 to 64 go in pairs to LO, HI, LO and HI, and rd repeats those of lanes 0, 2, 4
    // and 6: 1, 9, 25 and 49.
    run(exec_pmulth);
    EXPECT_EQ(lanes<Words>(4), (Words{1, 9, 25, 49}));
    EXPECT_EQ(loWords(), (Words{1, 4, 25, 36}));
    EXPECT_EQ(hiWords(), (Words{9, 16, 49, 64}));

    // A product is added to the accumulator in its own word, so the square 16 in HI becomes 26. rd
    // again takes the even words of LO and HI.
    setHiLo({10, 10, 10, 10}, {10, 10, 10, 10});
    run(exec_pmaddh);
    EXPECT_EQ(loWords(), (Words{11, 14, 35, 46}));
    EXPECT_EQ(hiWords(), (Words{19, 26, 59, 74}));
    EXPECT_EQ(lanes<Words>(4), (Words{11, 19, 35, 59}));

    setHiLo({0, 0, 0, 0}, {0, 0, 0, 0});
    setLanes(5, Halves{1, 0, 0, 0, 0, 0, 0, 0});
    setLanes(6, Halves{1, 0, 0, 0, 0, 0, 0, 0});
    run(exec_pmsubh);
    EXPECT_EQ(loWords()[0], 0xFFFFFFFFu);
    EXPECT_EQ(lanes<Words>(4)[0], 0xFFFFFFFFu);
    run(exec_phmsbh);  // odd product minus even product: 0 - 1
    EXPECT_EQ(lanes<Words>(4)[0], 0xFFFFFFFFu);

    setLanes(5, oneToEight);
    setLanes(6, oneToEight);
    // Adjacent products are added: 1 + 4, 9 + 16, 25 + 36 and 49 + 64. Only the even words of LO
    // and HI are checked.
    run(exec_phmadh);
    EXPECT_EQ(lanes<Words>(4), (Words{5, 25, 61, 113}));
    EXPECT_EQ(loWords()[0], 5u);
    EXPECT_EQ(hiWords()[0], 25u);
    EXPECT_EQ(loWords()[2], 61u);
    EXPECT_EQ(hiWords()[2], 113u);

    const Halves minimum = {0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000};
    setLanes(5, minimum);
    setLanes(6, minimum);
    run(exec_phmadh);  // 2^30 + 2^30 wraps to 0x80000000
    EXPECT_EQ(lanes<Words>(4), (Words{0x80000000, 0x80000000, 0x80000000, 0x80000000}));

    setLanes(6, Halves{0x1111, 2, 3, 4, 0x5555, 6, 7, 8});
    // Halfwords 0 and 4 of rt are spread over their own half of the register.
    run(exec_pcpyh);
    EXPECT_EQ(lanes<Halves>(4), (Halves{0x1111, 0x1111, 0x1111, 0x1111, 0x5555, 0x5555, 0x5555, 0x5555}));
}

// ---- FPU ----

TEST_F(TranslatorsExecution, FpuComparesSetOnlyTheConditionBit) {
    struct Case {
        RecompiledFunction function;
        float fs, ft;
        bool condition;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // C.F is false even for equal operands, and C.UN is true only because one operand is a NaN.
    const Case cases[] = {
        {exec_c_eq_s, 1.0f, 2.0f, false}, {exec_c_eq_s, 2.0f, 2.0f, true}, {exec_c_lt_s, 1.0f, 2.0f, true},
        {exec_c_lt_s, 2.0f, 2.0f, false}, {exec_c_le_s, 2.0f, 2.0f, true}, {exec_c_le_s, 3.0f, 2.0f, false},
        {exec_c_f_s, 1.0f, 1.0f, false},  {exec_c_un_s, nan, 1.0f, true},  {exec_c_un_s, 1.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        // Starting with bit 23 clear and then set shows that a compare writes it both ways; the
        // low bits 3 show that the others are left alone.
        for (uint32_t before : {0x00000003u, 0x00800003u}) {
            ctx->fcr31 = before;
            ctx->f[3] = c.fs;
            ctx->f[2] = c.ft;
            run(c.function);
            EXPECT_EQ(ctx->fcr31, c.condition ? 0x00800003u : 0x00000003u) << c.fs << " " << c.ft;
        }
    }
}

TEST_F(TranslatorsExecution, FpuMovesAndConversions) {
    ctx->f[3] = -1.0f;
    run(exec_mfc1);
    // -1.0f has the bits 0xBF800000; the move copies the bits, not the number, and sign-extends
    // them.
    EXPECT_EQ(gpr(2), 0xFFFFFFFFBF800000ull);

    // The conversion truncates, giving -2 where rounding to nearest would give -3. The integer
    // lies in f[4] as raw bits, hence the memcpy.
    ctx->f[3] = -2.7f;
    run(exec_cvt_w_s);
    int32_t word;
    std::memcpy(&word, &ctx->f[4], sizeof(word));
    EXPECT_EQ(word, -2);

    ctx->f[31] = 1.0f;
    ctx->f[3] = 2.0f;
    ctx->f[2] = 3.0f;
    run(exec_madd_s);
    EXPECT_EQ(ctx->f[4], 7.0f);

    // -2.0f is 0xC0000000, with bit 31 set to show the sign extension.
    ctx->vu0_q = -2.0f;
    run(exec_cfc2_q);
    EXPECT_EQ(gpr(4), 0xFFFFFFFFC0000000ull);
}

// ---- VU0 ----

class TranslatorsVu : public TranslatorsExecution {
protected:
    // vf3 holds hundreds, so a lane that a mask leaves out is recognised by its old value. Tests
    // call this again between instructions, since a run changes its destination.
    void SetUp() override {
        setVf(1, {1, 2, 3, 4});
        setVf(2, {10, 20, 30, 40});
        setVf(3, {100, 200, 300, 400});
        setAcc({100, 100, 100, 100});
    }
};

TEST_F(TranslatorsVu, MaskedWritesAndBroadcast) {
    // Lanes x and z get 1 + 10 and 3 + 30; y and w stay.
    run(exec_vadd_xz);
    EXPECT_EQ(vf(3), (Floats{11, 200, 33, 400}));
    SetUp();
    run(exec_vaddw_xyzw);
    EXPECT_EQ(vf(3), (Floats{41, 42, 43, 44}));
    SetUp();
    // Broadcasts ft.y, which is 20: y gets 2 * 20 and w gets 4 * 20.
    run(exec_vmuly_yw);
    EXPECT_EQ(vf(3), (Floats{100, 40, 300, 80}));
    SetUp();
    // Has to follow SetUp, which would reset the accumulator to 100; x becomes 0.5 + 1 * 30.
    setAcc({0.5f, 0, 0, 0});
    run(exec_vmaddz_x);
    EXPECT_EQ(vf(3), (Floats{30.5f, 200, 300, 400}));
    SetUp();
    ctx->vu0_i = 2.5f;
    run(exec_vmaxi_xyzw);
    EXPECT_EQ(vf(3), (Floats{2.5f, 2.5f, 3, 4}));
    SetUp();
    ctx->vu0_q = 1.0f;
    run(exec_vsubq_w);
    EXPECT_EQ(vf(3), (Floats{100, 200, 300, 3}));
    SetUp();
    // The three products are 2 * 30, 3 * 10 and 1 * 20.
    run(exec_vopmsub_xyz);  // acc - (fs.yzx * ft.zxy)
    EXPECT_EQ(vf(3), (Floats{100 - 60, 100 - 30, 100 - 20, 400}));
}

TEST_F(TranslatorsVu, AccumulatorWrites) {
    run(exec_vadda_xy);
    EXPECT_EQ(acc(), (Floats{11, 22, 100, 100}));
    SetUp();
    // Adds fs times ft.x, which is 10, to the accumulator of 100: 3 * 10 in z and 4 * 10 in w.
    run(exec_vmaddax_zw);
    EXPECT_EQ(acc(), (Floats{100, 100, 130, 140}));
    SetUp();
    run(exec_vopmula);
    EXPECT_EQ(acc(), (Floats{60, 30, 20, 100}));
}

TEST_F(TranslatorsVu, FixedPointConversions) {
    setVfWords(1, {1, static_cast<uint32_t>(-2), 3, 100});
    run(exec_vitof0);
    EXPECT_EQ(vf(2), (Floats{1, -2, 3, 100}));
    // Four fraction bits divide by 16, so -8 becomes -0.5.
    setVfWords(1, {16, 32, static_cast<uint32_t>(-8), 1});
    run(exec_vitof4);
    EXPECT_EQ(vf(2), (Floats{1, 2, -0.5f, 0.0625f}));
    // Nines mark y and z, which the xw mask must leave alone.
    setVf(2, {9, 9, 9, 9});
    setVfWords(1, {32768, 32768, 32768, static_cast<uint32_t>(-16384)});
    run(exec_vitof15_xw);
    EXPECT_EQ(vf(2), (Floats{1, 9, 9, -0.5f}));

    // Conversion to integer truncates toward zero: 1.9 gives 1 and -1.9 gives -1.
    setVf(1, {1.9f, -1.9f, 3.0f, 0.4f});
    run(exec_vftoi0);
    EXPECT_EQ(vfWords(2), (Words{1, static_cast<uint32_t>(-1), 3, 0}));
    setVfWords(2, {7, 7, 7, 7});
    // Twelve fraction bits multiply by 4096: 0.5 becomes 2048 and -0.25 becomes -1024.
    setVf(1, {0.5f, 0.5f, -0.25f, 0.5f});
    run(exec_vftoi12_yz);
    EXPECT_EQ(vfWords(2), (Words{7, 2048, static_cast<uint32_t>(-1024), 7}));
}

TEST_F(TranslatorsVu, IntegerAddImmediate) {
    ctx->vi[1] = 5;
    run(exec_viaddi_minus1);
    EXPECT_EQ(ctx->vi[2], 4);
    // The register is 16 bits wide, so 0 - 1 wraps to 0xFFFF; below, 0xFFFE + 5 wraps to 3.
    ctx->vi[1] = 0;
    run(exec_viaddi_minus1);
    EXPECT_EQ(ctx->vi[2], 0xFFFF);
    ctx->vi[1] = 0xFFFE;
    run(exec_viaddi_plus5);
    EXPECT_EQ(ctx->vi[2], 3);
}

TEST_F(TranslatorsVu, QuadLoadsAndStoresStepTheAddressRegister) {
    // Address of slot 0. The integer registers count in quadwords, so slot 3 lies 48 bytes further
    // on.
    const uint32_t vuData = 0x11004000u;
    const Floats slot3 = {5, 6, 7, 8};
    std::memcpy(guest(vuData + 3 * 16), slot3.data(), 16);

    ctx->vi[1] = 3;
    run(exec_vlqi_xyzw);
    EXPECT_EQ(vf(2), slot3);
    EXPECT_EQ(ctx->vi[1], 4);

    // Restores vf2, whose z and w (30 and 40) must survive the xy load.
    SetUp();
    ctx->vi[1] = 3;
    run(exec_vlqi_xy);
    EXPECT_EQ(vf(2), (Floats{5, 6, 30, 40}));

    ctx->vi[1] = 0x3FF;  // the address uses the low 8 bits; the register wraps at 1024
    std::memcpy(guest(vuData + 0xFF * 16), slot3.data(), 16);
    run(exec_vlqi_xyzw);
    EXPECT_EQ(vf(2), slot3);
    EXPECT_EQ(ctx->vi[1], 0);

    ctx->vi[1] = 3;
    run(exec_vlqd_xyzw);  // pre-decrement: slot 2
    EXPECT_EQ(ctx->vi[1], 2);
    // Slot 2 is not written in this test and is zero from the constructor; loading before the
    // decrement would give the contents of slot 3 instead.
    EXPECT_EQ(vf(2), (Floats{0, 0, 0, 0}));

    // VSQI stores fs (vf1) at the slot held in it (vi2), then steps it.
    SetUp();
    // An emitted statement that took the wrong address register would store to slot 9 and change
    // this value.
    ctx->vi[1] = 9;
    ctx->vi[2] = 5;
    run(exec_vsqi_xyzw);
    Floats stored;
    std::memcpy(stored.data(), guest(vuData + 5 * 16), 16);
    EXPECT_EQ(stored, (Floats{1, 2, 3, 4}));
    EXPECT_EQ(ctx->vi[2], 6);
    EXPECT_EQ(ctx->vi[1], 9);

    const Floats old = {-1, -2, -3, -4};
    std::memcpy(guest(vuData + 6 * 16), old.data(), 16);
    // A masked store has to merge with memory: x and y keep -1 and -2.
    run(exec_vsqi_zw);
    std::memcpy(stored.data(), guest(vuData + 6 * 16), 16);
    EXPECT_EQ(stored, (Floats{-1, -2, 3, 4}));
    EXPECT_EQ(ctx->vi[2], 7);

    run(exec_vsqd_xyzw);  // pre-decrement to 6
    std::memcpy(stored.data(), guest(vuData + 6 * 16), 16);
    EXPECT_EQ(stored, (Floats{1, 2, 3, 4}));
    EXPECT_EQ(ctx->vi[2], 6);
}

// vf0 holds (0, 0, 0, 1) and vi0 holds 0 on the machine whatever is written to them; an instruction that names one
// as its destination still does the rest of its work.
TEST_F(TranslatorsVu, ConstantRegistersKeepTheirValues) {
    const uint32_t vuData = 0x11004000u;
    const Floats slot0 = {5, 6, 7, 8};
    const Floats slot2 = {-5, -6, -7, -8};
    const Floats one = {0, 0, 0, 1};
    // Needed before each case because the stepping forms change vi1 and the stores change slot 0.
    // The sources are nonzero, so a write into vf0 or vi0 would be visible: viadd, for example,
    // would leave 3 + 4 = 7.
    const auto reset = [&] {
        SetUp();
        setVf(0, one);
        setVfWords(1, Words{0x00010007, 0x40000000, 0x40400000, 0x40800000});  // vmtir takes x's low half, 7
        ctx->vi[0] = 0;
        ctx->vi[1] = 3;
        ctx->vi[2] = 4;
        setLanes(4, Words{0x3F800000, 0x40000000, 0x40400000, 0x40800000});
        std::memcpy(guest(vuData), slot0.data(), 16);
        std::memcpy(guest(vuData + 2 * 16), slot2.data(), 16);
    };
    struct Case {
        const char* name;
        RecompiledFunction function;
    };
    const Case cases[] = {{"vadd.xyzw vf0, vf1, vf2", exec_vadd_to_vf0},
                          {"vitof0.xyzw vf0, vf1", exec_vitof0_to_vf0},
                          {"qmtc2 a0, vf0", exec_qmtc2_to_vf0},
                          {"lqc2 vf0, 8(a0)", exec_lqc2_to_vf0},
                          {"viadd vi0, vi1, vi2", exec_viadd_to_vi0},
                          {"vior vi0, vi1, vi2", exec_vior_to_vi0},
                          {"viaddi vi0, vi1, 5", exec_viaddi_to_vi0},
                          {"vmtir vi0, vf1x", exec_vmtir_to_vi0},
                          {"vlqi vf0, (vi1++)", exec_vlqi_to_vf0},
                          {"vlqi vf2, (vi0++)", exec_vlqi_from_vi0},
                          {"vlqd vf0, (--vi1)", exec_vlqd_to_vf0},
                          {"vlqd vf2, (--vi0)", exec_vlqd_from_vi0},
                          {"vsqi vf1, (vi0++)", exec_vsqi_through_vi0},
                          {"vsqd vf1, (--vi0)", exec_vsqd_through_vi0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        run(c.function);
        EXPECT_EQ(vf(0), one);
        EXPECT_EQ(ctx->vi[0], 0);
    }

    // The other half of the quadword loads: the load through vi0 reads slot 0, the step of vi1 still happens.
    reset();
    run(exec_vlqi_from_vi0);
    EXPECT_EQ(vf(2), slot0);
    reset();
    // A decrement of vi0 that took effect before the access would miss slot 0.
    run(exec_vlqd_from_vi0);
    EXPECT_EQ(vf(2), slot0);
    reset();
    run(exec_vlqi_to_vf0);
    EXPECT_EQ(ctx->vi[1], 4);
    reset();
    run(exec_vlqd_to_vf0);
    EXPECT_EQ(ctx->vi[1], 2);

    // The quadword stores through vi0 write slot 0.
    for (const RecompiledFunction storeThroughVi0 : {exec_vsqi_through_vi0, exec_vsqd_through_vi0}) {
        // Slot 0 is 5, 6, 7, 8 again at the start of a round, so equality with vf1 comes from this
        // store and not from the one before.
        reset();
        run(storeThroughVi0);
        Floats stored;
        std::memcpy(stored.data(), guest(vuData), 16);
        EXPECT_EQ(stored, vf(1));
    }
}

TEST_F(TranslatorsVu, RegisterMoves) {
    run(exec_vmove_yz);
    EXPECT_EQ(vf(2), (Floats{10, 2, 3, 40}));
    // Rotates by one lane: x, y and z take the next lane up and w takes x.
    run(exec_vmr32);
    EXPECT_EQ(vf(2), (Floats{2, 3, 4, 1}));
    // 0xFFFD is -3 in 16 bits; the selected lanes get it sign-extended to 32 bits as an integer,
    // not as -3.0f.
    ctx->vi[1] = 0xFFFD;
    setVf(2, {9, 9, 9, 9});
    run(exec_vmfir_xw);
    const Words words = vfWords(2);
    EXPECT_EQ(words[0], 0xFFFFFFFDu);
    EXPECT_EQ(words[3], 0xFFFFFFFDu);
    EXPECT_EQ(vf(2)[1], 9.0f);
}

}  // namespace
