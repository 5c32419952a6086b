// The game's progress flags, display switches and clocks: one process-wide record. The window and
// frame loop (app/application.cpp) writes the frame clock (app/frame_clock.h); the game flow and
// keyboard commands change the rest.
#pragma once

#include <cstdint>
#include <optional>

#include "sound/sound_volumes.h"

struct GameState {
    bool keyTaken = false;         // the key has been picked up (cleared by a restart)
    bool escaped = false;          // the player went through the door (cleared by a restart)
    bool showTimer = true;         // T key
    bool showJumpPower = true;     // P key
    bool showCullingInfo = false;  // F7 key
    bool faceCulling = true;       // F key
    bool wireframe = false;        // Q key
    bool showGhost = true;         // G key; [game] ghost at start
    double startTime = 0.0;        // frame clock at the start of the run, in seconds
    double frameTime = 0.0;        // frame clock at the end of the last frame, in seconds
    double deltaTime = 0.0;        // duration of the previous frame; 0 in the first frame
    std::int32_t minutes = 0;      // run time shown by the timer
    std::int32_t seconds = 0;
    std::optional<std::int64_t> bestTime;  // fastest finished run in milliseconds, if any
    bool newBest = false;                  // the run just finished beat the best time
    bool freeRoamUsed = false;             // free roam was used in this run: it is not kept
    bool screenshotRequested = false;      // F12: save the window once this frame is drawn
    SoundVolumes soundVolumes;             // the settings' at start-up, muted and unmuted by M
};

extern GameState gameState;
