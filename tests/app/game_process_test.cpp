// The real executable as a player starts it: under the test's X server, from a working directory
// of the test's choosing, with standard input an open pipe (never a terminal).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/process.h"

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

const char* const missingSettingsLine =
    "ERROR: Failed to load 'assets/settings.ini'. Using default values instead.\n";

// A working directory that holds the game's assets (linked from the repository) except the
// settings file, so that only the settings are missing however much the game loads.
void linkAssetsExceptSettings(const test::TempDir& dir) {
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(dir.path()) / "assets");
    for (const auto& entry : fs::directory_iterator(fs::path(UMBRA_SOURCE_DIR) / "assets")) {
        if (entry.path().filename() == "settings.ini") continue;
        fs::create_symlink(entry.path(), fs::path(dir.path()) / "assets" / entry.path().filename());
    }
}

// The game's window, found by its process id and exact title; empty while it has none.
std::string findWindow(int pid) {
    const std::string ids = test::shell("xdotool search --all --pid " + std::to_string(pid) +
                                        " --name '^Umbravault$' 2>/dev/null");
    return ids.substr(0, ids.find('\n'));
}

struct WindowSession {
    test::ChildResult result;
    std::string geometry;       // "WxH" of the window, empty if none appeared
    bool stillRunning = false;  // running a second after its window appeared
};

// Starts the game, waits for its window, checks it keeps running, then presses Escape.
WindowSession runUntilEscape(const std::string& workingDirectory) {
    WindowSession session;
    std::optional<std::chrono::steady_clock::time_point> windowSeen;
    std::string window;
    test::ChildOptions options;
    options.workingDirectory = workingDirectory;
    options.timeout = std::chrono::seconds(60);
    options.whileRunning = [&](const std::string&, int pid) {
        if (window.empty()) {
            window = findWindow(pid);
            if (window.empty()) return false;
            windowSeen = std::chrono::steady_clock::now();
            std::smatch size;
            const std::string info = test::shell("xdotool getwindowgeometry " + window);
            if (std::regex_search(info, size, std::regex("Geometry: (\\d+x\\d+)")))
                session.geometry = size[1];
            return false;
        }
        if (std::chrono::steady_clock::now() - *windowSeen < std::chrono::seconds(1)) return false;
        session.stillRunning = true;  // whileRunning is only called while the child runs
        test::shell("xdotool key --window " + window + " Escape");
        return true;
    };
    session.result = test::runChild({UMBRA_GAME_EXECUTABLE}, options);
    return session;
}

TEST(Game, WithoutASettingsFileOpensThe800SquareWindowAndEndsOnEscape) {
    test::TempDir dir;
    linkAssetsExceptSettings(dir);
    const WindowSession session = runUntilEscape(dir.path());
    EXPECT_FALSE(session.result.timedOut) << session.result.output;
    EXPECT_EQ(session.result.exitStatus, 0) << session.result.output;
    EXPECT_THAT(session.result.output, StartsWith(missingSettingsLine));
    EXPECT_EQ(session.geometry, "800x800") << session.result.output;
    EXPECT_TRUE(session.stillRunning) << session.result.output;
    EXPECT_THAT(session.result.output, Not(HasSubstr("OpenGL Error")));
}

TEST(Game, TheSettingsFileSizesTheWindow) {
    test::TempDir dir;
    linkAssetsExceptSettings(dir);
    dir.write("assets/settings.ini", "[window]\nwidth = 320\nheight = 200\n");
    const WindowSession session = runUntilEscape(dir.path());
    EXPECT_EQ(session.result.exitStatus, 0) << session.result.output;
    EXPECT_THAT(session.result.output, Not(HasSubstr("ERROR")));
    EXPECT_EQ(session.geometry, "320x200") << session.result.output;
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
        test::TempDir dir;
        std::filesystem::create_directories(dir.file("assets"));  // the data folder is found
        if (c.settings) dir.write("assets/settings.ini", c.settings);
        test::ChildOptions options;
        options.workingDirectory = dir.path();
        options.environment = c.environment;
        options.timeout = std::chrono::seconds(20);
        const test::ChildResult result = test::runChild({UMBRA_GAME_EXECUTABLE}, options);
        EXPECT_FALSE(result.timedOut);  // the prompt does not wait: standard input is no terminal
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(std::regex_match(result.output, std::regex(c.expected))) << result.output;
    }
}

}  // namespace
