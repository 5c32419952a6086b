// The game flow and its text overlay. The run has one goal: take the key (E in the key zone),
// carry it to the heavy door and press E there to escape; F2 returns to the spawn and starts a
// new run. The overlay is the help screen, the run timer, the zone prompts, the jump power and
// the culling counters during play, and the end screen once escaped.
//
// Every text position and scale follows the settings' window width W and height H (not the
// framebuffer), in window pixels from the bottom-left corner. The overlay is first laid out as a
// list of lines (`overlayLines`, no drawing) and then handed to the text renderer line by line.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "app/game_state.h"

// A box the camera position must lie strictly inside.
struct InteractionZone {
    glm::vec3 min;
    glm::vec3 max;
    bool contains(const glm::vec3& p) const {
        return p.x > min.x && p.x < max.x && p.y > min.y && p.y < max.y && p.z > min.z &&
               p.z < max.z;
    }
};

// Where the key lies and where the door opens.
inline constexpr InteractionZone keyZone{{14.0f, 49.0f, -48.0f}, {21.0f, 51.0f, -41.0f}};
inline constexpr InteractionZone doorZone{{-3.0f, 46.0f, 41.0f}, {3.0f, 48.0f, 47.0f}};

inline constexpr const char* doorSoundPath = "assets/audio/heavyDoor.wav";

// E, with the active camera at `position`: takes the key in the key zone, then escapes through
// the door when the key is carried (playing the door sound on the music engine). Does nothing
// once escaped.
void interact(const glm::vec3& position);
// F2: the capsule back to the spawn position, the key back in its place and the run playing
// again. The camera's orientation and kind, a jump in progress and the run clock stay as they
// are.
void restart();

// Whole minutes and seconds of a run `elapsed` seconds long, rounded to the nearest second
// (halves away from zero) first.
struct RunTime {
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
};
RunTime runTime(float elapsed);

// The jump-power percentage the HUD prints: the charge above the resting 2.25 as a share of
// the full 2.0 extra, rounded (halves away from zero) and capped at 100.
std::int32_t jumpPowerPercent(float jumpPower);

// One string of the overlay: its text, the start of its baseline, its glyph scale and colour.
struct TextLine {
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    float scale = 0.0f;
    glm::vec3 colour{0.0f};
};

// What one frame's overlay shows besides the game state.
struct HudInput {
    int width = 0;                   // settings W
    int height = 0;                  // settings H
    glm::vec3 cameraPosition{0.0f};  // the active camera, read in this frame
    float jumpPower = 0.0f;          // the active camera's getJumpPower
    std::int32_t drawnMeshes = 0;    // frustum counters of this frame
    std::int32_t culledMeshes = 0;
    std::int32_t drawnLights = 0;  // light pass counters of this frame
    std::int32_t culledLights = 0;
};

// The help screen's heading and rows (what H toggles).
std::vector<TextLine> helpScreenLines(int H, int W);

// The overlay of one frame, in drawing order. While playing: the help screen when `showHelp`,
// then the timer, prompts, jump power and counters, as switched in `state`; the run timer
// (`minutes`, `seconds`) is brought up to date first. Once escaped: the end screen only, with the
// time of the last playing frame, and `startTime` moves to `now`, so a restart from the end
// screen is timed from that moment.
std::vector<TextLine> overlayLines(const HudInput& input, GameState& state, bool showHelp,
                                   float now);

// Draws the help screen through the process-wide text renderer while its `showHelp` is set.
void drawHelpScreen(int H, int W);
// Draws the overlay of one frame through the process-wide text renderer (overlayLines with its
// `showHelp` flag and the GLFW clock).
void drawHud(const HudInput& input, GameState& state);
