// The overlay: the numbers the HUD prints, where every line goes at 800 x 800, lines brought
// inside the window as measured from the real font's glyphs, and the overlay drawn through the
// real text renderer into a real framebuffer, from the glyph atlas and glyph by glyph.
#include "app/play/hud.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/play/game_flow.h"
#include "overlay/text_renderer.h"
#include "physics/action_keys.h"
#include "physics/camera.h"
#include "physics/player.h"
#include "support/gl_context.h"
#include "support/vault_zones.h"

namespace {

constexpr float tolerance = 0.002f;

HudInput at800(glm::vec3 position = glm::vec3(0.0f, 8.25f, 20.0f), float jumpPower = 2.25f) {
    HudInput input;
    input.zones = vaultZones;
    input.width = 800;
    input.height = 800;
    input.cameraPosition = position;
    input.jumpPower = jumpPower;
    return input;
}

const TextLine* findLine(const std::vector<TextLine>& lines, const std::string& prefix) {
    for (const TextLine& line : lines) {
        if (line.text.rfind(prefix, 0) == 0) return &line;
    }
    return nullptr;
}

std::vector<std::string> texts(const std::vector<TextLine>& lines) {
    std::vector<std::string> result;
    for (const TextLine& line : lines) result.push_back(line.text);
    return result;
}

void expectLine(const TextLine& line, const std::string& text, float x, float y, float scale,
                glm::vec3 colour) {
    SCOPED_TRACE(text);
    EXPECT_EQ(line.text, text);
    EXPECT_NEAR(line.x, x, tolerance);
    EXPECT_NEAR(line.y, y, tolerance);
    EXPECT_NEAR(line.scale, scale, 1e-5f);
    EXPECT_EQ(line.colour, colour);
}

const glm::vec3 grey{0.9f, 0.9f, 0.9f};
const glm::vec3 pink{0.9f, 0.2f, 0.4f};
const glm::vec3 yellow{0.9f, 0.9f, 0.3f};

// Catches: rounding down instead of to nearest, minutes and seconds taken before rounding, the
// jump percentage computed without its offset, with a lower limit or without the cap, the frame
// time not rounded to whole milliseconds.
TEST(Hud, TheNumbersItPrints) {
    struct Case {
        float elapsed, jumpPower;
        const char* timer;
        const char* jump;
    };
    const Case cases[] = {
        {0.0f, 2.25f, "Time: 0.0", "Jump-Power: 0%"},
        {65.4f, 4.25f, "Time: 1.5", "Jump-Power: 100%"},
        {59.5f, 5.0f, "Time: 1.0", "Jump-Power: 100%"},
        {59.4f, 3.0f, "Time: 0.59", "Jump-Power: 38%"},  // 37.5 rounds up
        {3725.6f, 2.0f, "Time: 62.6", "Jump-Power: -13%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        GameState state;
        state.startTime = 100.0f;
        state.frameTime = 100.0f + c.elapsed;
        updateRunClock(state, 0.0);
        const auto lines = hudLines(at800({}, c.jumpPower), state, false);
        ASSERT_NE(findLine(lines, "Time: "), nullptr);
        EXPECT_EQ(findLine(lines, "Time: ")->text, c.timer);
        ASSERT_NE(findLine(lines, "Jump-Power: "), nullptr);
        EXPECT_EQ(findLine(lines, "Jump-Power: ")->text, c.jump);
    }
    // The free-roam camera reports a fixed 3.0.
    PlayerCamera startup(0.1f, 100.0f, glm::vec3(0.0f), 1.0f, 1.0f, 0.0015f, player.sounds());
    const FreeRoamCamera freeRoam(startup);
    EXPECT_EQ(jumpPowerPercent(freeRoam.getJumpPower()), 38);
    EXPECT_EQ(jumpPowerPercent(startup.getJumpPower()), 0);

    GameState culling;
    culling.showCullingInfo = true;
    for (const auto& [frameTime, text] : {std::pair{0.0, "frame time: 0 ms"},
                                          {0.0165, "frame time: 17 ms"},
                                          {0.0164, "frame time: 16 ms"},
                                          {1.2345, "frame time: 1235 ms"}}) {
        HudInput input = at800();
        input.frameTime = frameTime;
        const auto lines = hudLines(input, culling, false);
        const TextLine* line = findLine(lines, "frame time: ");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text, text);
    }
}

// With the portal culling the panel adds the areas seen above the frame time and what the
// portals left out after the frustum's counts; without it the lines are as they were. Catches
// counters shown from a frame drawn without the culling, or the portal counts lost.
TEST(Hud, CullingPanelWithThePortals) {
    GameState state;
    state.showCullingInfo = true;
    HudInput input = at800({0.0f, 7.0f, 20.0f});
    input.culledMeshes = 7;
    input.culledLights = 2;
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "with the portals" : "without");
        input.portals = PortalCounters{active, 2, 4, 40, 3, 1};
        if (!active) input.portals = PortalCounters{};
        const auto lines = hudLines(input, state, false);
        const TextLine* lights = findLine(lines, "culled lights: ");
        const TextLine* meshes = findLine(lines, "culled meshes: ");
        const TextLine* areas = findLine(lines, "areas seen: ");
        ASSERT_NE(lights, nullptr);
        ASSERT_NE(meshes, nullptr);
        EXPECT_EQ(lights->text, active ? "culled lights: 2 + 3 by portals" : "culled lights: 2");
        EXPECT_EQ(meshes->text, active ? "culled meshes: 7 + 40 by portals" : "culled meshes: 7");
        EXPECT_EQ(areas != nullptr, active);
        if (areas) {
            EXPECT_EQ(areas->text, "areas seen: 2 of 4");
            EXPECT_GT(areas->y, findLine(lines, "frame time: ")->y);
            EXPECT_EQ(areas->block, lights->block) << "one panel";
        }
    }
}

TEST(Hud, EveryLineAt800By800) {
    GameState state;
    state.showCullingInfo = true;
    HudInput input = at800({0.0f, 47.0f, 44.0f});  // in the door zone, no key yet
    input.drawnMeshes = 41;
    input.culledMeshes = 7;
    input.drawnLights = 5;
    input.culledLights = 12;
    input.frameTime = 0.25;
    const auto lines = hudLines(input, state, true);
    ASSERT_EQ(lines.size(), 21u + 14u + 8u) << ::testing::PrintToString(texts(lines));

    expectLine(lines[0], "Controls:", 10.0f, 778.210f, 0.066667f, pink);
    const char* rows[][2] = {{"WASD:", "Movement"},  {"Spacebar:", "Charge jump (release to jump)"},
                             {"E:", "Interact"},     {"F1:", "Toggle Free roam camera"},
                             {"F2:", "Reset"},       {"Escape:", "End game"},
                             {"P:", "Toggle Power"}, {"T:", "Toggle Timer"},
                             {"H:", "Toggle Help"},  {"F7:", "Toggle Culling info"}};
    const float rowY[] = {748.363f, 725.953f, 703.606f, 681.431f, 659.522f,
                          636.943f, 614.912f, 592.593f, 570.207f, 550.585f};
    for (int i = 0; i < 10; ++i) {
        expectLine(lines[1 + 2 * i], rows[i][0], 10.0f, rowY[i], 0.051852f, pink);
        expectLine(lines[2 + 2 * i], rows[i][1], 80.0f, rowY[i], 0.051852f, pink);
    }
    // The later keys and the gamepad in a second column, below the timer's corner.
    const char* more[][2] = {{"F11:", "Toggle Full screen"},
                             {"F12:", "Screenshot"},
                             {"M:", "Mute sound"},
                             {"F10:", "Menu: pause, settings"},
                             {"G:", "Toggle best run's ghost"},
                             {"Gamepad:", "Left stick walk, right stick look"},
                             {"", "A jump, X interact"},
                             {"", "Start menu, Back help"}};
    size_t at = 21;
    for (int i = 0; i < 8; ++i) {
        if (more[i][0][0] != '\0')
            expectLine(lines[at++], more[i][0], 400.0f, rowY[i + 2], 0.051852f, pink);
        expectLine(lines[at++], more[i][1], 500.0f, rowY[i + 2], 0.051852f, pink);
    }
    ASSERT_EQ(at, 35u);
    expectLine(lines[35], "Time: 0.0", 707.965f, 740.741f, 0.088889f, grey);
    expectLine(lines[36], "The door is locked! There has to be a key somewhere", 160.0f, 370.370f,
               0.125f, grey);
    expectLine(lines[37], "Jump-Power: 0%", 333.333f, 18.519f, 0.125926f, grey);
    // The frame time one panel spacing above the four counters.
    expectLine(lines[38], "frame time: 250 ms", 683.761f, 108.339f, 0.051852f, grey);
    expectLine(lines[39], "culled lights: 12", 683.761f, 86.957f, 0.051852f, grey);
    expectLine(lines[40], "culled meshes: 7", 683.761f, 65.574f, 0.051852f, grey);
    expectLine(lines[41], "drawn lights: 5", 683.761f, 43.956f, 0.051852f, grey);
    expectLine(lines[42], "drawn meshes: 41", 683.761f, 18.519f, 0.051852f, grey);

    // Paused: one line over the view, the rest as it was.
    input.paused = true;
    const auto paused = hudLines(input, state, true);
    ASSERT_EQ(paused.size(), lines.size() + 1);
    expectLine(paused.back(), "Paused", 307.692f, 470.588f, 0.285714f, yellow);

    // The prompts of the two zones once the key is carried, and in the key zone.
    state.keyTaken = true;
    const auto atDoor = hudLines(input, state, false);
    ASSERT_NE(findLine(atDoor, "Press E"), nullptr);
    expectLine(*findLine(atDoor, "Press E"), "Press E to escape", 320.0f, 370.370f, 0.148148f,
               grey);
    EXPECT_EQ(findLine(atDoor, "The door"), nullptr);
    state.keyTaken = false;
    const auto atKey = hudLines(at800({15.0f, 50.0f, -45.0f}), state, false);
    ASSERT_NE(findLine(atKey, "Press E"), nullptr);
    expectLine(*findLine(atKey, "Press E"), "Press E to take key", 320.0f, 370.370f, 0.148148f,
               grey);
    state.keyTaken = true;
    EXPECT_EQ(findLine(hudLines(at800({15.0f, 50.0f, -45.0f}), state, false), "Press"), nullptr);

    // Every switch off, away from the zones: nothing at all.
    GameState quiet;
    quiet.showTimer = false;
    quiet.showJumpPower = false;
    EXPECT_TRUE(hudLines(at800(), quiet, false).empty());
}

// Catches: the layout following something other than the settings' width and height.
TEST(Hud, LayoutFollowsTheSettingsSize) {
    GameState state;
    HudInput input = at800();
    input.width = 1920;
    input.height = 1080;
    const auto lines = hudLines(input, state, true);
    expectLine(lines[0], "Controls:", 24.0f, 1050.584f, 0.09f, pink);
    expectLine(*findLine(lines, "Time: "), "Time: 0.0", 1699.115f, 1000.0f, 0.12f, grey);
    EXPECT_NEAR(findLine(lines, "Movement")->x, 192.0f, tolerance);
}

TEST(Hud, EndScreenReplacesEverything) {
    GameState state;
    state.escaped = true;
    state.minutes = 1;  // the run clock holds a 59.5 s run
    state.seconds = 0;
    state.showCullingInfo = true;
    const auto lines = hudLines(at800({0.0f, 47.0f, 44.0f}), state, true);
    ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(texts(lines));
    expectLine(lines[0], "YOU ESCAPED", 216.802f, 444.444f, 0.370370f, yellow);
    expectLine(lines[1], "in 1 minutes and 0 seconds", 312.5f, 385.171f, 0.111111f, grey);
    expectLine(lines[2], "F2:           Restart", 312.5f, 296.296f, 0.148148f, grey);
    expectLine(lines[3], "Escape:   End game", 312.5f, 259.235f, 0.148148f, grey);

    // Under the run's time: the best time in the same form, or the news that this run beat it.
    state.bestTime = 83'499;  // 1:23.499 shows as 1 minute 23, as the timer would
    const auto withBest = hudLines(at800(), state, false);
    ASSERT_EQ(withBest.size(), 5u) << ::testing::PrintToString(texts(withBest));
    expectLine(withBest[2], "Best: 1 minutes and 23 seconds", 312.5f, 344.828f, 0.111111f, grey);
    state.newBest = true;
    const auto beaten = hudLines(at800(), state, false);
    ASSERT_EQ(beaten.size(), 5u);
    expectLine(beaten[2], "New best!", 312.5f, 344.828f, 0.111111f, yellow);

    // A proven level with no best run yet: its title centred above, the proof time where the
    // best would be, and beside the first best.
    HudInput proven = at800();
    proven.levelTitle = "Dungeon 424242";
    proven.proofTime = 89'500;
    state.newBest = false;
    state.bestTime.reset();
    const auto raced = hudLines(proven, state, false);
    ASSERT_EQ(raced.size(), 6u) << ::testing::PrintToString(texts(raced));
    expectLine(raced[0], "Dungeon 424242", 400.0f, 563.380f, 0.148148f, grey);
    EXPECT_EQ(raced[0].align, 0.5f);
    expectLine(raced[3], "Proof time: 1 minutes and 30 seconds", 312.5f, 344.828f, 0.111111f, grey);
    state.newBest = true;
    state.bestTime = 88'000;
    expectLine(hudLines(proven, state, false)[3], "New best!  Proof time: 1 minutes and 30 seconds",
               312.5f, 344.828f, 0.111111f, yellow);
}

// The glyphs of the game's font, rasterised without a window: what the layout is measured with.
const std::map<char, Character>& gameGlyphs() {
    static const std::map<char, Character> glyphs = [] {
        std::map<char, Character> metrics;
        for (const auto& [code, glyph] : rasteriseFont("assets/fonts/arial.ttf")) {
            metrics.emplace(code, glyph.metrics);
        }
        return metrics;
    }();
    return glyphs;
}

TextExtent extentOf(const TextLine& line) {
    return measureText(gameGlyphs(), line.text, line.x, line.y, line.scale);
}

// The glyphs and the shadow the HUD draws under them, to the right and below.
TextExtent inkOf(const TextLine& line) {
    TextExtent e = extentOf(line);
    e.right += TextRenderer::shadowOffset(line.scale);
    e.bottom -= TextRenderer::shadowOffset(line.scale);
    return e;
}

// Inside the window less its margin.
bool inside(const TextExtent& e, float W, float H) {
    constexpr float slack = 0.01f;  // float rounding of the shift
    const float m = windowMargin(int(W), int(H));
    return e.left >= m - slack && e.right <= W - m + slack && e.bottom >= m - slack &&
           e.top <= H - m + slack;
}

// Every overlay the game can show, with numbers as long as a long session makes them.
std::vector<std::vector<TextLine>> everyOverlay(int W, int H) {
    HudInput input;
    input.zones = vaultZones;
    input.width = W;
    input.height = H;
    input.jumpPower = 4.25f;
    input.drawnMeshes = 12345;
    input.culledMeshes = 12345;
    input.drawnLights = 1234;
    input.culledLights = 1234;
    input.frameTime = 1.234;
    input.renderLevel = "render 1920 x 1080, 4 samples, FXAA";
    input.notice = CommandNotice{"Screenshot saved: umbravault-2025-12-31_23-59-59-2.png"};
    input.showGoal = true;
    input.timerTitle = "Dungeon 18446744073709551615";  // the longest a seed gives
    GameState state;
    state.showCullingInfo = true;
    state.minutes = 999;
    state.seconds = 59;
    std::vector<std::vector<TextLine>> overlays;
    for (const glm::vec3 p : {doorZone.min + 0.5f, keyZone.min + 0.5f}) {
        input.cameraPosition = p;
        overlays.push_back(hudLines(input, state, true));
    }
    state.keyTaken = true;
    input.cameraPosition = doorZone.min + 0.5f;
    input.split = SplitNotice{"Key 59:59.99  +59:59.99", 1};
    input.showGoal = false;  // gone once the player has moved, before any checkpoint
    overlays.push_back(hudLines(input, state, true));
    state.escaped = true;
    state.bestTime = 59'999'000;
    input.splits = {{"Key", "59:59.98", "0:41.20", "+59:18.78"},
                    {"Door", "59:59.99", "1:10.00", "+58:49.99"}};
    // A title as long as a level description allows (60 characters).
    input.levelTitle = "The Sunken Halls of the Old Kings Beneath the Grey Mountains";
    overlays.push_back(hudLines(input, state, true));
    // The first best of a proven level, beside its proof time.
    input.levelTitle = "Daily 2027-01-04";
    input.proofTime = 59'999'000;
    state.newBest = true;
    overlays.push_back(hudLines(input, state, true));
    return overlays;
}

bool isEndScreen(const std::vector<TextLine>& lines) {
    return std::any_of(lines.begin(), lines.end(),
                       [](const TextLine& line) { return line.text == "YOU ESCAPED"; });
}

const glm::ivec2 windowSizes[] = {{640, 480},   {800, 800},   {800, 600},  {1280, 720},
                                  {1280, 1024}, {1920, 1080}, {2560, 1440}};

// Catches: a line left past an edge or on it, a line moved that fitted, a line moved further than
// needed or scaled when moving was enough, the lines of a panel moved apart (a ragged culling
// panel, each line pushed in by its own length).
TEST(HudFit, EveryLineLiesInsideTheWindowFromSmallToLarge) {
    for (const glm::ivec2 size : windowSizes) {
        const float W = float(size.x), H = float(size.y);
        const float m = windowMargin(size.x, size.y);
        int moved = 0;
        for (const auto& designed : everyOverlay(size.x, size.y)) {
            const auto placed = placeLines(designed, gameGlyphs());
            const auto fitted = fitToWindow(designed, gameGlyphs(), size.x, size.y);
            ASSERT_EQ(fitted.size(), designed.size());
            // Each block, and each line of no block, as one: its shift and whether it had to.
            std::map<int, std::vector<std::size_t>> groups;
            for (std::size_t i = 0; i < designed.size(); ++i) {
                groups[designed[i].block != 0 ? -designed[i].block : int(i)].push_back(i);
            }
            for (const auto& [id, members] : groups) {
                SCOPED_TRACE(::testing::PrintToString(size.x) + "x" +
                             ::testing::PrintToString(size.y) + " \"" +
                             designed[members.front()].text + "\"");
                bool fits = true;
                TextExtent box = inkOf(placed[members.front()]);
                for (const std::size_t i : members) {
                    const TextExtent e = inkOf(placed[i]);
                    box.left = std::min(box.left, e.left), box.right = std::max(box.right, e.right);
                }
                // Only a line wider than the window less its margins is scaled down, to fit.
                const bool wide = box.right - box.left > W - 2.0f * m;
                float left = 1e9f, right = -1e9f;
                const float dx = fitted[members.front()].x - placed[members.front()].x;
                const float dy = fitted[members.front()].y - placed[members.front()].y;
                for (const std::size_t i : members) {
                    const TextExtent after = inkOf(fitted[i]);
                    EXPECT_TRUE(inside(after, W, H))
                        << "\"" << fitted[i].text << "\" " << after.left << " " << after.right
                        << " " << after.bottom << " " << after.top;
                    EXPECT_EQ(fitted[i].text, designed[i].text);
                    EXPECT_EQ(fitted[i].colour, designed[i].colour);
                    EXPECT_EQ(fitted[i].scale < placed[i].scale, wide);
                    if (!wide) {
                        EXPECT_NEAR(fitted[i].x - placed[i].x, dx, 0.01f) << "moved as one";
                        EXPECT_NEAR(fitted[i].y - placed[i].y, dy, 0.01f) << "moved as one";
                    }
                    fits = fits && inside(inkOf(placed[i]), W, H);
                    left = std::min(left, after.left);
                    right = std::max(right, after.right);
                }
                if (wide) {
                    EXPECT_NEAR(right - left, W - 2.0f * m, 0.05f) << "scaled no more than needed";
                    continue;
                }
                if (fits) {
                    EXPECT_EQ(dx, 0.0f);
                    EXPECT_EQ(dy, 0.0f);
                } else {
                    ++moved;
                    if (dx < 0.0f) {
                        EXPECT_NEAR(right, W - m, 0.01f) << "moved left just enough";
                    }
                }
            }
        }
        // The timer, the culling panel, the door prompt and the title run past the margin.
        if (size == glm::ivec2(800, 800)) {
            EXPECT_GE(moved, 4);
        }
    }
}

// Catches lines of the playing overlay written over one another once fitted: the culling panel
// moved as one onto the jump power by its widest line, the command answer over the help's heading
// or the timer, the goal over a prompt.
TEST(HudFit, NoTwoLinesOfThePlayingOverlayOverlap) {
    for (const glm::ivec2 size : windowSizes) {
        const auto overlays = everyOverlay(size.x, size.y);
        for (std::size_t o = 0; o < overlays.size(); ++o) {
            if (isEndScreen(overlays[o])) continue;
            SCOPED_TRACE(::testing::PrintToString(size.x) + "x" + ::testing::PrintToString(size.y) +
                         " overlay " + std::to_string(o));
            const auto lines = fitToWindow(overlays[o], gameGlyphs(), size.x, size.y);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                for (std::size_t j = i + 1; j < lines.size(); ++j) {
                    const TextExtent a = inkOf(lines[i]), b = inkOf(lines[j]);
                    const bool apart = a.right < b.left || b.right < a.left || a.top < b.bottom ||
                                       b.top < a.bottom;
                    EXPECT_TRUE(apart)
                        << "\"" << lines[i].text << "\" over \"" << lines[j].text << "\"";
                }
            }
        }
    }
}

// Catches the end screen's lines running together ("CheckpointThis run"), a column narrower than
// its cells, cells of one row at other heights, a time not aligned on its column's right, and any
// two lines of the end screen overlapping, at every window size.
TEST(HudFit, TheEndScreenReadsAsLinesAndColumnsApart) {
    for (const glm::ivec2 size : windowSizes) {
        for (const auto& endScreen : everyOverlay(size.x, size.y)) {
            if (!isEndScreen(endScreen)) continue;
            SCOPED_TRACE(::testing::PrintToString(size.x) + "x" + ::testing::PrintToString(size.y) +
                         " " + endScreen.front().text);
            const auto lines = fitToWindow(endScreen, gameGlyphs(), size.x, size.y);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                for (std::size_t j = i + 1; j < lines.size(); ++j) {
                    const TextExtent a = inkOf(lines[i]), b = inkOf(lines[j]);
                    const bool apart = a.right < b.left || b.right < a.left || a.top < b.bottom ||
                                       b.top < a.bottom;
                    EXPECT_TRUE(apart)
                        << "\"" << lines[i].text << "\" over \"" << lines[j].text << "\"";
                }
            }
            // The table: four columns, a row's cells on one baseline, a gap of at least half an em
            // between columns, the times' right edges in line.
            std::vector<const TextLine*> cells;
            for (const TextLine& line : lines) {
                if (line.column >= 0) cells.push_back(&line);
            }
            ASSERT_EQ(cells.size(), 12u);
            for (int row = 0; row < 3; ++row) {
                for (int column = 1; column < 4; ++column) {
                    const TextLine& left = *cells[size_t(row * 4 + column - 1)];
                    const TextLine& cell = *cells[size_t(row * 4 + column)];
                    EXPECT_EQ(cell.y, left.y);
                    EXPECT_GT(extentOf(cell).left - extentOf(left).right, 132.0f * cell.scale)
                        << "\"" << left.text << "\" and \"" << cell.text << "\"";
                    EXPECT_NEAR(extentOf(cell).right, extentOf(*cells[size_t(column)]).right, 0.01f)
                        << "\"" << cell.text << "\" ends where its column ends";
                }
            }
        }
    }
}

// Catches: the help screen or the prompts naming the original keys after a rebinding, a long
// key name written over its description or over the column beside it (measured with the game's
// glyphs), and a movement label that does not follow a swap.
TEST(HudFit, TheHelpAndThePromptsShowTheKeysAsBound) {
    struct Case {
        const char* what;
        std::vector<std::pair<Action, int>> bindings;
        std::vector<std::string> help;  // lines the help screen holds
        std::string prompt;
    };
    const std::vector<Case> cases = {
        {"the original keys", {}, {"WASD:", "Spacebar:", "E:"}, "Press E to escape"},
        {"letters swapped",
         {{Action::forward, GLFW_KEY_S},
          {Action::back, GLFW_KEY_W},
          {Action::jump, GLFW_KEY_J},
          {Action::interact, GLFW_KEY_K}},
         {"SAWD:", "J:", "K:"},
         "Press K to escape"},
        {"long names",
         {{Action::forward, GLFW_KEY_UP},
          {Action::back, GLFW_KEY_DOWN},
          {Action::left, GLFW_KEY_LEFT},
          {Action::right, GLFW_KEY_RIGHT},
          {Action::jump, GLFW_KEY_RIGHT_CONTROL},
          {Action::interact, GLFW_KEY_KP_MULTIPLY}},
         {"Up Arrow/Left Arrow/Down Arrow/Right Arrow: Movement",
          "Right Control: Charge jump (release to jump)", "Keypad Multiply: Interact"},
         "Press Keypad Multiply to escape"},
    };
    GameState state;
    state.keyTaken = true;  // at the door
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.keyBindings = KeyBindings{};
        for (const auto& [action, key] : c.bindings) player.keyBindings.set(action, key);
        for (const glm::ivec2 size : {glm::ivec2(640, 480), glm::ivec2(800, 800)}) {
            HudInput input = at800({0.0f, 47.0f, 44.0f});  // in the door zone
            input.width = size.x;
            input.height = size.y;
            const auto lines =
                fitToWindow(hudLines(input, state, true), gameGlyphs(), size.x, size.y);
            for (const std::string& text : c.help) {
                EXPECT_NE(std::find(texts(lines).begin(), texts(lines).end(), text),
                          texts(lines).end())
                    << text;
            }
            ASSERT_NE(findLine(lines, "Press "), nullptr);
            EXPECT_EQ(findLine(lines, "Press ")->text, c.prompt);
            // No two help lines of one row overlap.
            for (size_t i = 0; i < lines.size(); ++i) {
                for (size_t j = i + 1; j < lines.size(); ++j) {
                    if (lines[i].y != lines[j].y || lines[i].colour != pink) continue;
                    const TextExtent a = extentOf(lines[i]);
                    const TextExtent b = extentOf(lines[j]);
                    EXPECT_TRUE(a.right < b.left || b.right < a.left)
                        << "\"" << lines[i].text << "\" over \"" << lines[j].text << "\"";
                }
            }
        }
    }
    player.keyBindings = KeyBindings{};
}

// Catches: a line wider or taller than the window only moved, a line past the left or bottom
// edge left there.
TEST(HudFit, LargerThanTheWindowIsScaledDownAndMovedIn) {
    const glm::vec3 white(1.0f);
    struct Case {
        const char* what;
        TextLine line;
        int width, height;
        bool scaled;
    };
    const Case cases[] = {
        {"wider than the window",
         {"The door is locked! There has", 50.0f, 100.0f, 0.2f, white},
         300,
         600,
         true},
        {"taller than the window", {"Hj", 10.0f, 20.0f, 1.0f, white}, 800, 100, true},
        {"past the left edge", {"jump", -30.0f, 100.0f, 0.2f, white}, 800, 600, false},
        {"below the bottom edge", {"jump", 10.0f, 2.0f, 0.2f, white}, 800, 600, false},
        {"above the top edge", {"Jump", 10.0f, 595.0f, 0.2f, white}, 800, 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TextLine fitted = fitToWindow({c.line}, gameGlyphs(), c.width, c.height).front();
        const TextExtent after = inkOf(fitted);
        EXPECT_TRUE(inside(after, float(c.width), float(c.height)));
        EXPECT_EQ(fitted.scale < c.line.scale, c.scaled);
        const float room = 2.0f * windowMargin(c.width, c.height);
        if (c.scaled) {
            // Up to the pixels the shadow loses as the glyphs shrink.
            const float slack = TextRenderer::shadowOffset(c.line.scale) + 0.05f;
            EXPECT_TRUE(std::abs(after.right - after.left - float(c.width) + room) < slack ||
                        std::abs(after.top - after.bottom - float(c.height) + room) < slack)
                << "scaled no more than needed";
        }
    }
}

int countPixels(const std::vector<test::Rgba>& pixels, int width, int x0, int y0, int x1, int y1,
                bool (*match)(const test::Rgba&)) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (match(pixels[size_t(y) * size_t(width) + size_t(x)])) ++count;
        }
    }
    return count;
}

bool isPink(const test::Rgba& p) {
    return p.r > 100 && p.r > 2 * p.g && p.b > p.g;
}
bool isGrey(const test::Rgba& p) {
    return p.r > 100 && std::abs(p.r - p.g) < 10 && std::abs(p.g - p.b) < 10;
}
bool isYellow(const test::Rgba& p) {
    return p.r > 100 && p.g > 100 && p.b < p.r / 2;
}

// The game's text renderer and HUD program on an 800 x 800 window, projection as start-up sets
// it.
class HudDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        auto shader = std::make_shared<Shader>("HUD.vert", "HUD.frag");
        textRenderer = TextRenderer(shader);
        shader->use();
        const glm::mat4 projection(
            glm::vec4(2.0f / 800.0f, 0.0f, 0.0f, 0.0f), glm::vec4(0.0f, 2.0f / 800.0f, 0.0f, 0.0f),
            glm::vec4(0.0f, 0.0f, -1.0f, 0.0f), glm::vec4(-1.0f, -1.0f, 0.0f, 1.0f));
        shader->setUniform("projection", projection);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    }
    void TearDown() override { textRenderer = TextRenderer(); }

    std::vector<test::Rgba> drawn(const HudInput& input, const GameState& state) {
        glClear(GL_COLOR_BUFFER_BIT);
        drawHud(input, state);
        return gl.readPixels();
    }

    test::GlContext gl{800, 800};
};

// Catches: lines handed to the renderer at the wrong place or colour, the help screen drawn
// while hidden, the HUD drawn over the end screen.
TEST_F(HudDrawing, TheOverlayLandsWhereItsLinesSay) {
    struct Case {
        const char* what;
        bool showHelp, escaped;
        int helpPixels;  // > 0: some expected, 0: none
        bool timer, title;
    };
    const Case cases[] = {
        {"help shown", true, false, 1, true, false},
        {"help hidden", false, false, 0, true, false},
        {"escaped", true, true, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameState state;
        state.escaped = c.escaped;
        textRenderer.showHelp = c.showHelp;
        const auto pixels = drawn(at800(), state);
        // Help block: left column from the heading down to the last row.
        const int help = countPixels(pixels, 800, 0, 540, 400, 800, isPink);
        EXPECT_EQ(help > 0, c.helpPixels > 0) << help;
        // Timer: right of x = 700, around its baseline at y = 741.
        EXPECT_EQ(countPixels(pixels, 800, 700, 735, 800, 770, isGrey) > 20, c.timer);
        // Title: "YOU ESCAPED" over the middle.
        EXPECT_EQ(countPixels(pixels, 800, 200, 440, 700, 540, isYellow) > 500, c.title);
        EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
    }
    // The help screen on its own follows the same switch.
    for (bool shown : {true, false}) {
        glClear(GL_COLOR_BUFFER_BIT);
        textRenderer.showHelp = shown;
        drawHelpScreen(800, 800);
        const auto pixels = gl.readPixels();
        EXPECT_EQ(countPixels(pixels, 800, 0, 540, 400, 800, isPink) > 0, shown);
        EXPECT_EQ(countPixels(pixels, 800, 0, 0, 800, 540, isPink), 0);
    }
}

// Catches: numbers at the right edge cut off (the timer's last digit, the culling panel's counts
// ran past the edge of a square window before the lines were fitted).
TEST_F(HudDrawing, NumbersAtTheRightEdgeShowWhole) {
    GameState state;
    state.showCullingInfo = true;
    state.minutes = 12;
    state.seconds = 58;
    HudInput input = at800();
    input.drawnMeshes = 318;
    input.culledMeshes = 204;
    input.drawnLights = 16;
    input.culledLights = 29;
    input.frameTime = 0.4444;
    textRenderer.showHelp = false;
    const auto pixels = drawn(input, state);
    const auto fitted =
        fitToWindow(hudLines(input, state, false), textRenderer.characters, 800, 800);

    int checked = 0;
    for (const TextLine& line : fitted) {
        if (line.text.rfind("Jump-Power: ", 0) == 0) continue;  // the one line in the middle
        SCOPED_TRACE(line.text);
        // The line's last glyph alone, where the pen puts it after the others.
        float pen = line.x;
        for (std::size_t i = 0; i + 1 < line.text.size(); ++i) {
            pen += float(textRenderer.characters.at(line.text[i]).advance >> 6) * line.scale;
        }
        const Character& last = textRenderer.characters.at(line.text.back());
        const int x0 = int(pen + float(last.bearing.x) * line.scale);
        const int x1 = int(std::ceil(pen + float(last.bearing.x + last.size.x) * line.scale));
        const int y0 = int(line.y - float(last.size.y - last.bearing.y) * line.scale);
        const int y1 = int(std::ceil(line.y + float(last.bearing.y) * line.scale));
        ASSERT_LE(x1, 800) << "the last digit lies inside the window";
        glClear(GL_COLOR_BUFFER_BIT);
        textRenderer.renderText(line.text.substr(line.text.size() - 1), pen, line.y, line.scale,
                                line.colour);
        const auto alone = gl.readPixels();
        // Within the glyph's box the whole line shows what the glyph alone shows.
        int inked = 0, matched = 0, stray = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::size_t i = std::size_t(y) * 800 + std::size_t(x);
                const bool inGlyph = isGrey(alone[i]), inLine = isGrey(pixels[i]);
                inked += inGlyph;
                matched += inGlyph && inLine;
                stray += inLine && !inGlyph;
            }
        }
        EXPECT_GT(inked, 8) << "box " << x0 << ".." << x1 << " x " << y0 << ".." << y1;
        EXPECT_GE(matched, inked * 9 / 10);
        EXPECT_LE(stray, 2);
        ++checked;
    }
    EXPECT_EQ(checked, 6) << "the timer and the five panel lines";
    EXPECT_TRUE(gl.debugMessages.empty());
}

// Catches: atlas coordinates off by a texel, glyphs of the atlas bleeding into one another, a
// string drawn from the atlas at another place or size than glyph by glyph.
TEST_F(HudDrawing, AtlasDrawsWhatTheGlyphTexturesDraw) {
    GameState playing;
    playing.showCullingInfo = true;
    playing.minutes = 3;
    playing.seconds = 7;
    GameState escaped = playing;
    escaped.escaped = true;
    HudInput atDoor = at800({0.0f, 47.0f, 44.0f}, 3.1f);
    atDoor.drawnMeshes = 41;
    atDoor.frameTime = 0.125;
    for (const GameState& state : {playing, escaped}) {
        SCOPED_TRACE(state.escaped ? "end screen" : "playing, help shown");
        textRenderer.useAtlas = false;
        const auto reference = drawn(atDoor, state);
        textRenderer.useAtlas = true;
        const auto atlas = drawn(atDoor, state);
        ASSERT_EQ(atlas.size(), reference.size());
        int lit = 0, differing = 0, largest = 0;
        for (std::size_t i = 0; i < atlas.size(); ++i) {
            const int d = std::max({std::abs(atlas[i].r - reference[i].r),
                                    std::abs(atlas[i].g - reference[i].g),
                                    std::abs(atlas[i].b - reference[i].b)});
            lit += reference[i].r > 0;
            differing += d > 0;
            largest = std::max(largest, d);
        }
        EXPECT_GT(lit, 5000);
        std::printf("atlas vs glyph textures: %d of %d lit pixels differ, by at most %d\n",
                    differing, lit, largest);
        EXPECT_LE(largest, 2);
    }
    EXPECT_TRUE(gl.debugMessages.empty());
}

}  // namespace
