// The one way tests start and steer the real game, in either of its two forms:
//
// - The executable, as a player starts it: a working directory of the test's choosing (with the
//   repository's assets linked or copied, or none), extra environment entries, standard input an
//   open pipe that is never written to, and a script that drives its window under the test's X
//   server: keys and mouse motion through xdotool, the window's picture through ImageMagick's
//   import, the positions it prints on T read back from its output.
// - The game in this process: the real start-up over the shipped assets on a real window and
//   context (Mesa under Xvfb), frames through the game's own frame update, shut-down in the
//   entry's order. A suite shares one started game; every test gets it back as start-up left it.
//
// Frames of the software renderer can take seconds on a busy machine, so a script never waits
// for wall time to pass unless time itself is tested: a step waits for what the game shows (a
// window, a printed line), and a key's effect is checked only after the game has printed
// something from a later frame.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "app/files/settings.h"
#include "app/play/game_state.h"
#include "physics/collision_flags.h"
#include "support/gl_context.h"
#include "support/process.h"

class KeyState;
struct Game;

namespace test {

// A working directory for runs of the executable, removed with everything in it afterwards.
class GameDirectory : public TempDir {
public:
    enum class Assets {
        linked,  // assets/ holds the repository's files by symbolic link
        copied,  // assets/ is a copy of the repository's, for a test to change
        empty,   // an empty assets/: the data folder is found, nothing in it loads
        none,    // no assets/ at all: the game finds no data
    };
    explicit GameDirectory(Assets assets = Assets::linked);

    // The path of a file below assets/.
    std::string asset(const std::string& name) const { return file("assets/" + name); }
    // assets/settings.ini with this text instead of the repository's (never written through a
    // link), or no settings file at all.
    void writeSettings(const std::string& text) const;
    void removeSettings() const;
};

// The window picture, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
    const Rgba& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + x]; }
};
Image grabWindow(const std::string& window);

// "WxH" of the window, empty when it cannot be asked.
std::string windowSize(const std::string& window);

// Every "vec3(x, y, z)" line the game printed, in order. Lines of another form are skipped.
std::vector<glm::vec3> positionLines(const std::string& output);

// A sequence of steps run against the game while it runs: each step is called again and again
// (about every 20 ms) until it reports that it is done, then the next one starts. The first step
// starts once the game's window has been found.
class GameScript {
public:
    using Step = std::function<bool(const std::string& output)>;

    GameScript& then(Step step);
    // Sends one key press and release (an xdotool key name) to the game's window.
    GameScript& key(const std::string& name);
    GameScript& keyDown(const std::string& name);
    GameScript& keyUp(const std::string& name);
    // Moves the pointer by (dx, dy) pixels.
    GameScript& mouse(int dx, int dy);
    // Presses T and waits for the position line it prints; `check` sees every position so far
    // and returns true to go on. While it returns false, T is pressed again for a new line. A T
    // the game has not answered within 2 s is pressed again (one sent while the window was still
    // opening can be lost), so that only a game that stops drawing frames runs into the run's
    // timeout; a slow frame answering late only adds a line.
    GameScript& untilPosition(std::function<bool(const std::vector<glm::vec3>&)> check);
    // One frame drawn after everything before: T, and its position line.
    GameScript& nextFrame();
    // Waits for this much wall time (only where time itself is what is tested).
    GameScript& wait(std::chrono::milliseconds time);

    // The callback for ChildOptions::whileRunning: finds the window first, then runs the steps;
    // returns true once every step is done.
    bool operator()(const std::string& output, int pid);

    std::string window;  // the game's window id once found

private:
    std::vector<Step> steps;
    size_t next = 0;
};

// Runs the real executable in `dir` with the extra environment entries, `script` (when given)
// driving its window; a run still going after `timeout` is ended and marked timed out.
ChildResult runGame(const TempDir& dir, std::vector<std::string> environment,
                    std::chrono::seconds timeout, GameScript& script);
ChildResult runGame(const TempDir& dir, std::vector<std::string> environment,
                    std::chrono::seconds timeout);

// The running game's own state (app/game.h): its seams, its clock, its pad; valid while an
// InProcessGame is started.
Game& runningGame();

// The assembled game started in this process over the shipped assets (the working directory is
// the repository's) on a real window and context.
class InProcessGame {
public:
    // Runs the game process's start-up (app/game_process.h) on a hidden size x size window with
    // the settings of a size x size window; music and torches play into OpenAL Soft's silent
    // device; the gamepad is read from no pad at all (app/input/gamepad.h's source), and the
    // window is given the focus once started. What start-up printed is kept in `startupOutput`.
    explicit InProcessGame(int size);
    // The same with the given settings as they are.
    InProcessGame(int size, const Settings& settings);
    // The game process's shut-down, as the entry runs it.
    ~InProcessGame();
    InProcessGame(const InProcessGame&) = delete;
    InProcessGame& operator=(const InProcessGame&) = delete;

    // One frame as the window's loop runs it, without polling and the buffer swap, with the
    // window's keys and cursor.
    static void frame(double deltaTime);
    // The same with the keys and cursor of `input`.
    static void frame(double deltaTime, const KeyState& input);

    // Everything a test may change, back as start-up left it: the game state record, the help
    // screen, frustum culling, the player camera active with its orientation and its jump at rest
    // and no cursor sample, the capsule where it started, the platforms and the simulation clock,
    // the fixed GL state, the window's close flag, the goal line of the first run and no command
    // answer shown; and no debug messages kept.
    void restoreStart();

    std::string startupOutput;
    GlContext gl;
    bool started = false;
    bool startedPaused = false;  // the start-up found the window without the focus

private:
    struct StartState {
        GameState game;
        bool showHelp = true;
        bool culling = true;
        float yaw = 0.0f;
        float pitch = 0.0f;
        glm::dvec3 capsule{0.0};
        ControllerCollisionFlags collisionFlags = 0;
        float platformClock = 0.0f;
        double accumulator = 0.0;
    };
    StartState start;
};

// Test suites that share one started game on a 400 x 400 window: started before the first test
// of the first such suite, shut down after the program's last test (the game starts once per
// process). A test fails at once when the start-up failed, and gives the game back as start-up
// left it in TearDown, however it ended.
class InProcessGameSuite : public ::testing::Test {
public:
    static void shutDown();

protected:
    static constexpr int size = 400;

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    static inline InProcessGame* game = nullptr;
    static inline GlContext* gl = nullptr;
};

}  // namespace test
