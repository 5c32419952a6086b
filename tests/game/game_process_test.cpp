// The real executable as a player starts it: under the test's X server, from a working directory
// of the test's choosing, with standard input an open pipe (never a terminal).
#include <GL/glew.h>  // before GLFW
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "support/game_runner.h"

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using Assets = test::GameDirectory::Assets;

namespace {

const char* const missingSettingsLine =
    "ERROR: Failed to load 'assets/settings.ini'. Using default values instead.\n";

struct WindowSession {
    test::ChildResult result;
    std::string geometry;       // "WxH" of the window, empty if none appeared
    bool stillRunning = false;  // running a second after its window appeared
};

// Starts the game, waits for its window, checks it keeps running, then presses Escape.
WindowSession runUntilEscape(const test::GameDirectory& dir) {
    WindowSession session;
    test::GameScript script;
    script.then([&](const std::string&) {
        session.geometry = test::windowSize(script.window);
        return true;
    });
    script.wait(std::chrono::seconds(1)).then([&](const std::string&) {
        session.stillRunning = true;  // the script only runs while the game runs
        return true;
    });
    script.key("Escape");
    session.result = test::runGame(dir, {}, std::chrono::seconds(60), script);
    return session;
}

TEST(Game, WithoutASettingsFileOpensThe800SquareWindowAndEndsOnEscape) {
    test::GameDirectory dir;
    dir.removeSettings();
    const WindowSession session = runUntilEscape(dir);
    EXPECT_FALSE(session.result.timedOut) << session.result.output;
    EXPECT_EQ(session.result.exitStatus, 0) << session.result.output;
    EXPECT_THAT(session.result.output, StartsWith(missingSettingsLine));
    EXPECT_EQ(session.geometry, "800x800") << session.result.output;
    EXPECT_TRUE(session.stillRunning) << session.result.output;
    EXPECT_THAT(session.result.output, Not(HasSubstr("OpenGL Error")));
}

TEST(Game, TheSettingsFileSizesTheWindow) {
    test::GameDirectory dir;
    dir.writeSettings("[window]\nwidth = 320\nheight = 200\n");
    const WindowSession session = runUntilEscape(dir);
    EXPECT_EQ(session.result.exitStatus, 0) << session.result.output;
    EXPECT_THAT(session.result.output, Not(HasSubstr("ERROR")));
    EXPECT_EQ(session.geometry, "320x200") << session.result.output;
}

// The shared in-process game's context asks the driver the executable runs on (the same X server
// and driver) for its largest sample count. A context of its own would end GLFW, and with it the
// shared game's window, when it goes.
class GameOnTheDriver : public test::InProcessGameSuite {};

// Catches: a scene target that draws nothing at a reduced scale, a sample count beyond the
// driver's that fails instead of being capped, GL errors from the resolve and the scaling.
TEST_F(GameOnTheDriver, DrawsAtHalfScaleAndCapsMoreSamplesThanTheDriverHas) {
    GLint driverMax = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &driverMax);
    ASSERT_GT(driverMax, 0);
    test::GameDirectory dir;
    dir.writeSettings(
        "[graphics]\nrender_scale = 0.5\nantialiasing = 8\ndynamic_resolution = false\n");
    test::Image picture;
    test::GameScript script;
    // Two position lines: the frame that printed the first one was drawn and shown before the
    // second one's frame began.
    script.nextFrame().nextFrame().then([&](const std::string&) {
        picture = test::grabWindow(script.window);
        return true;
    });
    script.key("Escape");
    const test::ChildResult result = test::runGame(dir, {}, std::chrono::seconds(90), script);
    EXPECT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    if (driverMax < 8) {
        const int capped = driverMax > 1 ? driverMax : 0;
        EXPECT_THAT(result.output,
                    HasSubstr("ERROR: [graphics] antialiasing = 8 is more than the graphics "
                              "driver offers (" +
                              std::to_string(driverMax) + "). Using " + std::to_string(capped) +
                              " instead.\n"));
    } else {
        EXPECT_THAT(result.output, Not(HasSubstr("antialiasing")));
    }
    EXPECT_THAT(result.output, Not(HasSubstr("OpenGL Error")));
    ASSERT_EQ(picture.width, 800);
    ASSERT_EQ(picture.height, 800);
    // The spawn hall fills the window: lit pixels in every quarter of it.
    for (int quarter = 0; quarter < 4; ++quarter) {
        int lit = 0;
        for (int y = (quarter / 2) * 400; y < (quarter / 2 + 1) * 400; y += 4) {
            for (int x = (quarter % 2) * 400; x < (quarter % 2 + 1) * 400; x += 4) {
                const test::Rgba& p = picture.at(x, y);
                lit += std::max({p.r, p.g, p.b}) > 24;
            }
        }
        EXPECT_GT(lit, 100 * 100 / 4) << "quarter " << quarter;
    }
}

TEST(Game, StartupFailuresReportTheGlfwErrorAndEndWithStatusOne) {
    struct Case {
        const char* what;
        const char* settings;  // null: no settings file
        std::vector<std::string> environment;
        std::string expected;  // the whole output, as a regular expression
    };
    const std::vector<Case> cases = {
        {"no display",
         nullptr,
         {"DISPLAY="},
         std::string(missingSettingsLine) + "GLFW error \\d+: [^\n]+\n"
                                            "ERROR: Failed to init GLFW\n"
                                            "Press Enter to continue...\n"},
        // Settings cannot make the window fail (the loader refuses a width of 0); a driver
        // without OpenGL 4.3 can.
        {"a driver without OpenGL 4.3",
         "[window]\n",
         {"MESA_GL_VERSION_OVERRIDE=3.3"},
         "GLFW error \\d+: [^\n]+\n"
         "ERROR: Failed to create window\n"
         "Press Enter to continue...\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::GameDirectory dir(Assets::empty);  // the data folder is found
        if (c.settings) dir.writeSettings(c.settings);
        const test::ChildResult result =
            test::runGame(dir, c.environment, std::chrono::seconds(20));
        EXPECT_FALSE(result.timedOut);  // the prompt does not wait: standard input is no terminal
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(std::regex_match(result.output, std::regex(c.expected))) << result.output;
    }
}

}  // namespace
