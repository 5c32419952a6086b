// The text overlay of the game: the help screen, the run timer, the zone prompts, the jump power
// and the culling panel during play, and the end screen once escaped.
//
// Every text position and scale follows the framebuffer's width W and height H in this frame (a
// resized window lays the overlay out anew), in pixels from the bottom-left corner. The overlay is
// laid out in two pure steps and then drawn: `hudLines` gives each line at its designed place,
// `fitToWindow` measures the lines from the glyphs, sets the columns of a table from the cells
// they hold, centres what is centred, and moves what would leave the window or come closer to
// its edge than `windowMargin` back inside (a panel as one, left just enough, or scaled down when
// larger than the window), and the text renderer draws the result line by line, each over its
// shadow. The game rules and the run clock live in app/play/game_flow.h; the overlay only reads
// them.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/play/command_notices.h"
#include "app/play/game_flow.h"
#include "app/play/game_state.h"
#include "app/play/ghost_race.h"
#include "app/play/portal_counters.h"
#include "overlay/text_renderer.h"

// The jump-power percentage the HUD prints: the charge above the resting 2.25 as a share of
// the full 2.0 extra, rounded (halves away from zero) and capped at 100.
std::int32_t jumpPowerPercent(float jumpPower);

// One string of the overlay: its text, the start of its baseline, its glyph scale and colour.
// Lines of one `block` (a panel, a column of the help, a table) are kept together as they are
// fitted to the window. A line of a `column` is a cell of its block's table: the block's columns
// follow one another from the leftmost cell's x, each as wide as its widest cell and a gap of one
// em apart. `align` places the line's glyphs about x (a cell's about its column): 0 from x, 0.5
// centred on it, 1 ending at it.
struct TextLine {
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    float scale = 0.0f;
    glm::vec3 colour{0.0f};
    float align = 0.0f;
    int block = 0;    // 0: a line on its own
    int column = -1;  // -1: not a table's cell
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
    PortalCounters portals;            // the portal culling's counters of this frame
    double frameTime = 0.0;            // mean frame duration over the last second, in seconds
    std::string renderLevel;           // the scene's render size and samples (renderLevelText)
    bool paused = false;               // the window was left: "Paused" over the view
    std::optional<SplitNotice> split;  // a checkpoint just reached (app/play/ghost_race.h)
    std::vector<SplitRow> splits;      // the end screen's table
    std::string levelTitle;            // the level, named on the end screen
    std::string timerTitle;            // the dungeon the run is timed in; none for the vault
    // The proof's time while the run races the level's proof (app/play/ghost_race.h): shown
    // where the best time would be.
    std::optional<std::int64_t> proofTime;
    std::optional<CommandNotice> notice;  // a command's answer, while it is shown
    bool showGoal = false;                // the run's goal, at the start of the level's first run
    LevelZones zones;                     // where the prompts to take the key and escape show
};

struct Race;
// What of `race` one frame's overlay shows at the frame clock `state.frameTime`: the split line,
// the end screen's table once escaped, the level's title and the proof time.
void showRace(const Race& race, const GameState& state, HudInput& input);

// The help screen's heading and rows (what H toggles), at their designed places.
std::vector<TextLine> helpScreenLines(int H, int W);

// The overlay of one frame in drawing order, at the designed places. While playing: the help
// screen when `showHelp`, then the timer (the run clock's `minutes` and `seconds`), the prompts,
// the jump power and the culling panel, as switched in `state`, the goal when `showGoal`, and
// "Paused" while paused. Once escaped: the end screen only, the level's title above it, with
// "New best!", the best time or the proof time under the run's time, or why the run was not
// kept ("free roam used: not recorded"). While
// playing, a split line in green when ahead of the best run, red when behind (the sign says it
// too); on the end screen, the splits' table under the keys. In both, a command's notice centred
// at the top.
std::vector<TextLine> hudLines(const HudInput& input, const GameState& state, bool showHelp);

// The run's goal, said at the start of the level's first run.
inline constexpr const char* goalText = "Find the key, then the heavy door";

// How close to the window's edges the overlay's glyphs, shadows included, may come: a hundredth
// of the smaller side, two pixels at least.
float windowMargin(int width, int height);

// `lines` with their table cells put in their columns and aligned lines placed about their x, as
// measured from `characters`; nothing moved for the window yet.
std::vector<TextLine> placeLines(std::vector<TextLine> lines,
                                 const std::map<char, Character>& characters);
// `lines` laid out in a `width` x `height` window, as measured from `characters`: placed
// (placeLines), then every line or block that would come
// closer to an edge than the margin brought inside: scaled down about its lower-left corner when
// larger than the window less the margins, then moved just enough. Glyph boxes reach the shadow
// the HUD draws under them. Lines that fit keep their place and scale.
std::vector<TextLine> fitToWindow(std::vector<TextLine> lines,
                                  const std::map<char, Character>& characters, int width,
                                  int height);

// The faint dark rectangle under a block of fitted lines (the help's columns, the culling panel,
// the end screen's table), in window pixels: the block's glyphs and shadows and a third of an em
// around them, kept inside the window.
struct Backing {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
};
// How much of the scene a backing darkens.
inline constexpr float backingOpacity = 0.45f;
std::vector<Backing> backings(const std::vector<TextLine>& fitted,
                              const std::map<char, Character>& characters, int width, int height);

// Draws the help screen through the process-wide text renderer while its `showHelp` is set.
void drawHelpScreen(int H, int W);
// Draws the overlay of one frame through the process-wide text renderer: hudLines with its
// `showHelp` flag, fitted to the window.
void drawHud(const HudInput& input, const GameState& state);
