// The cost of the game's simulation: one fixed step of the real game over the shipped level
// (physics step, player step walking, platform animation, and the frame's share: mouse look,
// frustum, the flames' test and step, the listener), and a frame at the cap of 60 steps, which a
// stalled frame runs. Needs a display for the game's start-up (the virtual X server serves).
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>

#include "app/files/settings.h"
#include "app/game.h"
#include "app/game_process.h"
#include "physics/key_state.h"
#include "physics/physics_world.h"

namespace {

// Held keys of a walking player who does not touch the mouse.
class WalkingKeys : public KeyState {
public:
    bool isKeyDown(int key) const override { return key == GLFW_KEY_W; }
    glm::ivec2 cursorPosition() const override { return {400, 300}; }
};

// The game started once for every benchmark of the program, in a hidden window, and shut down
// at exit.
class StartedGame {
public:
    StartedGame() {
        setenv("ALSOFT_DRIVERS", "null", 1);
        if (chdir(UMBRA_SOURCE_DIR) != 0) return;
        Settings settings;
        settings.width = settings.height = 400;
        WindowOptions options;
        options.width = options.height = 400;
        options.samples = 0;
        options.visible = false;
        options.title = "bench";
        window = startGameProcess(settings, options);
        started = window != nullptr;
    }
    ~StartedGame() {
        if (started) shutdownGameProcess(window);
    }
    StartedGame(const StartedGame&) = delete;
    StartedGame& operator=(const StartedGame&) = delete;
    bool started = false;
    GLFWwindow* window = nullptr;
};

StartedGame& game() {
    static StartedGame instance;
    return instance;
}

void runFrames(benchmark::State& state, int steps) {
    if (!game().started) {
        state.SkipWithError("the game did not start (no display?)");
        return;
    }
    const WalkingKeys keys;
    const double frame = steps * static_cast<double>(physicsWorld.stepLength);
    Game& running = gameOf(game().window);
    for (auto _ : state) prepareView(running, simulateFrame(running, frame, keys));
    state.SetItemsProcessed(state.iterations() * steps);
}

void BM_OneStep(benchmark::State& state) {
    runFrames(state, 1);
}
BENCHMARK(BM_OneStep)->Unit(benchmark::kMicrosecond);

void BM_FrameAtTheCap(benchmark::State& state) {
    runFrames(state, maxStepsPerFrame);
}
BENCHMARK(BM_FrameAtTheCap)->Unit(benchmark::kMillisecond);

}  // namespace
