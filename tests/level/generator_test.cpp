// The level generator's own tests (tools/level/test_level.py), run with the system's Python: the
// generator reproduces the committed scene files byte for byte and places the route's numbers.
// The rules the written files keep are level_rules_test.cpp.
#include <gtest/gtest.h>

#include "support/process.h"

namespace {

TEST(LevelGenerator, TheOutputIsTheCommittedFiles) {
    test::ChildOptions options;
    options.workingDirectory = UMBRA_SOURCE_DIR;
    options.timeout = std::chrono::milliseconds(300000);
    const test::ChildResult result =
        test::runChild({"/usr/bin/env", "python3", "-m", "unittest", "discover", "-s",
                        "tools/level", "-p", "test_*.py"},
                       options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0) << result.output;
}

}  // namespace
