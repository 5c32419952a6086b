// The game flow and its overlay: the numbers the HUD prints, where every line goes at 800 x 800,
// the zones' strict bounds, interacting and restarting with a real capsule in a real physics
// world, and the overlay drawn through the real text renderer into a real framebuffer.
#include "app/hud.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "overlay/text_renderer.h"
#include "physics/physics_world.h"
#include "physics/player.h"
#include "sound/sound_engine.h"
#include "support/gl_context.h"

namespace {

constexpr float tolerance = 0.002f;

HudInput at800(glm::vec3 position = glm::vec3(0.0f, 8.25f, 20.0f), float jumpPower = 2.25f) {
    HudInput input;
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
// jump percentage computed without its offset, with a lower limit or without the cap.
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
        const auto lines = overlayLines(at800({}, c.jumpPower), state, false, 0.0f);
        ASSERT_NE(findLine(lines, "Time: "), nullptr);
        EXPECT_EQ(findLine(lines, "Time: ")->text, c.timer);
        ASSERT_NE(findLine(lines, "Jump-Power: "), nullptr);
        EXPECT_EQ(findLine(lines, "Jump-Power: ")->text, c.jump);
    }
    // The free-roam camera reports a fixed 3.0.
    PlayerCamera startup(0.1f, 100.0f, glm::vec3(0.0f), 1.0f, 1.0f, 0.0015f);
    const FreeRoamCamera freeRoam(startup);
    EXPECT_EQ(jumpPowerPercent(freeRoam.getJumpPower()), 38);
    EXPECT_EQ(jumpPowerPercent(startup.getJumpPower()), 0);
}

TEST(Hud, EveryLineAt800By800) {
    GameState state;
    state.showCullingInfo = true;
    HudInput input = at800({0.0f, 47.0f, 44.0f});  // in the door zone, no key yet
    input.drawnMeshes = 41;
    input.culledMeshes = 7;
    input.drawnLights = 5;
    input.culledLights = 12;
    const auto lines = overlayLines(input, state, true, 0.0f);
    ASSERT_EQ(lines.size(), 21u + 7u) << ::testing::PrintToString(texts(lines));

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
    expectLine(lines[21], "Time: 0.0", 707.965f, 740.741f, 0.088889f, grey);
    expectLine(lines[22], "The door is locked! There has to be a key somewhere", 160.0f, 370.370f,
               0.125f, grey);
    expectLine(lines[23], "Jump-Power: 0%", 333.333f, 18.519f, 0.125926f, grey);
    expectLine(lines[24], "culled lights: 12", 683.761f, 86.957f, 0.051852f, grey);
    expectLine(lines[25], "culled meshes: 7", 683.761f, 65.574f, 0.051852f, grey);
    expectLine(lines[26], "drawn lights: 5", 683.761f, 43.956f, 0.051852f, grey);
    expectLine(lines[27], "drawn meshes: 41", 683.761f, 18.519f, 0.051852f, grey);

    // The prompts of the two zones once the key is carried, and in the key zone.
    state.keyTaken = true;
    const auto atDoor = overlayLines(input, state, false, 0.0f);
    ASSERT_NE(findLine(atDoor, "Press E"), nullptr);
    expectLine(*findLine(atDoor, "Press E"), "Press E to escape", 320.0f, 370.370f, 0.148148f,
               grey);
    EXPECT_EQ(findLine(atDoor, "The door"), nullptr);
    state.keyTaken = false;
    const auto atKey = overlayLines(at800({15.0f, 50.0f, -45.0f}), state, false, 0.0f);
    ASSERT_NE(findLine(atKey, "Press E"), nullptr);
    expectLine(*findLine(atKey, "Press E"), "Press E to take key", 320.0f, 370.370f, 0.148148f,
               grey);
    state.keyTaken = true;
    EXPECT_EQ(findLine(overlayLines(at800({15.0f, 50.0f, -45.0f}), state, false, 0.0f), "Press"),
              nullptr);

    // Every switch off, away from the zones: nothing at all.
    GameState quiet;
    quiet.showTimer = false;
    quiet.showJumpPower = false;
    EXPECT_TRUE(overlayLines(at800(), quiet, false, 0.0f).empty());
}

// Catches: the layout following something other than the settings' width and height.
TEST(Hud, LayoutFollowsTheSettingsSize) {
    GameState state;
    HudInput input = at800();
    input.width = 1920;
    input.height = 1080;
    const auto lines = overlayLines(input, state, true, 0.0f);
    expectLine(lines[0], "Controls:", 24.0f, 1050.584f, 0.09f, pink);
    expectLine(*findLine(lines, "Time: "), "Time: 0.0", 1699.115f, 1000.0f, 0.12f, grey);
    EXPECT_NEAR(findLine(lines, "Movement")->x, 192.0f, tolerance);
}

TEST(Hud, EndScreenReplacesEverythingAndHoldsTheRunTime) {
    GameState state;
    state.startTime = 10.0f;
    state.frameTime = 69.5f;  // a 59.5 s run: the last playing frame
    overlayLines(at800(), state, true, 0.0f);
    state.escaped = true;
    state.frameTime = 200.0f;  // the end screen stays while the clock runs on
    const auto lines = overlayLines(at800({0.0f, 47.0f, 44.0f}), state, true, 123.5f);
    ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(texts(lines));
    expectLine(lines[0], "YOU ESCAPED", 216.802f, 444.444f, 0.370370f, yellow);
    expectLine(lines[1], "in 1 minutes and 0 seconds", 312.5f, 385.171f, 0.111111f, grey);
    expectLine(lines[2], "F2:           Restart", 312.5f, 296.296f, 0.148148f, grey);
    expectLine(lines[3], "Escape:   End game", 312.5f, 259.235f, 0.148148f, grey);
    EXPECT_EQ(state.minutes, 1);
    EXPECT_EQ(state.seconds, 0);
    EXPECT_EQ(state.startTime, 123.5f);
}

// Catches: inclusive bounds, a zone tested on the wrong axis.
TEST(Hud, ZonesHaveStrictBounds) {
    struct Case {
        glm::vec3 p;
        bool key, door;
    };
    const Case cases[] = {
        {{15.0f, 50.0f, -45.0f}, true, false},  {{14.0f, 50.0f, -45.0f}, false, false},
        {{21.0f, 50.0f, -45.0f}, false, false}, {{20.99f, 50.0f, -45.0f}, true, false},
        {{15.0f, 49.0f, -45.0f}, false, false}, {{15.0f, 51.0f, -45.0f}, false, false},
        {{15.0f, 50.0f, -48.0f}, false, false}, {{15.0f, 50.0f, -41.0f}, false, false},
        {{15.0f, 50.0f, -41.01f}, true, false}, {{0.0f, 47.0f, 44.0f}, false, true},
        {{-3.0f, 47.0f, 44.0f}, false, false},  {{2.99f, 47.0f, 44.0f}, false, true},
        {{0.0f, 46.0f, 44.0f}, false, false},   {{0.0f, 48.0f, 44.0f}, false, false},
        {{0.0f, 47.0f, 41.0f}, false, false},   {{0.0f, 47.0f, 46.99f}, false, true},
        {{0.0f, 47.0f, 47.0f}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{c.p.x, c.p.y, c.p.z}));
        EXPECT_EQ(keyZone.contains(c.p), c.key);
        EXPECT_EQ(doorZone.contains(c.p), c.door);
    }
}

// A real capsule in a real collision world, as the game start-up makes it.
class GameFlow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("ALSOFT_DRIVERS", "null", 1);  // the door sound plays, nobody hears it
        ASSERT_TRUE(physicsWorld.initPhysics()) << physicsWorld.errorMessage;
        startupCamera =
            new PlayerCamera(0.1f, 100.0f, glm::vec3(0.0f, 6.0f, 20.0f), 1.0f, 1.0f, 0.0015f);
        ASSERT_TRUE(createPlayer(physicsWorld, *startupCamera));
    }
    static void TearDownTestSuite() {
        physicsWorld.releasePhysics();
        delete startupCamera;
    }
    void SetUp() override {
        gameState = GameState();
        player.controller->setPosition(glm::dvec3(5.0, 30.0, -7.0));
    }
    static PlayerCamera* startupCamera;
};
PlayerCamera* GameFlow::startupCamera = nullptr;

TEST_F(GameFlow, InteractTakesTheKeyThenOpensTheDoor) {
    struct Step {
        const char* what;
        glm::vec3 p;
        bool keyTaken, escaped;
    };
    const Step steps[] = {
        {"just outside the key zone", {14.0f, 50.0f, -45.0f}, false, false},
        {"at the door without the key", {0.0f, 47.0f, 44.0f}, false, false},
        {"in the key zone", {15.0f, 50.0f, -45.0f}, true, false},
        {"again in the key zone", {15.0f, 50.0f, -45.0f}, true, false},
        {"just outside the door zone", {0.0f, 47.0f, 47.0f}, true, false},
        {"at the door with the key", {0.0f, 47.0f, 44.0f}, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        interact(step.p);
        EXPECT_EQ(gameState.keyTaken, step.keyTaken);
        EXPECT_EQ(gameState.escaped, step.escaped);
    }
    EXPECT_TRUE(musicSoundEngine.isCurrentlyPlaying(doorSoundPath));

    // Once escaped, E does nothing, even in the key zone after the key went back.
    gameState.keyTaken = false;
    interact({15.0f, 50.0f, -45.0f});
    EXPECT_FALSE(gameState.keyTaken);
}

TEST_F(GameFlow, RestartDuringPlayKeepsTheRunClock) {
    gameState.keyTaken = true;
    gameState.startTime = 2.0f;
    gameState.frameTime = 67.4f;
    restart();
    EXPECT_EQ(player.controller->getPosition(), player.spawnPosition);
    EXPECT_FALSE(gameState.keyTaken);
    EXPECT_FALSE(gameState.escaped);
    EXPECT_EQ(gameState.startTime, 2.0f);
    const auto lines = overlayLines(at800(), gameState, false, 0.0f);
    EXPECT_EQ(findLine(lines, "Time: ")->text, "Time: 1.5");
}

TEST_F(GameFlow, RestartAfterEscapingStartsANewRunFromZero) {
    gameState.keyTaken = true;
    gameState.startTime = 0.0f;
    gameState.frameTime = 65.4f;
    overlayLines(at800(), gameState, false, 0.0f);
    interact({0.0f, 47.0f, 44.0f});
    ASSERT_TRUE(gameState.escaped);
    // End screen frames: the clock runs on, the run time holds, the start follows the clock.
    for (float now : {70.0f, 80.0f, 90.0f}) {
        gameState.frameTime = now;
        const auto lines = overlayLines(at800(), gameState, false, now);
        EXPECT_EQ(lines[1].text, "in 1 minutes and 5 seconds");
    }
    restart();  // F2 on the end screen, in the events of the next frame
    EXPECT_EQ(player.controller->getPosition(), player.spawnPosition);
    EXPECT_FALSE(gameState.escaped);
    EXPECT_FALSE(gameState.keyTaken);
    gameState.frameTime = 90.2f;
    const auto lines = overlayLines(at800(), gameState, false, 0.0f);
    EXPECT_EQ(findLine(lines, "Time: ")->text, "Time: 0.0");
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

// Catches: lines handed to the renderer at the wrong place or colour, the help screen drawn
// while hidden, the HUD drawn over the end screen.
TEST(HudDrawing, TheOverlayLandsWhereItsLinesSay) {
    test::GlContext gl(800, 800);
    ASSERT_TRUE(gl.ok());
    auto shader = std::make_shared<Shader>("HUD.vert", "HUD.frag");
    textRenderer = TextRenderer(shader);
    shader->use();
    const glm::mat4 projection(
        glm::vec4(2.0f / 800.0f, 0.0f, 0.0f, 0.0f), glm::vec4(0.0f, 2.0f / 800.0f, 0.0f, 0.0f),
        glm::vec4(0.0f, 0.0f, -1.0f, 0.0f), glm::vec4(-1.0f, -1.0f, 0.0f, 1.0f));
    shader->setUniform("projection", projection);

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
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        GameState state;
        state.escaped = c.escaped;
        textRenderer.showHelp = c.showHelp;
        drawHud(at800(), state);
        const auto pixels = gl.readPixels();
        // Help block: left column from the heading down to the last row.
        const int help = countPixels(pixels, 800, 0, 540, 400, 800, isPink);
        EXPECT_EQ(help > 0, c.helpPixels > 0) << help;
        // Timer: right of x = 708, around its baseline at y = 741.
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
    textRenderer = TextRenderer();
}

}  // namespace
