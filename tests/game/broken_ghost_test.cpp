// The real executable with a best run's ghost file in the player's data folder: a sound ghost is
// raced without a word; a broken one, or one from another level, costs one line naming the file
// and the fault, the game plays on and ends normally, and the file is left as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/game.h"
#include "app/play/ghost_file.h"
#include "support/game_runner.h"
#include "support/process.h"

namespace {

constexpr std::int64_t bestMs = 61'500;

// A short run a little ahead of the spawn, kept with the best time.
GhostRun keptRun() {
    GhostRun run;
    run.timeMs = bestMs;
    for (int i = 0; i < 30; ++i) {
        run.samples.push_back({{0.0f, 8.25f, 18.0f - 0.1f * float(i)}, 0.0f, 0.0f, i >= 10});
    }
    run.keyStep = 11;
    run.doorStep = 30;
    return run;
}

// Catches a ghost file that stops the game, gives no line or more than one, is rewritten at
// start-up, or a sound one refused.
TEST(GameGhost, ABrokenGhostFileCostsOneLineAndTheGamePlays) {
    const std::uint64_t level = levelHash(levelSceneFiles());  // the repository's assets
    const std::string good = encodeGhost(keptRun(), level);
    std::string badSum = good;
    badSum[100] ^= 0x01;
    struct Case {
        const char* what;
        std::string bytes;
        const char* why;  // nullptr: raced, no line
    };
    const Case cases[] = {
        {"sound", good, nullptr},
        {"bad checksum", badSum, "bad checksum"},
        {"another level", encodeGhost(keptRun(), level ^ 1), "recorded on another level"},
        {"truncated", good.substr(0, good.size() / 2), "truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::GameDirectory dir;
        dir.write("data/umbravault/records.ini",
                  "[best]\ntime_ms = " + std::to_string(bestMs) + "\n");
        dir.write("data/umbravault/best-run.ghost", c.bytes);
        test::GameScript script;
        script.nextFrame().nextFrame().key("Escape");
        const test::ChildResult result =
            test::runGame(dir, {"XDG_DATA_HOME=" + dir.file("data"), "ALSOFT_DRIVERS=null"},
                          std::chrono::seconds(120), script);
        EXPECT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        EXPECT_GE(test::countOf(result.output, "vec3("), 2) << "no frames\n" << result.output;
        const std::string path = dir.file("data/umbravault/best-run.ghost");
        if (c.why == nullptr) {
            EXPECT_EQ(test::countOf(result.output, "ghost"), 0) << result.output;
        } else {
            EXPECT_EQ(test::countOf(result.output, "Could not use the ghost in '" + path + "' (" +
                                                       c.why + "); racing without one.\n"),
                      1)
                << result.output;
            EXPECT_EQ(test::countOf(result.output, "the ghost"), 1) << "more than the one line\n"
                                                                    << result.output;
        }
        EXPECT_EQ(test::readFile(path), c.bytes) << "the file was changed";
    }
}

}  // namespace
