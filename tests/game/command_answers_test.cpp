// The HUD's short lines in the started game, through the real key callback, frame stages and file
// worker, read back from the window: M and F12 answered for two seconds of the frame clock (F12
// once its file is written), and the first run's goal until the player moves.
#include <GL/glew.h>  // before GLFW
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/files/file_jobs.h"
#include "app/game.h"
#include "app/key_commands.h"
#include "app/play/command_notices.h"
#include "app/play/game_state.h"
#include "app/play/ghost_race.h"
#include "app/render/game_scene.h"
#include "overlay/text_renderer.h"
#include "physics/player.h"
#include "sound/sound_volumes.h"
#include "support/game_runner.h"
#include "support/process.h"

namespace {

// The running game's race.
Race& race() {
    return test::runningGame().race;
}

class CommandAnswers : public test::InProcessGameSuite {
protected:
    static void key(int glfwKey) { keyCallback(gl->window, glfwKey, 0, GLFW_RELEASE, 0); }
    static std::vector<test::Rgba> frame() {
        test::InProcessGame::frame(0.0);
        return gl->readPixels();
    }
};

// Where two pictures differ: the count and the box (bottom row 0).
struct Difference {
    int count = 0;
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};
Difference differenceOf(const std::vector<test::Rgba>& a, const std::vector<test::Rgba>& b,
                        int width) {
    Difference d;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].r == b[i].r && a[i].g == b[i].g && a[i].b == b[i].b) continue;
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        ++d.count;
        d.x0 = std::min(d.x0, x), d.y0 = std::min(d.y0, y);
        d.x1 = std::max(d.x1, x), d.y1 = std::max(d.y1, y);
    }
    return d;
}

// Catches: M or F12 changing nothing the player can see, an answer that stays or goes before its
// two seconds, F12 answered before its file is written or with another name than the file's.
TEST_F(CommandAnswers, MAndF12AreAnsweredAtTheTopForTwoSeconds) {
    const int W = size, H = size;
    const bool wasMuted = gameState.soundVolumes.muted;
    gameState.showTimer = false;  // the run clock moves with the frame clock
    race().ghost = GhostRace();   // and a split line an earlier test left would go with it
    gameState.frameTime = gameState.startTime + 1.0;
    frame();  // the first frame of a fresh game takes its first cursor sample
    const std::vector<test::Rgba> quiet = frame();

    key(GLFW_KEY_M);
    ASSERT_NE(gameState.soundVolumes.muted, wasMuted);
    ASSERT_TRUE(test::runningGame().commandNotices.current(gameState.frameTime).has_value());
    EXPECT_EQ(test::runningGame().commandNotices.current(gameState.frameTime)->text,
              gameState.soundVolumes.muted ? "Sound off" : "Sound on");
    const Difference answered = differenceOf(quiet, frame(), W);
    EXPECT_GT(answered.count, 40);
    // A line across the middle at the top, above the help's rows and clear of its heading.
    EXPECT_GT(answered.y0, H * 9 / 10);
    EXPECT_LT(answered.x0, W / 2);
    EXPECT_GT(answered.x1, W / 2);
    EXPECT_GT(answered.x0, W / 8);

    const double pressed = gameState.frameTime;
    gameState.frameTime = pressed + 1.99;
    EXPECT_GT(differenceOf(quiet, frame(), W).count, 40) << "gone before two seconds";
    gameState.frameTime = pressed + CommandNotices::shownSeconds;
    EXPECT_EQ(differenceOf(quiet, frame(), W).count, 0) << "still there after two seconds";
    key(GLFW_KEY_M);
    EXPECT_EQ(gameState.soundVolumes.muted, wasMuted);
    EXPECT_EQ(test::runningGame().commandNotices.current(gameState.frameTime)->text,
              wasMuted ? "Sound off" : "Sound on");
    gameState.frameTime += 2.0;

    test::TempDir pictures;
    const test::ScopedEnv folder("XDG_PICTURES_DIR", pictures.path().c_str());
    ::testing::internal::CaptureStdout();
    key(GLFW_KEY_F12);
    frame();  // the copy of this frame is on its way
    EXPECT_EQ(test::runningGame().commandNotices.current(gameState.frameTime), std::nullopt)
        << "before the file";
    test::runningGame().scene->screenshots.finish(test::runningGame().files);
    test::runningGame().files.finish();
    frame();  // hears of the written file
    const std::vector<test::Rgba> saved = frame();
    ::testing::internal::GetCapturedStdout();
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(pictures.file("umbravault"))) {
        files.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(files.size(), 1u);
    ASSERT_TRUE(test::runningGame().commandNotices.current(gameState.frameTime).has_value());
    EXPECT_EQ(test::runningGame().commandNotices.current(gameState.frameTime)->text,
              "Screenshot saved: " + files[0]);
    EXPECT_FALSE(test::runningGame().commandNotices.current(gameState.frameTime)->failed);
    const Difference shown = differenceOf(quiet, saved, W);
    EXPECT_GT(shown.count, 100);
    EXPECT_GT(shown.y0, H * 9 / 10);
    EXPECT_TRUE(gl->debugMessages.empty()) << gl->debugMessages.front();
}

// Catches: no goal at the first run's start, a goal that stays once the player has walked, or
// comes back when the player stands where the run began.
TEST_F(CommandAnswers, TheGoalShowsUntilThePlayerMoves) {
    textRenderer.showHelp = false;
    gameState.frameTime = gameState.startTime + 1.0;
    frame();  // the first frame of a fresh game takes its first cursor sample
    const glm::dvec3 start = player.controller->getPosition();
    const std::vector<test::Rgba> withGoal = frame();
    EXPECT_FALSE(test::runningGame().scene->goalHint.gone());

    player.controller->setPosition(start + glm::dvec3(1.0, 0.0, 0.0));
    frame();
    EXPECT_TRUE(test::runningGame().scene->goalHint.gone());
    player.controller->setPosition(start);
    const std::vector<test::Rgba> without = frame();
    ASSERT_TRUE(test::runningGame().scene->goalHint.gone());

    // The one line below the middle, across it.
    const Difference goal = differenceOf(withGoal, without, size);
    EXPECT_GT(goal.count, 200);
    EXPECT_LT(goal.x0, size / 2);
    EXPECT_GT(goal.x1, size / 2);
    EXPECT_GT(goal.y0, size / 4);
    EXPECT_LT(goal.y1, size / 2);
    EXPECT_TRUE(gl->debugMessages.empty()) << gl->debugMessages.front();
}

}  // namespace
