// The rules of the run: the key and door zones, E, F2 and the run clock.
#include "app/play/game_flow.h"

#include <algorithm>
#include <cmath>

#include "app/play/records.h"
#include "physics/player.h"
#include "sound/sound_engine.h"

std::string bestTimePath;

void interact(const glm::vec3& position) {
    if (gameState.escaped) return;
    if (keyZone.contains(position)) gameState.keyTaken = true;
    if (doorZone.contains(position) && gameState.keyTaken) {
        gameState.escaped = true;
        musicSoundEngine.play2D(doorSoundPath);
        finishRun(gameState);
    }
}

void restart() {
    resetPlayer();
    gameState.escaped = false;
    gameState.keyTaken = false;
}

RunTime runTime(double elapsed) {
    // std::round rounds halves away from zero.
    const auto total = static_cast<std::int32_t>(std::round(elapsed));
    return {total / 60, total % 60};
}

void finishRun(GameState& state) {
    const double elapsed =
        static_cast<double>(state.frameTime) - static_cast<double>(state.startTime);
    const auto milliseconds = static_cast<std::int64_t>(std::llround(std::max(elapsed, 0.0) * 1e3));
    const RunTime time = runTime(static_cast<double>(milliseconds) / 1000.0);
    state.minutes = time.minutes;
    state.seconds = time.seconds;
    state.newBest = !state.bestTime || milliseconds < *state.bestTime;
    if (!state.newBest) return;
    state.bestTime = milliseconds;
    if (!bestTimePath.empty()) writeBestTime(bestTimePath, milliseconds);
}

void updateRunClock(GameState& state, double now) {
    if (state.escaped) {
        state.startTime = static_cast<decltype(GameState::startTime)>(now);
        return;
    }
    const RunTime time =
        runTime(static_cast<double>(state.frameTime) - static_cast<double>(state.startTime));
    state.minutes = time.minutes;
    state.seconds = time.seconds;
}
