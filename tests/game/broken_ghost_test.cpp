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
#include "support/vault_zones.h"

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

// levelHash of the level's scene files as the generator writes them in FBX text: the form the
// game shipped before binary FBX, with which every player's ghost until then was recorded.
std::uint64_t asciiLevelHash() {
    const test::TempDir out;
    const test::ChildResult written = test::runChild(
        {"/usr/bin/env", "python3", std::string(UMBRA_SOURCE_DIR) + "/tools/level/generate.py",
         "--ascii", "--out", out.path()});
    EXPECT_EQ(written.exitStatus, 0) << written.output;
    std::uint64_t hash = fnv1a(nullptr, 0);
    for (const std::string& file : vaultSceneFiles()) {
        hash = fnv1a(file.data(), file.size() + 1, hash);
        const std::string text =
            test::readFile(out.file(file.substr(std::string("assets/").size())));
        EXPECT_EQ(text.rfind("; FBX 7.4.0 project file", 0), 0u) << file << " is not FBX text";
        hash = fnv1a(text.data(), text.size(), hash);
    }
    return hash;
}

// Catches a ghost file that stops the game, gives no line or more than one, is rewritten at
// start-up, or a sound one refused, a ghost recorded when the scene files were FBX text among
// them.
TEST(GameGhost, ABrokenGhostFileCostsOneLineAndTheGamePlays) {
    const std::uint64_t level = levelHash(vaultSceneFiles());  // the repository's assets
    const std::uint64_t asciiLevel = asciiLevelHash();
    ASSERT_NE(asciiLevel, level) << "the shipped files are the text form again";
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
        {"recorded on the FBX text files", encodeGhost(keptRun(), asciiLevel), nullptr},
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
