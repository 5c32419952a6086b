// The HUD's layout: help, timer, prompts, jump power, culling panel and end screen.
#include "app/play/hud.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "app/input/key_bindings.h"
#include "app/play/game_flow.h"
#include "physics/player.h"

namespace {

const glm::vec3 hudColour{0.9f, 0.9f, 0.9f};
const glm::vec3 helpColour{0.9f, 0.2f, 0.4f};
const glm::vec3 titleColour{0.9f, 0.9f, 0.3f};
const glm::vec3 aheadColour{0.3f, 0.95f, 0.3f};
const glm::vec3 behindColour{1.0f, 0.3f, 0.25f};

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
             float xDescription, float y, float scale, std::vector<TextLine>& lines) {
    if (label.size() > longestLabel) {
        lines.push_back({label + " " + description, xLabel, y, scale, helpColour});
        return;
    }
    if (!label.empty()) lines.push_back({label, xLabel, y, scale, helpColour});
    lines.push_back({description, xDescription, y, scale, helpColour});
}

// "Press <interact key> to <what>", the prompt of the door and the key.
std::string pressPrompt(const std::string& what) {
    return "Press " + keyName(player.keyBindings.key(Action::interact)) + " to " + what;
}

// Rounds to the nearest whole number, halves away from zero.
std::int32_t roundToInt(double value) {
    return static_cast<std::int32_t>(std::round(value));
}

void cullingPanelLines(const HudInput& input, float W, float H, std::vector<TextLine>& lines) {
    const float x = W / 1.17f;
    const float scale = H / 15428.57f;
    const float top = H / 9.2f;
    const float spacing = top - H / 12.2f;
    // The frame time goes one spacing above the counters: one spacing below them would be
    // under the window's bottom edge. The render size goes above it.
    if (!input.renderLevel.empty()) {
        lines.push_back({input.renderLevel, x, top + 2.0f * spacing, scale, hudColour});
    }
    lines.push_back({"frame time: " + std::to_string(roundToInt(input.frameTime * 1000.0)) + " ms",
                     x, top + spacing, scale, hudColour});
    lines.push_back(
        {"culled lights: " + std::to_string(input.culledLights), x, top, scale, hudColour});
    lines.push_back(
        {"culled meshes: " + std::to_string(input.culledMeshes), x, H / 12.2f, scale, hudColour});
    lines.push_back(
        {"drawn lights: " + std::to_string(input.drawnLights), x, H / 18.2f, scale, hudColour});
    lines.push_back(
        {"drawn meshes: " + std::to_string(input.drawnMeshes), x, H / 43.2f, scale, hudColour});
}

void playingLines(const HudInput& input, const GameState& state, std::vector<TextLine>& lines) {
    const float W = static_cast<float>(input.width);
    const float H = static_cast<float>(input.height);
    const glm::vec3& p = input.cameraPosition;

    if (state.showTimer) {
        lines.push_back(
            {"Time: " + std::to_string(state.minutes) + "." + std::to_string(state.seconds),
             W / 1.13f, H / 1.08f, H / 9000.0f, hudColour});
    }
    if (doorZone.contains(p)) {
        if (!state.keyTaken) {
            lines.push_back({"The door is locked! There has to be a key somewhere", W / 5.0f,
                             H / 2.16f, H / 6400.0f, hudColour});
        } else {
            lines.push_back({pressPrompt("escape"), W / 2.5f, H / 2.16f, H / 5400.0f, hudColour});
        }
    }
    if (keyZone.contains(p) && !state.keyTaken) {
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
        lines.push_back({input.split->text, W / 2.6f, H / 1.3f, H / 5400.0f, colour});
    }
    if (state.showCullingInfo) cullingPanelLines(input, W, H, lines);
    if (input.paused) lines.push_back({"Paused", W / 2.6f, H / 1.7f, H / 2800.0f, titleColour});
}

// The end screen's split table under its keys: a heading row, then one row per checkpoint.
void splitTableLines(const HudInput& input, std::vector<TextLine>& lines) {
    if (input.splits.empty()) return;
    const float W = static_cast<float>(input.width);
    const float H = static_cast<float>(input.height);
    const float columns[] = {W / 4.5f, W / 2.56f, W / 1.85f, W / 1.45f};
    const float scale = H / 8000.0f;
    const auto row = [&](const SplitRow& r, float y) {
        const std::string cells[] = {r.checkpoint, r.thisRun, r.best, r.difference};
        for (int i = 0; i < 4; ++i) lines.push_back({cells[i], columns[i], y, scale, hudColour});
    };
    row({"Checkpoint", "This run", "Best", "Difference"}, H / 4.0f);
    float y = H / 4.0f;
    for (const SplitRow& r : input.splits) {
        y -= H / 22.0f;
        row(r, y);
    }
}

void endScreenLines(const HudInput& input, const GameState& state, std::vector<TextLine>& lines) {
    const float W = static_cast<float>(input.width);
    const float H = static_cast<float>(input.height);
    lines.push_back({"YOU ESCAPED", W / 3.69f, H / 1.8f, H / 2160.0f, titleColour});
    lines.push_back({"in " + std::to_string(state.minutes) + " minutes and " +
                         std::to_string(state.seconds) + " seconds",
                     W / 2.56f, H / 2.077f, H / 7200.0f, hudColour});
    if (state.freeRoamUsed) {
        lines.push_back(
            {"free roam used: not recorded", W / 2.56f, H / 2.32f, H / 7200.0f, hudColour});
    } else if (state.newBest) {
        lines.push_back({"New best!", W / 2.56f, H / 2.32f, H / 7200.0f, titleColour});
    } else if (state.bestTime) {
        const RunTime best = runTime(static_cast<double>(*state.bestTime) / 1000.0);
        lines.push_back({"Best: " + std::to_string(best.minutes) + " minutes and " +
                             std::to_string(best.seconds) + " seconds",
                         W / 2.56f, H / 2.32f, H / 7200.0f, hudColour});
    }
    lines.push_back({"F2:           Restart", W / 2.56f, H / 2.7f, H / 5400.0f, hudColour});
    lines.push_back({"Escape:   End game", W / 2.56f, H / 3.086f, H / 5400.0f, hudColour});
    splitTableLines(input, lines);
}

TextExtent measure(const TextLine& line, const std::map<char, Character>& characters) {
    return measureText(characters, line.text, line.x, line.y, line.scale);
}

// The shift that brings [low, high] inside [0, limit], for a range no longer than the limit:
// none when it is inside already.
float shiftInside(float low, float high, float limit) {
    if (high > limit) return limit - high;
    if (low < 0.0f) return -low;
    return 0.0f;
}

void render(const std::vector<TextLine>& lines) {
    for (const TextLine& line : lines) {
        textRenderer.renderText(line.text, line.x, line.y, line.scale, line.colour);
    }
}

}  // namespace

std::int32_t jumpPowerPercent(float jumpPower) {
    const float percent = (jumpPower - 2.25f) * 0.5f * 100.0f;
    return std::min(roundToInt(percent), 100);
}

std::vector<TextLine> helpScreenLines(int H, int W) {
    const float xl = static_cast<float>(W / 77);
    const float xr = static_cast<float>(W / 10);
    const float height = static_cast<float>(H);
    const float scale = height / 15428.57f;
    std::vector<TextLine> lines;
    lines.push_back({"Controls:", xl, static_cast<float>(static_cast<double>(H) / 1.028),
                     height / 12000.0f, helpColour});
    // Space keeps the name the help always gave it.
    const std::string jumpKey = player.keyBindings.key(Action::jump) == GLFW_KEY_SPACE
                                    ? "Spacebar"
                                    : keyName(player.keyBindings.key(Action::jump));
    helpRow(movementKeys() + ":", "Movement", xl, xr, height / movementRow, scale, lines);
    helpRow(jumpKey + ":", "Charge jump (release to jump)", xl, xr, height / jumpRow, scale, lines);
    helpRow(keyName(player.keyBindings.key(Action::interact)) + ":", "Interact", xl, xr,
            height / interactRow, scale, lines);
    for (const HelpRow& row : helpRows) {
        helpRow(row.label, row.description, xl, xr, height / row.divisor, scale, lines);
    }
    const float xl2 = static_cast<float>(W) / 2.0f;
    const float xr2 = xl2 + static_cast<float>(W) / 8.0f;
    for (const HelpRow& row : moreHelpRows) {
        helpRow(row.label, row.description, xl2, xr2, height / row.divisor, scale, lines);
    }
    return lines;
}

std::vector<TextLine> hudLines(const HudInput& input, const GameState& state, bool showHelp) {
    std::vector<TextLine> lines;
    if (state.escaped) {
        endScreenLines(input, state, lines);
        return lines;
    }
    if (showHelp) lines = helpScreenLines(input.height, input.width);
    playingLines(input, state, lines);
    return lines;
}

std::vector<TextLine> fitToWindow(std::vector<TextLine> lines,
                                  const std::map<char, Character>& characters, int width,
                                  int height) {
    const float W = static_cast<float>(width);
    const float H = static_cast<float>(height);
    for (TextLine& line : lines) {
        TextExtent extent = measure(line, characters);
        if (extent.empty) continue;
        // Every part of the extent lies a fixed multiple of the scale away from the line's
        // start, so scaling about the start shrinks the extent by the same factor.
        const float factor = std::min({1.0f, W / (extent.right - extent.left),
                                       H / std::max(extent.top - extent.bottom, 1e-6f)});
        if (factor < 1.0f) {
            line.scale *= factor;
            extent = measure(line, characters);
        }
        line.x += shiftInside(extent.left, extent.right, W);
        line.y += shiftInside(extent.bottom, extent.top, H);
    }
    return lines;
}

void drawHelpScreen(int H, int W) {
    if (textRenderer.showHelp) {
        render(fitToWindow(helpScreenLines(H, W), textRenderer.characters, W, H));
    }
}

void drawHud(const HudInput& input, const GameState& state) {
    render(fitToWindow(hudLines(input, state, textRenderer.showHelp), textRenderer.characters,
                       input.width, input.height));
}
