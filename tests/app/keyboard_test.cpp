// Every keyboard command on a real GLFW window and context, with a real capsule in a real physics
// world: each key acts on release only, once per release, and changes exactly what it should.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "app/game.h"
#include "app/input/key_bindings.h"
#include "app/input/window_pause.h"
#include "app/key_commands.h"
#include "app/play/game_state.h"
#include "app/play/hud.h"
#include "lighting/frustum.h"
#include "overlay/text_renderer.h"
#include "physics/physics_world.h"
#include "physics/player.h"
#include "sound/sound_volumes.h"
#include "support/gl_context.h"
#include "support/vault_zones.h"

namespace {

// Everything a command may change.
struct Snapshot {
    GameState state;
    bool showHelp = false;
    bool frustumEnabled = false;
    bool playerCameraActive = false;
    bool freeRoamCamera = false;
    bool cullFace = false;
    bool polygonLines = false;
    bool closing = false;
    bool muted = false;
    glm::dvec3 capsule{0.0};

    bool operator==(const Snapshot& o) const {
        const GameState& a = state;
        const GameState& b = o.state;
        return a.keyTaken == b.keyTaken && a.escaped == b.escaped && a.showTimer == b.showTimer &&
               a.showJumpPower == b.showJumpPower && a.showCullingInfo == b.showCullingInfo &&
               a.faceCulling == b.faceCulling && a.wireframe == b.wireframe &&
               a.showGhost == b.showGhost && a.startTime == b.startTime &&
               a.screenshotRequested == b.screenshotRequested && muted == o.muted &&
               showHelp == o.showHelp && frustumEnabled == o.frustumEnabled &&
               playerCameraActive == o.playerCameraActive && freeRoamCamera == o.freeRoamCamera &&
               cullFace == o.cullFace && polygonLines == o.polygonLines && closing == o.closing &&
               capsule == o.capsule;
    }
};

void PrintTo(const Snapshot& s, std::ostream* os) {
    const GameState& g = s.state;
    *os << "{key " << g.keyTaken << " escaped " << g.escaped << " timer " << g.showTimer << " jump "
        << g.showJumpPower << " culling info " << g.showCullingInfo << " faceCulling "
        << g.faceCulling << " wireframe " << g.wireframe << " ghost " << g.showGhost << " help "
        << s.showHelp << " frustum " << s.frustumEnabled << " playerCamera " << s.playerCameraActive
        << " freeRoam " << s.freeRoamCamera << " GL cull " << s.cullFace << " GL lines "
        << s.polygonLines << " closing " << s.closing << " screenshot " << g.screenshotRequested
        << " muted " << s.muted << " capsule " << s.capsule.x << "," << s.capsule.y << ","
        << s.capsule.z << "}";
}

class Keyboard : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gl = new test::GlContext();
        // The key callback finds its game, with the pause, through the window.
        game = new Game();
        game->zones = vaultZones;
        glfwSetWindowUserPointer(gl->window, game);
        ASSERT_TRUE(physicsWorld.initPhysics()) << physicsWorld.errorMessage;
        startupCamera = new PlayerCamera(0.1f, 100.0f, glm::vec3(0.0f, 6.0f, 20.0f), 1.0f, 1.0f,
                                         0.0015f, player.sounds());
        ASSERT_TRUE(createPlayer(physicsWorld, *startupCamera));
        frustum = Frustum(*startupCamera);
    }
    static void TearDownTestSuite() {
        player.toggledCamera.reset();
        physicsWorld.releasePhysics();
        delete startupCamera;
        delete gl;
        delete game;
    }
    // The state right after start-up, with the capsule away from the spawn.
    void SetUp() override {
        ASSERT_TRUE(gl->ok());
        gameState = GameState();
        game->pause = WindowPause();
        gameState.soundVolumes = SoundVolumes();
        textRenderer.showHelp = true;
        frustum.enabled = true;
        if (!player.playerCameraActive) toggleCamera();
        player.controller->setPosition(glm::dvec3(5.0, 30.0, -7.0));
        glEnable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glfwSetWindowShouldClose(gl->window, GLFW_FALSE);
    }

    Snapshot snapshot() const {
        Snapshot s;
        s.state = gameState;
        s.showHelp = textRenderer.showHelp;
        s.frustumEnabled = frustum.enabled;
        s.playerCameraActive = player.playerCameraActive;
        s.freeRoamCamera = dynamic_cast<FreeRoamCamera*>(player.camera) != nullptr;
        s.cullFace = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
        GLint mode[2] = {0, 0};
        glGetIntegerv(GL_POLYGON_MODE, mode);
        s.polygonLines = mode[0] == GL_LINE;
        s.closing = glfwWindowShouldClose(gl->window) == GLFW_TRUE;
        s.muted = gameState.soundVolumes.muted;
        s.capsule = player.controller->getPosition();
        return s;
    }

    static test::GlContext* gl;
    static PlayerCamera* startupCamera;
    static inline Game* game = nullptr;
};
test::GlContext* Keyboard::gl = nullptr;
PlayerCamera* Keyboard::startupCamera = nullptr;

// Catches: a command on press or repeat, a command run twice per release, a key acting on the
// wrong switch, a toggle that does not come back on its second release.
TEST_F(Keyboard, EveryKeyActsOnceOnRelease) {
    struct Case {
        const char* name;
        int key;
        std::function<void(Snapshot&)> effect;  // of one release
        bool toggles;                           // a second release restores the state
    };
    const Case cases[] = {
        {"F", GLFW_KEY_F,
         [](Snapshot& s) {
             s.state.faceCulling = false;
             s.cullFace = false;
         },
         true},
        {"G", GLFW_KEY_G, [](Snapshot& s) { s.state.showGhost = false; }, true},
        {"H", GLFW_KEY_H, [](Snapshot& s) { s.showHelp = false; }, true},
        {"P", GLFW_KEY_P, [](Snapshot& s) { s.state.showJumpPower = false; }, true},
        {"Q", GLFW_KEY_Q,
         [](Snapshot& s) {
             s.state.wireframe = true;
             s.polygonLines = true;
         },
         true},
        {"T", GLFW_KEY_T, [](Snapshot& s) { s.state.showTimer = false; }, true},
        {"F1", GLFW_KEY_F1,
         [](Snapshot& s) {
             s.playerCameraActive = false;
             s.freeRoamCamera = true;
         },
         true},
        {"F7", GLFW_KEY_F7, [](Snapshot& s) { s.state.showCullingInfo = true; }, true},
        {"F8", GLFW_KEY_F8, [](Snapshot& s) { s.frustumEnabled = false; }, true},
        {"M", GLFW_KEY_M, [](Snapshot& s) { s.muted = true; }, true},
        {"F12", GLFW_KEY_F12, [](Snapshot& s) { s.state.screenshotRequested = true; }, false},
        {"F2", GLFW_KEY_F2, [](Snapshot& s) { s.capsule = player.spawnPosition; }, false},
        {"Escape", GLFW_KEY_ESCAPE, [](Snapshot& s) { s.closing = true; }, false},
        {"E away from the zones", GLFW_KEY_E, [](Snapshot&) {}, false},
        {"an unbound key", GLFW_KEY_X, [](Snapshot&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const Snapshot before = snapshot();
        ::testing::internal::CaptureStdout();
        keyCallback(gl->window, c.key, 0, GLFW_PRESS, 0);
        keyCallback(gl->window, c.key, 0, GLFW_REPEAT, 0);
        keyCallback(gl->window, c.key, 0, GLFW_REPEAT, 0);
        EXPECT_EQ(snapshot(), before) << "held, not released";
        keyCallback(gl->window, c.key, 0, GLFW_RELEASE, 0);
        Snapshot expected = before;
        c.effect(expected);
        EXPECT_EQ(snapshot(), expected);
        if (c.toggles) {
            keyCallback(gl->window, c.key, 0, GLFW_RELEASE, 0);
            EXPECT_EQ(snapshot(), before) << "second release";
        }
        ::testing::internal::GetCapturedStdout();
    }
}

// Catches a command key missing from the keys no action may take (G once was): a release that
// changes the game from a key that is neither a command key nor an action's.
TEST_F(Keyboard, OnlyTheCommandKeysAndTheActionsKeysAct) {
    for (int key = GLFW_KEY_SPACE; key <= GLFW_KEY_LAST; ++key) {
        if (keyName(key).empty() || isCommandKey(key) || player.keyBindings.actionOf(key)) continue;
        SCOPED_TRACE(keyName(key));
        SetUp();
        const Snapshot before = snapshot();
        keyCallback(gl->window, key, 0, GLFW_PRESS, 0);
        keyCallback(gl->window, key, 0, GLFW_RELEASE, 0);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(Keyboard, TPrintsTheActiveCameraPosition) {
    struct Case {
        glm::vec3 position;
        const char* line;
    };
    const Case cases[] = {
        {{1.0f, 2.5f, -3.0f}, "vec3(1.000000, 2.500000, -3.000000)\n"},
        {{-0.25f, 1234.5f, 0.0f}, "vec3(-0.250000, 1234.500000, 0.000000)\n"},
        {{0.1f, 0.0f, 0.0f}, "vec3(0.100000, 0.000000, 0.000000)\n"},
    };
    for (const Case& c : cases) {
        player.camera->setPosition(c.position.x, c.position.y, c.position.z);
        ::testing::internal::CaptureStdout();
        keyCallback(gl->window, GLFW_KEY_T, 0, GLFW_PRESS, 0);
        keyCallback(gl->window, GLFW_KEY_T, 0, GLFW_RELEASE, 0);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line);
    }
    // The free-roam camera, once active, is the one printed.
    toggleCamera();
    player.camera->setPosition(7.0f, 8.0f, 9.0f);
    ::testing::internal::CaptureStdout();
    keyCallback(gl->window, GLFW_KEY_T, 0, GLFW_RELEASE, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "vec3(7.000000, 8.000000, 9.000000)\n");
}

// Catches: E reading another position than the active camera's, E acting on the end screen,
// F2 ignored on the end screen.
TEST_F(Keyboard, EAndF2DriveTheGameFlow) {
    auto release = [&](int key) { keyCallback(gl->window, key, 0, GLFW_RELEASE, 0); };
    toggleCamera();  // fly to the zones with the free-roam camera
    player.camera->setPosition(15.0f, 50.0f, -45.0f);
    release(GLFW_KEY_E);
    EXPECT_TRUE(gameState.keyTaken);
    player.camera->setPosition(0.0f, 47.0f, 44.0f);
    release(GLFW_KEY_E);
    EXPECT_TRUE(gameState.escaped);

    gameState.keyTaken = false;
    player.camera->setPosition(15.0f, 50.0f, -45.0f);
    release(GLFW_KEY_E);
    EXPECT_FALSE(gameState.keyTaken) << "E on the end screen";

    release(GLFW_KEY_F2);
    EXPECT_FALSE(gameState.escaped);
    EXPECT_EQ(player.controller->getPosition(), player.spawnPosition);
    EXPECT_FALSE(player.playerCameraActive) << "a restart keeps the camera kind";
}

// Catches: interact read from E instead of its binding, or E still interacting after a rebinding.
TEST_F(Keyboard, InteractFollowsItsBinding) {
    auto release = [&](int key) { keyCallback(gl->window, key, 0, GLFW_RELEASE, 0); };
    player.keyBindings.set(Action::interact, GLFW_KEY_K);
    toggleCamera();
    player.camera->setPosition(15.0f, 50.0f, -45.0f);  // in the key zone
    release(GLFW_KEY_E);
    EXPECT_FALSE(gameState.keyTaken);
    release(GLFW_KEY_K);
    EXPECT_TRUE(gameState.keyTaken);
    player.keyBindings = KeyBindings{};
}

// Catches: the releases GLFW sends for the held keys when the focus goes running their commands.
TEST_F(Keyboard, ReleasesWhileUnfocusedDoNothing) {
    windowFocusCallback(gl->window, GLFW_FALSE);
    const Snapshot before = snapshot();
    for (int key : {GLFW_KEY_H, GLFW_KEY_F2, GLFW_KEY_M, GLFW_KEY_F12, GLFW_KEY_ESCAPE}) {
        keyCallback(gl->window, key, 0, GLFW_RELEASE, 0);
    }
    EXPECT_EQ(snapshot(), before);
    windowFocusCallback(gl->window, GLFW_TRUE);
    keyCallback(gl->window, GLFW_KEY_H, 0, GLFW_RELEASE, 0);
    EXPECT_FALSE(textRenderer.showHelp);
}

// Catches: F11 not reaching full screen at the monitor's mode, or not coming back to the
// window's size.
TEST_F(Keyboard, F11SwitchesToFullScreenAndBack) {
    int width = 0, height = 0;
    glfwGetWindowSize(gl->window, &width, &height);
    keyCallback(gl->window, GLFW_KEY_F11, 0, GLFW_RELEASE, 0);
    GLFWmonitor* monitor = glfwGetWindowMonitor(gl->window);
    ASSERT_NE(monitor, nullptr);
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    int fullWidth = 0, fullHeight = 0;
    glfwGetWindowSize(gl->window, &fullWidth, &fullHeight);
    EXPECT_EQ(fullWidth, mode->width);
    EXPECT_EQ(fullHeight, mode->height);
    keyCallback(gl->window, GLFW_KEY_F11, 0, GLFW_RELEASE, 0);
    EXPECT_EQ(glfwGetWindowMonitor(gl->window), nullptr);
    int backWidth = 0, backHeight = 0;
    glfwGetWindowSize(gl->window, &backWidth, &backHeight);
    EXPECT_EQ(backWidth, width);
    EXPECT_EQ(backHeight, height);
}

}  // namespace
