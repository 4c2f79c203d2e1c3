// Real programs nobody here wrote that take longer to build and run (SQLite): built against the guests' C library,
// run under qemu-mipsel and recompiled through ee-run in both modes for both instruction sets.
#include <gtest/gtest.h>

#include <string>

#include "guest_run.h"
#include "libc_run.h"

namespace {

using guest_run::run;
using guest_run::RunResult;
using namespace libc_run;

// Create, insert in a transaction, index, query, aggregate, join, window, update and delete over an in-memory
// database; every answer is printed.
TEST(RealPrograms, SqliteWorkAgreesWithQemu) {
    const RunResult reference = run(qemu("sqlite_work"));
    ASSERT_EQ(reference.status, 0) << reference.output;
    ASSERT_NE(reference.output.find("count: 20000 16 37\n"), std::string::npos) << reference.output;
    ASSERT_NE(reference.output.find("check: ok\n"), std::string::npos) << reference.output;
    for (const Build& build : builds()) {
        // The exact mode's C++ of SQLite is 87 MB (its bytecode interpreter alone, emitted in pieces, 5 MB): about
        // 190 CPU-s a build, so it runs for the R5900 build with symbols, R5900 code being what the game's is; the
        // fast mode runs on every build.
        if (build.mode == "exact" && (build.isa != "r5900" || build.stripped)) {
            continue;
        }
        SCOPED_TRACE(describe(build));
        const RunResult native = run(eeRun(build, "sqlite_work"));
        EXPECT_EQ(native.output, reference.output);
        EXPECT_EQ(native.status, reference.status);
    }
}

}  // namespace
