/*
 * Turns the run's state into text in two steps: functions build a list of lines from the game
 * state and the frame's readings, then a single loop hands them to the text renderer. Key presses
 * change the shared game state through interact and restart, and the next overlay picks that up.
 * The escaped flag decides between the playing overlay and the end screen. Laying out the overlay
 * also writes to the state: the run time while playing, the start time once escaped.
 */
#include "app/hud.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "overlay/text_renderer.h"
#include "physics/player.h"
#include "sound/sound_engine.h"

namespace {

const glm::vec3 hudColour{0.9f, 0.9f, 0.9f};
const glm::vec3 helpColour{0.9f, 0.2f, 0.4f};
const glm::vec3 titleColour{0.9f, 0.9f, 0.3f};

struct HelpRow {
    float divisor;
    const char* label;
    const char* description;
};

// Each divisor places a row at height / divisor, so a larger one sits lower: at a height of 1080
// the first row lands at about 1010 and the last at about 743.
const HelpRow helpRows[] = {
    {1.069f, "WASD:", "Movement"},  {1.102f, "Spacebar:", "Charge jump (release to jump)"},
    {1.137f, "E:", "Interact"},     {1.174f, "F1:", "Toggle Free roam camera"},
    {1.213f, "F2:", "Reset"},       {1.256f, "Escape:", "End game"},
    {1.301f, "P:", "Toggle Power"}, {1.35f, "T:", "Toggle Timer"},
    {1.403f, "H:", "Toggle Help"},  {1.453f, "F7:", "Toggle Culling info"},
};

// Rounds to the nearest whole number, halves away from zero.
std::int32_t roundToInt(float value) {
    return static_cast<std::int32_t>(std::round(value));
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
    // The door and key prompts share the same height on screen. They cannot overlap because the
    // two zones lie apart in z (41 to 47 against -48 to -41).
    if (doorZone.contains(p)) {
        if (!state.keyTaken) {
            lines.push_back({"The door is locked! There has to be a key somewhere", W / 5.0f,
                             H / 2.16f, H / 6400.0f, hudColour});
        } else {
            lines.push_back({"Press E to escape", W / 2.5f, H / 2.16f, H / 5400.0f, hudColour});
        }
    }
    if (keyZone.contains(p) && !state.keyTaken) {
        lines.push_back({"Press E to take key", W / 2.5f, H / 2.16f, H / 5400.0f, hudColour});
    }
    if (state.showJumpPower) {
        lines.push_back({"Jump-Power: " + std::to_string(jumpPowerPercent(input.jumpPower)) + "%",
                         W / 2.4f, H / 43.2f, H / 6352.94f, hudColour});
    }
    // The four counters stack upwards from the bottom: at a height of 1080 their baselines are at
    // about 117, 89, 59 and 25.
    if (state.showCullingInfo) {
        const float x = W / 1.17f;
        const float scale = H / 15428.57f;
        lines.push_back({"culled lights: " + std::to_string(input.culledLights), x, H / 9.2f, scale,
                         hudColour});
        lines.push_back({"culled meshes: " + std::to_string(input.culledMeshes), x, H / 12.2f,
                         scale, hudColour});
        lines.push_back(
            {"drawn lights: " + std::to_string(input.drawnLights), x, H / 18.2f, scale, hudColour});
        lines.push_back(
            {"drawn meshes: " + std::to_string(input.drawnMeshes), x, H / 43.2f, scale, hudColour});
    }
}

// Reads the minutes and seconds that the last playing frame stored, so the time shown stands
// still.
void endScreenLines(const HudInput& input, const GameState& state, std::vector<TextLine>& lines) {
    const float W = static_cast<float>(input.width);
    const float H = static_cast<float>(input.height);
    lines.push_back({"YOU ESCAPED", W / 3.69f, H / 1.8f, H / 2160.0f, titleColour});
    lines.push_back({"in " + std::to_string(state.minutes) + " minutes and " +
                         std::to_string(state.seconds) + " seconds",
                     W / 2.56f, H / 2.077f, H / 7200.0f, hudColour});
    lines.push_back({"F2:           Restart", W / 2.56f, H / 2.7f, H / 5400.0f, hudColour});
    lines.push_back({"Escape:   End game", W / 2.56f, H / 3.086f, H / 5400.0f, hudColour});
}

void render(const std::vector<TextLine>& lines) {
    for (const TextLine& line : lines) {
        textRenderer.renderText(line.text, line.x, line.y, line.scale, line.colour);
    }
}

}  // namespace

void interact(const glm::vec3& position) {
    // Without this return, each further press at the door would play the sound again.
    if (gameState.escaped) return;
    if (keyZone.contains(position)) gameState.keyTaken = true;
    if (doorZone.contains(position) && gameState.keyTaken) {
        gameState.escaped = true;
        musicSoundEngine.play2D(doorSoundPath);
    }
}

void restart() {
    resetPlayer();
    gameState.escaped = false;
    gameState.keyTaken = false;
}

RunTime runTime(float elapsed) {
    // Rounding before the split keeps the seconds below 60: 59.6 becomes 60 and gives 1 minute 0
    // seconds, not 0 minutes 60 seconds.
    const std::int32_t total = roundToInt(elapsed);
    return {total / 60, total % 60};
}

std::int32_t jumpPowerPercent(float jumpPower) {
    // A charge of 2.25 gives 0, 3.25 gives 50 and 4.25 gives 100. Only the top is capped, so a
    // charge below 2.25 comes out negative.
    const float percent = (jumpPower - 2.25f) * 0.5f * 100.0f;
    return std::min(roundToInt(percent), 100);
}

// Height comes before width here, and both are int, so swapped arguments would still compile.
std::vector<TextLine> helpScreenLines(int H, int W) {
    // Integer division drops the fraction before the conversion: a width of 1920 gives 24, not
    // 24.9.
    const float xl = static_cast<float>(W / 77);
    const float xr = static_cast<float>(W / 10);
    const float height = static_cast<float>(H);
    const float scale = height / 15428.57f;
    std::vector<TextLine> lines;
    lines.push_back({"Controls:", xl, static_cast<float>(static_cast<double>(H) / 1.028),
                     height / 12000.0f, helpColour});
    for (const HelpRow& row : helpRows) {
        const float y = height / row.divisor;
        lines.push_back({row.label, xl, y, scale, helpColour});
        lines.push_back({row.description, xr, y, scale, helpColour});
    }
    return lines;
}

std::vector<TextLine> overlayLines(const HudInput& input, GameState& state, bool showHelp,
                                   float now) {
    std::vector<TextLine> lines;
    if (state.escaped) {
        endScreenLines(input, state, lines);
        state.startTime = now;
        return lines;
    }
    if (showHelp) lines = helpScreenLines(input.height, input.width);
    // Must run before playingLines, which prints the stored minutes and seconds. The time comes
    // from the state's frameTime, while `now` serves only the end screen.
    const RunTime time = runTime(state.frameTime - state.startTime);
    state.minutes = time.minutes;
    state.seconds = time.seconds;
    playingLines(input, state, lines);
    return lines;
}

// drawHud already includes these lines while the flag is set, so calling both in one frame draws
// the help twice.
void drawHelpScreen(int H, int W) {
    if (textRenderer.showHelp) render(helpScreenLines(H, W));
}

void drawHud(const HudInput& input, GameState& state) {
    render(overlayLines(input, state, textRenderer.showHelp, static_cast<float>(glfwGetTime())));
}
