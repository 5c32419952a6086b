// Driving the real game executable from outside, as a player would: its window found by process
// id, keys and mouse motion sent with xdotool, the window's picture grabbed with ImageMagick's
// import, the positions it prints on T read back from its output.
//
// Frames of the software renderer can take seconds on a busy machine, so nothing here waits for
// wall time to pass: a script step waits for what the game shows (a window, a printed line), and
// a key's effect is checked only after the game has printed something from a later frame.
#pragma once

#include <chrono>
#include <functional>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "support/gl_context.h"
#include "support/process.h"

namespace gametest {

using test::shell;

// A working directory holding the repository's assets by symbolic link; the settings file is
// left out when `settings` is given and written with that text instead.
void linkAssets(const test::TempDir& dir, const std::string* settings = nullptr);

// The window picture, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<test::Rgba> pixels;
    const test::Rgba& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + x]; }
};
Image grabWindow(const std::string& window);

// Every "vec3(x, y, z)" line the game printed, in order. Lines of another form are skipped.
std::vector<glm::vec3> positionLines(const std::string& output);

// A sequence of steps run against the game while it runs: each step is called again and again
// (about every 20 ms) until it reports that it is done, then the next one starts.
class Script {
public:
    using Step = std::function<bool(const std::string& output)>;

    Script& then(Step step);
    // Sends one key press and release (an xdotool key name) to the game's window.
    Script& key(const std::string& name);
    Script& keyDown(const std::string& name);
    Script& keyUp(const std::string& name);
    // Moves the pointer by (dx, dy) pixels.
    Script& mouse(int dx, int dy);
    // Presses T and waits for the position line it prints; `check` sees every position so far
    // and returns true to go on. While it returns false, T is pressed again for a new line.
    Script& untilPosition(std::function<bool(const std::vector<glm::vec3>&)> check);
    // Waits for this much wall time (only where time itself is what is tested).
    Script& wait(std::chrono::milliseconds time);

    // The callback for test::ChildOptions::whileRunning: finds the window first, then runs the
    // steps; returns true once every step is done.
    bool operator()(const std::string& output, int pid);

    std::string window;  // the game's window id once found

private:
    std::vector<Step> steps;
    size_t next = 0;
};

// Runs the real executable in `dir` (which holds its assets) with the extra environment entries,
// `script` driving its window; a run still going after `timeout` is ended and marked timed out.
test::ChildResult runGame(const test::TempDir& dir, std::vector<std::string> environment,
                          std::chrono::seconds timeout, Script& script);

}  // namespace gametest
