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
        // The exact mode's C++ of SQLite's interpreter loop is one file that takes minutes to compile: one build
        // of that mode is enough to compare, the fast mode runs on every build.
        if (build.mode == "exact" && (build.isa != "mips2" || build.stripped)) {
            continue;
        }
        SCOPED_TRACE(describe(build));
        const RunResult native = run(eeRun(build, "sqlite_work"));
        EXPECT_EQ(native.output, reference.output);
        EXPECT_EQ(native.status, reference.status);
    }
}

}  // namespace
