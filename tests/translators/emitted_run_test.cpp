// Every emitted template compiles against the test runtime headers and runs on arbitrary register contents
// (under the sanitizers this catches undefined behaviour in the emitted statements).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "emitted_templates.h"
#include "ps2_runtime.h"

namespace {

// Random bits are copied into the floats unconverted, so NaNs, infinities and denormals can occur.
void fillWithNoise(R5900Context& ctx, std::mt19937_64& random) {
    for (auto& reg : ctx.gpr) {
        reg[0] = random();
        reg[1] = random();
    }
    // Register 0 must start at zero, or the check after the run would fail without any write.
    ctx.gpr[0][0] = 0;
    ctx.hi = random();
    ctx.lo = random();
    ctx.hi1 = random();
    ctx.lo1 = random();
    ctx.sa = static_cast<uint32_t>(random() & 0x7F);
    for (float& f : ctx.f) {
        const uint32_t bits = static_cast<uint32_t>(random());
        std::memcpy(&f, &bits, sizeof(f));
    }
    for (auto& vf : ctx.vu0_vf) {
        const uint64_t words[2] = {random(), random()};
        std::memcpy(&vf, words, sizeof(vf));
    }
    for (uint16_t& vi : ctx.vi) {
        vi = static_cast<uint16_t>(random());
    }
}

TEST(TranslatorsEmitted, EveryTemplateRunsOnArbitraryRegisters) {
    // Stops the loop from passing on an empty or badly shortened table.
    ASSERT_GT(kEmittedTemplateCount, 1000u);
    ps2_test::GuestMemory memory;
    // A fixed seed repeats the same noise from run to run, so a failure can be reproduced.
    std::mt19937_64 random(20261215);
    for (std::size_t i = 0; i < kEmittedTemplateCount; ++i) {
        SCOPED_TRACE(kEmittedTemplates[i].word);
        for (int round = 0; round < 3; ++round) {
            auto ctx = std::make_unique<R5900Context>();
            PS2Runtime runtime;
            // Round 0 uses the freshly built context; the later two add noise. Guest memory
            // carries over between templates.
            if (round > 0) {
                fillWithNoise(*ctx, random);
            }
            kEmittedTemplates[i].run(memory.rdram(), ctx.get(), &runtime);
            EXPECT_EQ(ctx->gpr[0][0], 0u);
        }
    }
}

}  // namespace
