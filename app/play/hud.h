// The text overlay of the game: the help screen, the run timer, the zone prompts, the jump power
// and the culling panel during play, and the end screen once escaped.
//
// Every text position and scale follows the framebuffer's width W and height H in this frame (a
// resized window lays the overlay out anew), in pixels from the bottom-left corner. The overlay is
// laid out in two pure steps and then drawn: `hudLines` gives each line at its designed place,
// `fitToWindow` moves a line that would leave the window back inside, measured from the glyphs
// (left just enough, or scaled down when wider than the window), and the text renderer draws the
// result line by line. The game rules and the run clock live in app/play/game_flow.h; the overlay
// only reads them.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/play/game_state.h"
#include "app/play/ghost_race.h"
#include "overlay/text_renderer.h"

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
    int width = 0;                   // framebuffer W
    int height = 0;                  // framebuffer H
    glm::vec3 cameraPosition{0.0f};  // the active camera, read in this frame
    float jumpPower = 0.0f;          // the active camera's getJumpPower
    std::int32_t drawnMeshes = 0;    // frustum counters of this frame
    std::int32_t culledMeshes = 0;
    std::int32_t drawnLights = 0;  // light pass counters of this frame
    std::int32_t culledLights = 0;
    double frameTime = 0.0;            // mean frame duration over the last second, in seconds
    std::string renderLevel;           // the scene's render size and samples (renderLevelText)
    bool paused = false;               // the window was left: "Paused" over the view
    std::optional<SplitNotice> split;  // a checkpoint just reached (app/play/ghost_race.h)
    std::vector<SplitRow> splits;      // the end screen's table
};

// The help screen's heading and rows (what H toggles), at their designed places.
std::vector<TextLine> helpScreenLines(int H, int W);

// The overlay of one frame in drawing order, at the designed places. While playing: the help
// screen when `showHelp`, then the timer (the run clock's `minutes` and `seconds`), the prompts,
// the jump power and the culling panel, as switched in `state`, and "Paused" while paused. Once
// escaped: the end screen only, with "New best!" or the best time under the run's time, or why
// the run was not kept ("free roam used: not recorded"). While playing, a split line in green
// when ahead of the best run, red when behind (the sign says it too); on the end screen, the
// splits' table under the keys.
std::vector<TextLine> hudLines(const HudInput& input, const GameState& state, bool showHelp);

// `lines` with every line that would leave a `width` x `height` window, as measured from
// `characters`, brought inside: scaled down about its start when larger than the window, then
// moved just enough to lie fully inside. Lines that fit keep their place and scale.
std::vector<TextLine> fitToWindow(std::vector<TextLine> lines,
                                  const std::map<char, Character>& characters, int width,
                                  int height);

// Draws the help screen through the process-wide text renderer while its `showHelp` is set.
void drawHelpScreen(int H, int W);
// Draws the overlay of one frame through the process-wide text renderer: hudLines with its
// `showHelp` flag, fitted to the window.
void drawHud(const HudInput& input, const GameState& state);
