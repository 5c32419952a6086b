// The HUD's layout (help, timer, prompts, jump power, culling panel, goal, command answers and
// end screen), its fitting to the window and its drawing over shadows and backings.
#include "app/play/hud.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/input/key_bindings.h"
#include "app/play/game_flow.h"
#include "physics/player.h"

namespace {

const glm::vec3 hudColour{0.9f, 0.9f, 0.9f};
const glm::vec3 helpColour{0.9f, 0.2f, 0.4f};
const glm::vec3 titleColour{0.9f, 0.9f, 0.3f};
const glm::vec3 aheadColour{0.3f, 0.95f, 0.3f};
const glm::vec3 behindColour{1.0f, 0.3f, 0.25f};
const glm::vec3 warningColour = behindColour;

// The blocks lines are fitted in together.
enum Block : int {
    helpBlock = 1,      // the heading and the rows of the bound keys and F1 to F7
    moreHelpBlock,      // the later keys and the gamepad
    cullingPanelBlock,  // F7's counters
    splitTableBlock,    // the end screen's table
};

// A row's y is the window height over its divisor, so a larger divisor lies lower: at a height of
// 1080, 1.174 gives about 920 and 1.453 about 743. Rows in the two tables with the same divisor
// line up.
struct HelpRow {
    float divisor;
    const char* label;
    const char* description;
};

// The rows of the bound keys, above the fixed ones.
const float movementRow = 1.069f;
const float jumpRow = 1.102f;
const float interactRow = 1.137f;

const HelpRow helpRows[] = {
    {1.174f, "F1:", "Toggle Free roam camera"},
    {1.213f, "F2:", "Reset"},
    {1.256f, "Escape:", "End game"},
    {1.301f, "P:", "Toggle Power"},
    {1.35f, "T:", "Toggle Timer"},
    {1.403f, "H:", "Toggle Help"},
    {1.453f, "F7:", "Toggle Culling info"},
};

// The later keys and the gamepad, in a second column beside the rows of the same height, below
// the timer's corner.
const HelpRow moreHelpRows[] = {
    {1.137f, "F11:", "Toggle Full screen"},
    {1.174f, "F12:", "Screenshot"},
    {1.213f, "M:", "Mute sound"},
    {1.256f, "F10:", "Menu: pause, settings"},
    {1.301f, "G:", "Toggle best run's ghost"},
    {1.35f, "Gamepad:", "Left stick walk, right stick look"},
    {1.403f, "", "A jump, X interact"},
    {1.453f, "", "Start menu, Back help"},
};

// The four walking keys as one label: "WASD" while each is one letter, else their names apart.
std::string movementKeys() {
    std::string joined;
    bool letters = true;
    for (Action action : {Action::forward, Action::left, Action::back, Action::right}) {
        const std::string name = keyName(player.keyBindings.key(action));
        letters = letters && name.size() == 1;
        joined += (joined.empty() ? "" : "/") + name;
    }
    if (!letters) return joined;
    joined.erase(std::remove(joined.begin(), joined.end(), '/'), joined.end());
    return joined;
}

// The longest label the label column holds ("Spacebar:"); a longer one shares a line with its
// description, so the two cannot overlap.
const size_t longestLabel = 9;

void helpRow(const std::string& label, const std::string& description, float xLabel,
             float xDescription, float y, float scale, int block, std::vector<TextLine>& lines) {
    if (label.size() > longestLabel) {
        lines.push_back({label + " " + description, xLabel, y, scale, helpColour, 0.0f, block});
        return;
    }
    if (!label.empty()) lines.push_back({label, xLabel, y, scale, helpColour, 0.0f, block});
    lines.push_back({description, xDescription, y, scale, helpColour, 0.0f, block});
}

// "Press <interact key> to <what>", the prompt of the door and the key.
std::string pressPrompt(const std::string& what) {
    return "Press " + keyName(player.keyBindings.key(Action::interact)) + " to " + what;
}

// Rounds to the nearest whole number, halves away from zero.
std::int32_t roundToInt(double value) {
    // The cast alone would cut the fraction off: 16.7 would become 16 instead of 17. The rounded
    // value has to fit in 32 bits.
    return static_cast<std::int32_t>(std::round(value));
}

void cullingPanelLines(const HudInput& input, float W, float H, std::vector<TextLine>& lines) {
    const float x = W / 1.17f;
    const float scale = H / 15428.57f;
    const float top = H / 9.2f;
    const float spacing = top - H / 12.2f;
    const auto line = [&](const std::string& text, float y) {
        lines.push_back({text, x, y, scale, hudColour, 0.0f, cullingPanelBlock});
    };
    // The frame time goes one spacing above the counters: one spacing below them would be
    // under the window's bottom edge. The render size goes above it, a line on its own: the
    // widest of the panel, it would push the counters over the jump power beside them.
    if (!input.renderLevel.empty()) {
        lines.push_back({input.renderLevel, x, top + 2.0f * spacing, scale, hudColour});
    }
    line("frame time: " + std::to_string(roundToInt(input.frameTime * 1000.0)) + " ms",
         top + spacing);
    // With the portal culling, the areas seen above the frame time and what the portals left out
    // after the frustum's counts.
    const PortalCounters& portals = input.portals;
    if (portals.active) {
        lines.push_back({"areas seen: " + std::to_string(portals.areasSeen) + " of " +
                             std::to_string(portals.areas),
                         x, top + (input.renderLevel.empty() ? 2.0f : 3.0f) * spacing, scale,
                         hudColour, 0.0f, cullingPanelBlock});
    }
    const auto byPortals = [&](std::int32_t count) {
        return portals.active ? " + " + std::to_string(count) + " by portals" : std::string();
    };
    line("culled lights: " + std::to_string(input.culledLights) + byPortals(portals.culledLights),
         top);
    line("culled meshes: " + std::to_string(input.culledMeshes) + byPortals(portals.culledMeshes),
         H / 12.2f);
    line("drawn lights: " + std::to_string(input.drawnLights), H / 18.2f);
    line("drawn meshes: " + std::to_string(input.drawnMeshes), H / 43.2f);
}

void playingLines(const HudInput& input, const GameState& state, std::vector<TextLine>& lines) {
    const float W = static_cast<float>(input.width);
    const float H = static_cast<float>(input.height);
    const glm::vec3& p = input.cameraPosition;

    if (state.showTimer) {
        const std::string time =
            "Time: " + std::to_string(state.minutes) + "." + std::to_string(state.seconds);
        if (input.timerTitle.empty()) {
            lines.push_back({time, W / 1.13f, H / 1.08f, H / 9000.0f, hudColour});
        } else {
            // A dungeon's clock says which one it is, so a time can be told with its dungeon;
            // the line ends where the clock's own would, a little higher, clear of the help.
            lines.push_back({input.timerTitle + "  " + time, W * 0.975f, H / 1.07f, H / 9000.0f,
                             hudColour, 1.0f});
        }
    }
    if (input.zones.door.contains(p)) {
        if (!state.keyTaken) {
            lines.push_back({"The door is locked! There has to be a key somewhere", W / 5.0f,
                             H / 2.16f, H / 6400.0f, hudColour});
        } else {
            lines.push_back({pressPrompt("escape"), W / 2.5f, H / 2.16f, H / 5400.0f, hudColour});
        }
    }
    if (input.zones.key.contains(p) && !state.keyTaken) {
        lines.push_back({pressPrompt("take key"), W / 2.5f, H / 2.16f, H / 5400.0f, hudColour});
    }
    if (state.showJumpPower) {
        lines.push_back({"Jump-Power: " + std::to_string(jumpPowerPercent(input.jumpPower)) + "%",
                         W / 2.4f, H / 43.2f, H / 6352.94f, hudColour});
    }
    if (input.split) {
        const glm::vec3 colour = input.split->lead < 0   ? aheadColour
                                 : input.split->lead > 0 ? behindColour
                                                         : hudColour;
        // Under the zone prompts' line, clear of the help's second column; where the goal goes,
        // which is gone by the time a checkpoint can be reached.
        lines.push_back({input.split->text, W / 2.6f, H / 2.6f, H / 5400.0f, colour});
    }
    if (state.showCullingInfo) cullingPanelLines(input, W, H, lines);
    // Below the middle, under the zone prompts' line and clear of the help above.
    if (input.showGoal) {
        lines.push_back({goalText, W / 2.0f, H / 2.6f, H / 7200.0f, titleColour, 0.5f});
    }
    if (input.paused) lines.push_back({"Paused", W / 2.6f, H / 1.7f, H / 2800.0f, titleColour});
}

// A command's answer, centred at the top: above the help's rows, between its heading and the
// timer, and above everything of the end screen.
void noticeLines(const HudInput& input, std::vector<TextLine>& lines) {
    if (!input.notice) return;
    const float W = static_cast<float>(input.width);
    const float H = static_cast<float>(input.height);
    lines.push_back({input.notice->text, W / 2.0f, H / 1.035f, H / 10000.0f,
                     input.notice->failed ? warningColour : hudColour, 0.5f});
}

// The end screen's split table under its keys: a heading row, then one row per checkpoint. The
// columns are as wide as their cells (fitToWindow), the times aligned on their right.
void splitTableLines(const HudInput& input, std::vector<TextLine>& lines) {
    if (input.splits.empty()) return;
    const float W = static_cast<float>(input.width);
    const float H = static_cast<float>(input.height);
    const float scale = H / 8000.0f;
    const auto row = [&](const SplitRow& r, float y) {
        const std::string cells[] = {r.checkpoint, r.thisRun, r.best, r.difference};
        for (int i = 0; i < 4; ++i) {
            lines.push_back({cells[i], W / 4.5f, y, scale, hudColour, i == 0 ? 0.0f : 1.0f,
                             splitTableBlock, i});
        }
    };
    row({"Checkpoint", "This run", input.proofTime ? "Proof" : "Best", "Difference"}, H / 4.0f);
    float y = H / 4.0f;
    for (const SplitRow& r : input.splits) {
        y -= H / 22.0f;
        row(r, y);
    }
}

// "<m> minutes and <s> seconds" of a time in milliseconds, as the timer would round it.
std::string minutesAndSeconds(std::int64_t milliseconds) {
    const RunTime time = runTime(static_cast<double>(milliseconds) / 1000.0);
    return std::to_string(time.minutes) + " minutes and " + std::to_string(time.seconds) +
           " seconds";
}

void endScreenLines(const HudInput& input, const GameState& state, std::vector<TextLine>& lines) {
    const float W = static_cast<float>(input.width);
    const float H = static_cast<float>(input.height);
    // The level, so a player can tell a friend which one to race: centred above the title.
    if (!input.levelTitle.empty()) {
        lines.push_back({input.levelTitle, W / 2.0f, H / 1.42f, H / 5400.0f, hudColour, 0.5f});
    }
    lines.push_back({"YOU ESCAPED", W / 3.69f, H / 1.8f, H / 2160.0f, titleColour});
    lines.push_back({"in " + std::to_string(state.minutes) + " minutes and " +
                         std::to_string(state.seconds) + " seconds",
                     W / 2.56f, H / 2.077f, H / 7200.0f, hudColour});
    if (state.freeRoamUsed) {
        lines.push_back(
            {"free roam used: not recorded", W / 2.56f, H / 2.32f, H / 7200.0f, hudColour});
    } else if (state.newBest) {
        // The first best of a proven level: the proof's time beside it, the one it raced.
        const std::string proof =
            input.proofTime ? "  Proof time: " + minutesAndSeconds(*input.proofTime) : "";
        lines.push_back({"New best!" + proof, W / 2.56f, H / 2.32f, H / 7200.0f, titleColour});
    } else if (state.bestTime) {
        lines.push_back({"Best: " + minutesAndSeconds(*state.bestTime), W / 2.56f, H / 2.32f,
                         H / 7200.0f, hudColour});
    } else if (input.proofTime) {
        lines.push_back({"Proof time: " + minutesAndSeconds(*input.proofTime), W / 2.56f, H / 2.32f,
                         H / 7200.0f, hudColour});
    }
    lines.push_back({"F2:           Restart", W / 2.56f, H / 2.7f, H / 5400.0f, hudColour});
    lines.push_back({"Escape:   End game", W / 2.56f, H / 3.086f, H / 5400.0f, hudColour});
    splitTableLines(input, lines);
}

// The line's glyphs: what tables and alignment place.
TextExtent glyphsOf(const TextLine& line, const std::map<char, Character>& characters) {
    return measureText(characters, line.text, line.x, line.y, line.scale);
}

// The line's glyphs and the shadow under them, to the right and below: what must stay inside.
TextExtent measure(const TextLine& line, const std::map<char, Character>& characters) {
    TextExtent extent = measureText(characters, line.text, line.x, line.y, line.scale);
    if (!extent.empty) {
        const float shadow = TextRenderer::shadowOffset(line.scale);
        extent.right += shadow;
        extent.bottom -= shadow;
    }
    return extent;
}

// The shift that brings [low, high] inside [lowest, highest], for a range no longer than that:
// none when it is inside already.
float shiftInside(float low, float high, float lowest, float highest) {
    if (high > highest) return highest - high;
    if (low < lowest) return lowest - low;
    return 0.0f;
}

// The columns of each table: from its leftmost cell's x, each as wide as its widest cell, one em
// of its cells apart; every cell placed in its column by its alignment.
void layOutTables(std::vector<TextLine>& lines, const std::map<char, Character>& characters) {
    std::map<int, std::map<int, float>> widths;  // block, column: widest cell
    std::map<int, float> starts, gaps;
    for (const TextLine& line : lines) {
        if (line.column < 0) continue;
        const TextExtent e = glyphsOf(line, characters);
        float& width = widths[line.block][line.column];
        width = std::max(width, e.empty ? 0.0f : e.right - e.left);
        const auto start = starts.find(line.block);
        starts[line.block] = start == starts.end() ? line.x : std::min(start->second, line.x);
        gaps[line.block] = std::max(gaps[line.block], 264.0f * line.scale);
    }
    for (TextLine& line : lines) {
        if (line.column < 0) continue;
        float left = starts[line.block];
        for (const auto& [column, width] : widths[line.block]) {
            if (column >= line.column) break;
            left += width + gaps[line.block];
        }
        const TextExtent e = glyphsOf(line, characters);
        if (e.empty) continue;
        const float room = widths[line.block][line.column] - (e.right - e.left);
        line.x += left + line.align * room - e.left;
    }
}

// Every aligned line that is not a cell placed about its x.
void alignLines(std::vector<TextLine>& lines, const std::map<char, Character>& characters) {
    for (TextLine& line : lines) {
        if (line.column >= 0 || line.align == 0.0f) continue;
        const TextExtent e = glyphsOf(line, characters);
        if (!e.empty) line.x -= e.left - line.x + line.align * (e.right - e.left);
    }
}

// The box of the lines at `members`, `ink`: with their shadows; empty when none has glyphs.
TextExtent unionOf(const std::vector<TextLine>& lines, const std::vector<std::size_t>& members,
                   const std::map<char, Character>& characters, bool ink) {
    TextExtent box;
    for (const std::size_t i : members) {
        const TextExtent e = ink ? measure(lines[i], characters) : glyphsOf(lines[i], characters);
        if (e.empty) continue;
        if (box.empty) {
            box = e;
            continue;
        }
        box.left = std::min(box.left, e.left);
        box.right = std::max(box.right, e.right);
        box.bottom = std::min(box.bottom, e.bottom);
        box.top = std::max(box.top, e.top);
    }
    return box;
}

void render(const std::vector<TextLine>& lines, int width, int height) {
    for (const Backing& b : backings(lines, textRenderer.characters, width, height)) {
        textRenderer.renderBacking(b.left, b.bottom, b.right, b.top, backingOpacity);
    }
    for (const TextLine& line : lines) {
        textRenderer.renderShadowedText(line.text, line.x, line.y, line.scale, line.colour);
    }
}

}  // namespace

std::int32_t jumpPowerPercent(float jumpPower) {
    // A charge of 2.25 gives 0, 3.0 gives 37.5 and prints as 38, and 4.25 gives 100. Only the
    // upper end is capped; a value below 2.25 comes out negative.
    const float percent = (jumpPower - 2.25f) * 0.5f * 100.0f;
    return std::min(roundToInt(percent), 100);
}

void showRace(const Race& race, const GameState& state, HudInput& input) {
    input.split = race.ghost.notice(state.frameTime);
    if (state.escaped) input.splits = race.ghost.table();
    input.levelTitle = race.levelTitle;
    input.timerTitle = race.levelName == vaultLevelName ? std::string() : race.levelTitle;
    input.proofTime.reset();
    if (race.ghost.racingProof()) input.proofTime = race.ghost.racedRun()->timeMs;
}

std::vector<TextLine> helpScreenLines(int H, int W) {
    const float xl = static_cast<float>(W / 77);
    const float xr = static_cast<float>(W / 10);
    const float height = static_cast<float>(H);
    const float scale = height / 15428.57f;
    std::vector<TextLine> lines;
    lines.push_back({"Controls:", xl, static_cast<float>(static_cast<double>(H) / 1.028),
                     height / 12000.0f, helpColour, 0.0f, helpBlock});
    // Space keeps the name the help always gave it.
    const std::string jumpKey = player.keyBindings.key(Action::jump) == GLFW_KEY_SPACE
                                    ? "Spacebar"
                                    : keyName(player.keyBindings.key(Action::jump));
    helpRow(movementKeys() + ":", "Movement", xl, xr, height / movementRow, scale, helpBlock,
            lines);
    helpRow(jumpKey + ":", "Charge jump (release to jump)", xl, xr, height / jumpRow, scale,
            helpBlock, lines);
    helpRow(keyName(player.keyBindings.key(Action::interact)) + ":", "Interact", xl, xr,
            height / interactRow, scale, helpBlock, lines);
    for (const HelpRow& row : helpRows) {
        helpRow(row.label, row.description, xl, xr, height / row.divisor, scale, helpBlock, lines);
    }
    const float xl2 = static_cast<float>(W) / 2.0f;
    const float xr2 = xl2 + static_cast<float>(W) / 8.0f;
    for (const HelpRow& row : moreHelpRows) {
        helpRow(row.label, row.description, xl2, xr2, height / row.divisor, scale, moreHelpBlock,
                lines);
    }
    return lines;
}

std::vector<TextLine> hudLines(const HudInput& input, const GameState& state, bool showHelp) {
    std::vector<TextLine> lines;
    if (state.escaped) {
        endScreenLines(input, state, lines);
    } else {
        if (showHelp) lines = helpScreenLines(input.height, input.width);
        playingLines(input, state, lines);
    }
    noticeLines(input, lines);
    return lines;
}

float windowMargin(int width, int height) {
    return std::max(2.0f, static_cast<float>(std::min(width, height)) / 100.0f);
}

std::vector<TextLine> placeLines(std::vector<TextLine> lines,
                                 const std::map<char, Character>& characters) {
    layOutTables(lines, characters);
    alignLines(lines, characters);
    return lines;
}

std::vector<TextLine> fitToWindow(std::vector<TextLine> lines,
                                  const std::map<char, Character>& characters, int width,
                                  int height) {
    lines = placeLines(std::move(lines), characters);

    const float W = static_cast<float>(width);
    const float H = static_cast<float>(height);
    const float margin = windowMargin(width, height);
    // Each block, and each line of no block, is fitted as one.
    std::map<int, std::vector<std::size_t>> blocks;
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].block != 0) {
            blocks[lines[i].block].push_back(i);
        } else {
            groups.push_back({i});
        }
    }
    for (auto& [block, members] : blocks) groups.push_back(std::move(members));

    for (const std::vector<std::size_t>& group : groups) {
        TextExtent box = unionOf(lines, group, characters, true);
        if (box.empty) continue;
        // The glyphs scale about the box's lower-left corner (each part of them lies a fixed
        // multiple of the scale away from it); the shadow keeps its pixels.
        const TextExtent glyphs = unionOf(lines, group, characters, false);
        const glm::vec2 shadow(box.right - glyphs.right, glyphs.bottom - box.bottom);
        const float factor = std::min(
            {1.0f, (W - 2.0f * margin - shadow.x) / std::max(glyphs.right - glyphs.left, 1e-6f),
             (H - 2.0f * margin - shadow.y) / std::max(glyphs.top - glyphs.bottom, 1e-6f)});
        if (factor < 1.0f) {
            for (const std::size_t i : group) {
                TextLine& line = lines[i];
                line.x = glyphs.left + (line.x - glyphs.left) * factor;
                line.y = glyphs.bottom + (line.y - glyphs.bottom) * factor;
                line.scale *= factor;
            }
            box = unionOf(lines, group, characters, true);
        }
        const float dx = shiftInside(box.left, box.right, margin, W - margin);
        const float dy = shiftInside(box.bottom, box.top, margin, H - margin);
        for (const std::size_t i : group) {
            lines[i].x += dx;
            lines[i].y += dy;
        }
    }
    return lines;
}

std::vector<Backing> backings(const std::vector<TextLine>& fitted,
                              const std::map<char, Character>& characters, int width, int height) {
    std::map<int, std::vector<std::size_t>> blocks;
    for (std::size_t i = 0; i < fitted.size(); ++i) {
        if (fitted[i].block != 0) blocks[fitted[i].block].push_back(i);
    }
    std::vector<Backing> result;
    for (const auto& [block, members] : blocks) {
        const TextExtent box = unionOf(fitted, members, characters, true);
        if (box.empty) continue;
        float scale = 0.0f;
        for (const std::size_t i : members) scale = std::max(scale, fitted[i].scale);
        const float pad = 264.0f * scale / 3.0f;
        result.push_back({std::max(box.left - pad, 0.0f), std::max(box.bottom - pad, 0.0f),
                          std::min(box.right + pad, static_cast<float>(width)),
                          std::min(box.top + pad, static_cast<float>(height))});
    }
    return result;
}

void drawHelpScreen(int H, int W) {
    if (textRenderer.showHelp) {
        render(fitToWindow(helpScreenLines(H, W), textRenderer.characters, W, H), W, H);
    }
}

void drawHud(const HudInput& input, const GameState& state) {
    render(fitToWindow(hudLines(input, state, textRenderer.showHelp), textRenderer.characters,
                       input.width, input.height),
           input.width, input.height);
}
