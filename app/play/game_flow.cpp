// The rules of the run: the key and door zones, E, F2 and the run clock.
#include "app/play/game_flow.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/files/file_jobs.h"
#include "app/play/ghost_race.h"
#include "app/play/records.h"
#include "physics/player.h"
#include "sound/sound_engine.h"

// Pressing E carries a run to its end: the key zone gives the ghost race its split, then the door
// zone with the key carried sets `escaped` and hands over to finishRun. The return on `escaped`
// keeps one run from being finished twice. The key is tested before the door, so where the two
// zones overlap a single press does both. Free-roam use is marked first because finishRun decides
// by that flag whether the run is kept.
void interact(const glm::vec3& position, const LevelZones& zones, Race& race, FileJobs& files) {
    if (gameState.escaped) return;
    // The zones follow the active camera: one flown there with the free camera marks the run.
    if (!player.playerCameraActive) gameState.freeRoamUsed = true;
    if (zones.key.contains(position) && !gameState.keyTaken) {
        gameState.keyTaken = true;
        race.ghost.takeKey(gameState.frameTime);
    }
    if (zones.door.contains(position) && gameState.keyTaken) {
        gameState.escaped = true;
        musicSoundEngine.play2D(doorSoundPath);
        finishRun(gameState, race, files);
    }
}

namespace {

// What every new run starts with, whoever starts it.
void beginRun(Race& race) {
    // The run clock is left to the caller: newRun sets `startTime` itself, while restart relies on
    // updateRunClock having moved it along on the end screen.
    resetPlayer();
    race.ghost.startRun();
    gameState.escaped = false;
    gameState.keyTaken = false;
    gameState.newBest = false;
    gameState.freeRoamUsed = !player.playerCameraActive;
}

}  // namespace

void restart(Race& race) {
    if (gameState.escaped) {
        beginRun(race);
        return;
    }
    // The ghost race is not told of this and `freeRoamUsed` is not cleared, so going back to the
    // spawn cannot make a marked run count again.
    resetPlayer();
    gameState.keyTaken = false;
}

void newRun(Race& race) {
    beginRun(race);
    gameState.startTime = gameState.frameTime;
    gameState.minutes = 0;
    gameState.seconds = 0;
}

void cameraSwitched() {
    if (!gameState.escaped && !player.playerCameraActive) gameState.freeRoamUsed = true;
}

RunTime runTime(double elapsed) {
    // std::round rounds halves away from zero.
    const auto total = static_cast<std::int32_t>(std::round(elapsed));
    // Rounding comes before the split, so 59.5 gives 1:00 and not 0:60.
    return {total / 60, total % 60};
}

void finishRun(GameState& state, Race& race, FileJobs& files) {
    const double elapsed =
        static_cast<double>(state.frameTime) - static_cast<double>(state.startTime);
    // A negative span counts as zero. The minutes and seconds below come from these whole
    // milliseconds, not from `elapsed`, so the timer agrees with the record: 59.4996 s becomes
    // 59500 ms and shows 1:00, where the raw value would show 0:59.
    const auto milliseconds = static_cast<std::int64_t>(std::llround(std::max(elapsed, 0.0) * 1e3));
    const RunTime time = runTime(static_cast<double>(milliseconds) / 1000.0);
    state.minutes = time.minutes;
    state.seconds = time.seconds;
    // Only a strictly faster run counts: equalling the best time leaves the old record and its
    // ghost in place.
    state.newBest = !state.freeRoamUsed && (!state.bestTime || milliseconds < *state.bestTime);
    const std::shared_ptr<const GhostRun> run =
        race.ghost.finish(state.frameTime, milliseconds, state.newBest);
    if (!state.newBest) return;
    state.bestTime = milliseconds;
    if (race.bestTimePath.empty()) return;
    // The worker gets copies: the paths, the time, and the finished run, which nothing changes
    // any more (the race only replaces its pointer).
    const std::string ghostFile = run ? race.bestRunGhostPath : std::string();
    const bool posted = files.post(
        [path = race.bestTimePath, ghostFile, level = race.recordKey(), run, milliseconds] {
            writeBestRun(path, level, milliseconds, ghostFile,
                         run ? encodeGhost(*run, level.hash) : "");
        });
    if (!posted) {
        std::cout << "Could not keep the best time in '" << race.bestTimePath
                  << "' (not enough memory to hand it to the file worker)." << std::endl;
    }
}

void startLevelRace(Race& race, GameState& state, const LevelIdentity& level,
                    const std::string& name, const std::string& title,
                    const std::optional<GhostRun>& proof, double stepLength, FileJobs& files) {
    race.levelHash = level.hash;
    race.levelName = name;
    race.levelTitle = title;
    const LevelRecordKey key = race.recordKey();
    race.bestTimePath = recordsPath();
    race.bestRunGhostPath = ghostPathFor(key);
    state.bestTime = readBestTime(race.bestTimePath, key);
    // The best time has to be read before this call, since readGhost refuses a ghost whose time
    // differs from it.
    std::optional<GhostRun> best =
        readGhost(race.bestRunGhostPath, level, stepLength, state.bestTime);
    race.ghost.setBest(best ? std::make_shared<const GhostRun>(std::move(*best)) : nullptr);
    if (!state.bestTime && proof && proof->stepLength == stepLength) {
        race.ghost.setProof(std::make_shared<const GhostRun>(*proof));
    }
    race.ghost.startRun();
    if (race.bestTimePath.empty() || key.isVault()) return;
    // The job holds its own copies of the path and key, because `race` may already be on another
    // level when the worker runs it.
    if (!files.post([path = race.bestTimePath, key] { notePlayed(path, key); })) {
        std::cout << "Could not keep the levels played in '" << race.bestTimePath
                  << "' (not enough memory to hand it to the file worker)." << std::endl;
    }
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
