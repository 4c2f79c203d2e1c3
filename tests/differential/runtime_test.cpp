// The whole-program runtime's guest memory window and function index.
#include <gtest/gtest.h>

// The runtime first: it chooses the guest memory layout that ps2_guest_memory.h then provides.
#include "ps2_runtime.h"
#include "ps2_guest_memory.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Checks how guest addresses map to memory and how a guest address finds its function. The memory
// tests write through one address with writeGuest and read through another with readGuest, each
// test on its own GuestMemory. The index test registers functions and starts the runtime at
// Registered::entry, which does the lookups from inside the running program, keeps the answers in
// static vectors and ends through the exit system call. The vectors are compared after run
// returns, so registration, run and comparison must stay in that order.
TEST(DifferentialRuntime, MainMemoryRepeatsThroughTheAddressSpace) {
    const ps2_test::GuestMemory memory;
    uint8_t* rdram = memory.rdram();
    ps2_test::writeGuest<uint32_t>(rdram, 0x00001000u, 0x11223344u);
    for (uint32_t mirror : {0x02001000u, 0x80001000u, 0xA0001000u, 0xFE001000u}) {
        EXPECT_EQ(ps2_test::readGuest<uint32_t>(rdram, mirror), 0x11223344u) << std::hex << mirror;
    }
    // With 32 MiB of main memory, 0xBFFFFFFF modulo 0x02000000 is 0x01FFFFFF, the last byte.
    ps2_test::writeGuest<uint8_t>(rdram, 0xBFFFFFFFu, 0x5A);
    EXPECT_EQ(ps2_test::readGuest<uint8_t>(rdram, ps2_test::kMainMemorySize - 1), 0x5A);
}

TEST(DifferentialRuntime, VuMemoryIsApartFromTheMainMemoryBehindIt) {
    const ps2_test::GuestMemory memory;
    uint8_t* rdram = memory.rdram();
    ps2_test::writeGuest<uint32_t>(rdram, ps2_test::kVuMemoryBase + 0x40u, 0xCAFEF00Du);
    // The first address past the VU window reaches main memory again, so this value must show up
    // at mainBehind + kVuMemorySize.
    ps2_test::writeGuest<uint32_t>(rdram, ps2_test::kVuMemoryBase + ps2_test::kVuMemorySize, 0x01020304u);
    const uint32_t mainBehind = ps2_test::kVuMemoryBase % ps2_test::kMainMemorySize;
    // Main memory was not written here; a nonzero value would mean that the VU write had leaked
    // through.
    EXPECT_EQ(ps2_test::readGuest<uint32_t>(rdram, mainBehind + 0x40u), 0u);
    EXPECT_EQ(ps2_test::readGuest<uint32_t>(rdram, ps2_test::kVuMemoryBase + 0x40u), 0xCAFEF00Du);
    EXPECT_EQ(ps2_test::readGuest<uint32_t>(rdram, mainBehind + ps2_test::kVuMemorySize), 0x01020304u);
}

// A 16-byte access at the last guest addresses stays inside the window and sees the start of main memory after them.
TEST(DifferentialRuntime, AccessesAtTheTopOfTheAddressSpaceStayInside) {
    if (!PS2_FLAT_GUEST_MEMORY) {
        GTEST_SKIP() << "main memory is masked, not mapped through the address space, on this platform";
    }
    const ps2_test::GuestMemory memory;
    uint8_t* rdram = memory.rdram();
    ps2_test::writeGuest<uint64_t>(rdram, 0u, 0x8877665544332211u);
    ps2_test::writeGuest<uint64_t>(rdram, 0xFFFFFFF8u, 0x0123456789ABCDEFu);
    // Only eight bytes are left before the 32-bit address space ends, so the first half comes from
    // 0xFFFFFFF8 and the second from address 0.
    const ps2_m128i value = ps2_test::readGuest<ps2_m128i>(rdram, 0xFFFFFFF8u);
    uint64_t halves[2];
    std::memcpy(halves, &value, sizeof halves);
    EXPECT_EQ(halves[0], 0x0123456789ABCDEFu);
    EXPECT_EQ(halves[1], 0x8877665544332211u);
}

// Functions registered out of order, one address twice; the checks run inside the program, where the index exists.
struct Registered {
    static void first(uint8_t*, R5900Context*, PS2Runtime*) {}
    static void replaced(uint8_t*, R5900Context*, PS2Runtime*) {}
    static void second(uint8_t*, R5900Context*, PS2Runtime*) {}
    static void last(uint8_t*, R5900Context*, PS2Runtime*) {}
    static void entry(uint8_t* rdram, R5900Context* ctx, PS2Runtime* runtime);
    // Static because entry receives only the runtime's own arguments and has no other way to hand
    // results to the test.
    static inline std::vector<GuestFunction> found;
    static inline std::vector<bool> starts;
};

// Starts, insides and last words: 0x4001FC still belongs to the function at 0x400000, while
// 0x400200 begins the next one.
constexpr uint32_t kAddresses[] = {0x400000, 0x400004, 0x400100, 0x4001FC, 0x400200, 0x400A00, 0x400A04, 0x500000};

void Registered::entry(uint8_t* rdram, R5900Context* ctx, PS2Runtime* runtime) {
    for (uint32_t address : kAddresses) {
        found.push_back(runtime->lookupFunction(address));
        starts.push_back(runtime->hasFunction(address));
    }
    // One word below the lowest registered start no function holds the address, and lookupFunction
    // throws instead of returning null.
    EXPECT_FALSE(runtime->hasFunction(0x3FFFFC));
    EXPECT_THROW(runtime->lookupFunction(0x3FFFFC), std::runtime_error);
    ctx->gpr[2][0] = 4001;  // exit(7)
    ctx->gpr[4][0] = 7;
    runtime->handleSyscall(rdram, ctx, 0);
}

TEST(DifferentialRuntime, FunctionIndexFindsTheFunctionHoldingAnAddress) {
    const ps2_test::GuestMemory memory;
    R5900Context ctx;
    PS2Runtime runtime;
    runtime.registerFunction(0x400A00, Registered::last);
    runtime.registerFunction(0x400200, Registered::replaced);
    runtime.registerFunction(0x400000, Registered::first);
    runtime.registerFunction(0x400200, Registered::second);
    runtime.registerFunction(0x600000, Registered::entry);
    const char* arguments[] = {"program"};
    ProgramStart start;
    start.entry = 0x600000;
    start.argumentCount = 1;
    start.arguments = arguments;
    EXPECT_EQ(runtime.run(memory.rdram(), &ctx, start), 7);

    const std::vector<GuestFunction> expected = {Registered::first,  Registered::first,  Registered::first,
                                                 Registered::first,  Registered::second, Registered::last,
                                                 Registered::last,   Registered::last};
    EXPECT_EQ(Registered::found, expected);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(Registered::starts, (std::vector<bool>{true, false, false, false, true, true, false, false}));
}

}  // namespace
