// The pause menu in the started game: reached through the real key callback and the pad's state,
// holding the game exactly as a lost focus does while it is open, and each row acting on the
// real part it changes the moment it changes.
#include <GL/glew.h>  // before GLFW
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <functional>
#include <glm/trigonometric.hpp>

#include "app/files/settings.h"
#include "app/frame_clock.h"
#include "app/game.h"
#include "app/input/gamepad.h"
#include "app/input/key_bindings.h"
#include "app/input/window_pause.h"
#include "app/key_commands.h"
#include "app/menu/game_menu.h"
#include "app/menu/menu_drawing.h"
#include "app/menu/menu_model.h"
#include "app/play/game_state.h"
#include "app/render/game_scene.h"
#include "physics/physics_world.h"
#include "physics/player.h"
#include "sound/sound_volumes.h"
#include "support/game_runner.h"
#include "support/process.h"
#include "support/scripted_input.h"

namespace {

// A frame clock that moves only when the test says, so the run clock can be read exactly.
double scriptedNow = 1000.0;
double scriptedClock() {
    return scriptedNow;
}

class PauseMenu : public test::InProcessGameSuite {
protected:
    void SetUp() override {
        InProcessGameSuite::SetUp();
        startValues = test::runningGame().menu.model.allValues();
    }
    void TearDown() override {
        if (test::runningGame().menu.isOpen()) test::runningGame().menu.toggle();
        for (int s = 0; s < settingCount; ++s) {
            test::runningGame().menu.model.setValue(static_cast<Setting>(s),
                                                    startValues[static_cast<size_t>(s)]);
            test::runningGame().menu.apply(static_cast<Setting>(s), startValues);
        }
        test::runningGame().pause = WindowPause();
        player.keyBindings = KeyBindings();
        test::runningGame().clock.source = nullptr;
        InProcessGameSuite::TearDown();
    }

    static void key(int glfwKey) {
        keyCallback(gl->window, glfwKey, 0, GLFW_PRESS, 0);
        keyCallback(gl->window, glfwKey, 0, GLFW_RELEASE, 0);
    }
    // Opens the menu on `page` with F10 and the keyboard, the row `row` selected.
    static void openOn(MenuPage page, int row) {
        key(GLFW_KEY_F10);
        const std::vector<MenuRow> main = pageRows(MenuPage::main);
        int link = 0;
        while (main[size_t(link)].kind != RowKind::page || main[size_t(link)].target != page) {
            ++link;
        }
        for (int i = 0; i < link; ++i) key(GLFW_KEY_DOWN);
        key(GLFW_KEY_ENTER);
        for (int i = 0; i < row; ++i) key(GLFW_KEY_DOWN);
    }

    MenuValues startValues{};
};

GLFWgamepadstate padWith(std::initializer_list<int> held, float lx = 0.0f, float ly = 0.0f) {
    GLFWgamepadstate state{};
    for (int button : held) state.buttons[button] = GLFW_PRESS;
    state.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = lx;
    state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = ly;
    return state;
}

// Catches: F10 or Start not opening or closing, a navigation key acting on release as well as on
// press (two moves per key), W and S not moving, the pad's d-pad, stick, A and B not reaching the
// menu, Backspace or B not going back, Escape swallowed by the menu, a key reaching the game's
// commands while the menu holds it.
TEST_F(PauseMenu, KeysAndThePadOpenMoveChangeGoBackAndClose) {
    Gamepad gamepad;
    gamepad.read(nullptr, 0.0);
    struct Event {
        const char* what;
        int key;                      // a keyboard key pressed, or 0
        int action;                   // GLFW_PRESS or GLFW_RELEASE for `key`
        const GLFWgamepadstate* pad;  // the pad's state this frame, when no key
        bool open;
        MenuPage page;
        int selected;
    };
    const GLFWgamepadstate none = padWith({});
    const GLFWgamepadstate down = padWith({GLFW_GAMEPAD_BUTTON_DPAD_DOWN});
    const GLFWgamepadstate stickUp = padWith({}, 0.0f, -0.8f);
    const GLFWgamepadstate a = padWith({GLFW_GAMEPAD_BUTTON_A});
    const GLFWgamepadstate b = padWith({GLFW_GAMEPAD_BUTTON_B});
    const GLFWgamepadstate start = padWith({GLFW_GAMEPAD_BUTTON_START});
    const Event events[] = {
        {"F10 down: nothing yet", GLFW_KEY_F10, GLFW_PRESS, nullptr, false, MenuPage::main, 0},
        {"F10 up opens", GLFW_KEY_F10, GLFW_RELEASE, nullptr, true, MenuPage::main, 0},
        {"Down", GLFW_KEY_DOWN, GLFW_PRESS, nullptr, true, MenuPage::main, 1},
        {"its release does not move", GLFW_KEY_DOWN, GLFW_RELEASE, nullptr, true, MenuPage::main,
         1},
        {"S", GLFW_KEY_S, GLFW_PRESS, nullptr, true, MenuPage::main, 2},
        {"held S repeats", GLFW_KEY_S, GLFW_REPEAT, nullptr, true, MenuPage::main, 3},
        {"a key held since before the menu does not", GLFW_KEY_W, GLFW_REPEAT, nullptr, true,
         MenuPage::main, 3},
        {"W", GLFW_KEY_W, GLFW_PRESS, nullptr, true, MenuPage::main, 2},
        {"E is not a command here", GLFW_KEY_E, GLFW_RELEASE, nullptr, true, MenuPage::main, 2},
        {"Enter opens Play", GLFW_KEY_ENTER, GLFW_PRESS, nullptr, true, MenuPage::play, 0},
        {"Backspace goes back to its link", GLFW_KEY_BACKSPACE, GLFW_PRESS, nullptr, true,
         MenuPage::main, 2},
        {"S once more", GLFW_KEY_S, GLFW_PRESS, nullptr, true, MenuPage::main, 3},
        {"Enter opens Graphics", GLFW_KEY_ENTER, GLFW_PRESS, nullptr, true, MenuPage::graphics, 0},
        {"Backspace goes back to the link", GLFW_KEY_BACKSPACE, GLFW_PRESS, nullptr, true,
         MenuPage::main, 3},
        {"pad d-pad down", 0, 0, &down, true, MenuPage::main, 4},
        {"pad let go", 0, 0, &none, true, MenuPage::main, 4},
        {"pad stick up past half", 0, 0, &stickUp, true, MenuPage::main, 3},
        {"stick held: once", 0, 0, &stickUp, true, MenuPage::main, 3},
        {"pad d-pad down again", 0, 0, &down, true, MenuPage::main, 4},
        {"pad d-pad down once more", 0, 0, &none, true, MenuPage::main, 4},
        {"", 0, 0, &down, true, MenuPage::main, 5},
        {"pad A held: nothing yet", 0, 0, &a, true, MenuPage::main, 5},
        {"pad A let go opens Controls", 0, 0, &none, true, MenuPage::controls, 0},
        {"pad B held", 0, 0, &b, true, MenuPage::controls, 0},
        {"pad B let go goes back", 0, 0, &none, true, MenuPage::main, 5},
        {"Start held", 0, 0, &start, true, MenuPage::main, 5},
        {"Start let go closes", 0, 0, &none, false, MenuPage::main, 0},
        {"Start opens again", 0, 0, &start, false, MenuPage::main, 0},
        {"", 0, 0, &none, true, MenuPage::main, 0},
        {"Backspace on main closes", GLFW_KEY_BACKSPACE, GLFW_PRESS, nullptr, false, MenuPage::main,
         0},
    };
    for (const Event& e : events) {
        SCOPED_TRACE(e.what);
        if (e.pad != nullptr) {
            padKeysToCallback(gl->window, gamepad.read(e.pad, 1.0 / 60.0));
        } else {
            keyCallback(gl->window, e.key, 0, e.action, 0);
        }
        EXPECT_EQ(test::runningGame().menu.isOpen(), e.open);
        EXPECT_EQ(test::runningGame().pause.paused(), e.open) << "the pause follows the menu";
        if (e.open) {
            EXPECT_EQ(test::runningGame().menu.model.page(), e.page);
            EXPECT_EQ(test::runningGame().menu.model.selected(), e.selected);
        }
    }
    EXPECT_FALSE(gameState.keyTaken || gameState.escaped);

    key(GLFW_KEY_F10);
    key(GLFW_KEY_ESCAPE);
    EXPECT_TRUE(glfwWindowShouldClose(gl->window)) << "Escape still ends the game";
}

// Catches: steps, walking, a run clock going on or catching up while the menu is open, a charged
// jump launching when the menu closes, a key held into the menu walking on after it, the frame
// that closes the menu stepping for the time it was open.
TEST_F(PauseMenu, WhileOpenNothingStepsAndClosingCatchesNothingUp) {
    test::runningGame().clock.source = scriptedClock;
    gameState.startTime = scriptedNow;
    test::ScriptedKeys keys;
    const auto frame = [&](double seconds) {
        scriptedNow += seconds;
        test::InProcessGame::frame(seconds, keys);
    };
    for (int i = 0; i < 90; ++i) frame(1.0 / 60.0);  // landed
    keys.down = {GLFW_KEY_W, GLFW_KEY_SPACE};
    for (int i = 0; i < 5; ++i) frame(1.0 / 60.0);
    auto& camera = static_cast<PlayerCamera&>(*player.camera);
    ASSERT_TRUE(camera.chargingJump);

    key(GLFW_KEY_F10);
    frame(1.0 / 60.0);
    const glm::dvec3 capsule = player.controller->getPosition();
    const std::uint64_t steps = physicsWorld.stepCount;
    const double elapsed = scriptedNow - gameState.startTime;
    for (int i = 0; i < 4; ++i) frame(2.5);  // long frames
    EXPECT_EQ(physicsWorld.stepCount, steps);
    EXPECT_EQ(player.controller->getPosition(), capsule);
    EXPECT_NEAR(scriptedNow - gameState.startTime, elapsed, 1e-9) << "run clock stood";
    EXPECT_FALSE(camera.chargingJump) << "the charge is dropped";
    EXPECT_EQ(camera.jumpPower, PlayerCamera::restingJumpPower);

    key(GLFW_KEY_F10);
    frame(2.5);
    EXPECT_EQ(physicsWorld.stepCount, steps) << "the closing frame takes no steps";
    EXPECT_NEAR(scriptedNow - gameState.startTime, elapsed, 1e-9);
    for (int i = 0; i < 10; ++i) frame(1.0 / 60.0);
    EXPECT_EQ(physicsWorld.stepCount, steps + 10);
    EXPECT_FALSE(camera.inJump) << "Space held over the menu launched the dropped charge";
    const glm::dvec3 after = player.controller->getPosition();
    EXPECT_NEAR(after.x, capsule.x, 1e-6);
    EXPECT_NEAR(after.z, capsule.z, 1e-6) << "W held over the menu walks on";
    EXPECT_NEAR(scriptedNow - gameState.startTime, elapsed + 10.0 / 60.0, 1e-9);
}

// Catches: a field of view, sensitivity or invert that reaches the settings but not the camera
// (or only the active one, or not its projection).
TEST_F(PauseMenu, TheControlsPageTurnsBothPlayerCameras) {
    toggleCamera();  // the free camera made by F1 and the start-up camera behind it
    const Camera& startup = *test::runningGame().scene->startupCamera;
    const glm::mat4 before = player.camera->projection;
    openOn(MenuPage::controls, 2);
    const double fov = test::runningGame().menu.model.value(Setting::fieldOfView);
    key(GLFW_KEY_RIGHT);
    key(GLFW_KEY_RIGHT);
    EXPECT_NEAR(test::runningGame().menu.model.value(Setting::fieldOfView),
                std::floor(fov + 1e-3) + 2.0, 1e-9);
    const float radians =
        glm::radians(float(test::runningGame().menu.model.value(Setting::fieldOfView)));
    for (const Camera* camera : {static_cast<const Camera*>(player.camera), &startup}) {
        EXPECT_FLOAT_EQ(camera->fov, radians);
        EXPECT_EQ(camera->projection,
                  cameraProjection(radians, camera->aspect, camera->nearPlane, camera->farPlane));
    }
    EXPECT_NE(player.camera->projection, before);
    key(GLFW_KEY_UP);
    key(GLFW_KEY_ENTER);  // invert look
    key(GLFW_KEY_UP);
    key(GLFW_KEY_LEFT);  // sensitivity one step down
    const float sensitivity =
        cameraSensitivity(float(test::runningGame().menu.model.value(Setting::sensitivity)));
    for (const Camera* camera : {static_cast<const Camera*>(player.camera), &startup}) {
        EXPECT_NE(camera->invertY, startValues[size_t(Setting::invertLook)] > 0.5);
        EXPECT_FLOAT_EQ(camera->sensitivity, sensitivity);
    }
}

// Catches: the scene target keeping its size or samples after the Graphics page changed them,
// brightness reaching new models only.
TEST_F(PauseMenu, TheGraphicsPageSizesTheSceneTargetAndLightsTheMaterials) {
    const std::vector<double> samples =
        test::runningGame().menu.model.choices(Setting::antialiasing);
    openOn(MenuPage::graphics, 2);
    if (test::runningGame().menu.model.value(Setting::dynamicResolution) > 0.5) key(GLFW_KEY_ENTER);
    ASSERT_EQ(test::runningGame().menu.model.value(Setting::dynamicResolution), 0.0);
    key(GLFW_KEY_UP);  // render scale to 50%
    for (int i = 0; i < 10; ++i) key(GLFW_KEY_LEFT);
    ASSERT_NEAR(test::runningGame().menu.model.value(Setting::renderScale), 0.5, 1e-9);
    key(GLFW_KEY_UP);  // antialiasing off, then past FXAA to the smallest count the driver offers
    for (int i = 0; i < 5; ++i) key(GLFW_KEY_LEFT);
    const int wanted = samples.size() > 2 ? antialiasingSamples(antialiasingChoice(samples[2])) : 0;
    if (wanted > 0) {
        key(GLFW_KEY_RIGHT);
        key(GLFW_KEY_RIGHT);
    }
    key(GLFW_KEY_F10);
    test::InProcessGame::frame(1.0 / 60.0);
    const GameScene& scene = *test::runningGame().scene;
    EXPECT_EQ(scene.target.drawnSize(scene.resolutionSize), scene.resolutionSize / 2);
    EXPECT_EQ(scene.target.samples(), wanted);

    const Mesh& mesh = *scene.level->main->meshes.front();
    const float ambient = mesh.materialCoefficients.x;
    openOn(MenuPage::graphics, 6);
    key(GLFW_KEY_RIGHT);
    const float bright = float(test::runningGame().menu.model.value(Setting::brightness));
    EXPECT_GT(bright, float(startValues[size_t(Setting::brightness)]));
    EXPECT_FLOAT_EQ(mesh.materialCoefficients.x, mesh.ambientWeight * bright);
    EXPECT_GT(mesh.materialCoefficients.x, ambient);
}

// Catches: the menu and the start-up building the dynamic resolution apart, so that an
// antialiasing choice made in the menu draws otherwise than the same choice read from the file.
TEST_F(PauseMenu, EveryAntialiasingChoiceDrawsAsTheStartUpWouldDrawIt) {
    const double start = test::runningGame().menu.model.value(Setting::antialiasing);
    for (const double value : test::runningGame().menu.model.choices(Setting::antialiasing)) {
        const Antialiasing choice = antialiasingChoice(value);
        SCOPED_TRACE(valueText(Setting::antialiasing, value));
        test::runningGame().menu.model.setValue(Setting::antialiasing, value);
        test::runningGame().menu.apply(Setting::antialiasing,
                                       test::runningGame().menu.model.allValues());
        const RenderLevel level = test::runningGame().scene->renderLevel();
        EXPECT_EQ(level.samples, antialiasingSamples(choice));
        EXPECT_EQ(level.fxaa, choice == Antialiasing::fxaa);
        Settings read = test::runningGame().scene->settings;
        toSettings(test::runningGame().menu.model.allValues(), read);
        EXPECT_EQ(read.antialiasing, choice);
        EXPECT_EQ(DynamicResolution(resolutionConfig(read)).level(), level);
    }
    test::runningGame().menu.model.setValue(Setting::antialiasing, start);
    test::runningGame().menu.apply(Setting::antialiasing,
                                   test::runningGame().menu.model.allValues());
}

// Catches: a rebound key that does not walk at once, the old key still walking.
TEST_F(PauseMenu, AReboundKeyWalksAndTheOldOneDoesNot) {
    test::ScriptedKeys keys;
    for (int i = 0; i < 90; ++i) test::InProcessGame::frame(1.0 / 60.0, keys);  // landed
    openOn(MenuPage::controls, 3);                                              // Walk forward
    key(GLFW_KEY_ENTER);
    ASSERT_TRUE(test::runningGame().menu.model.waitingForKey());
    key(GLFW_KEY_UP);
    key(GLFW_KEY_F10);
    EXPECT_EQ(player.keyBindings.key(Action::forward), GLFW_KEY_UP);
    const auto walked = [&](int held) {
        keys.down = {held};
        const glm::dvec3 from = player.controller->getPosition();
        for (int i = 0; i < 20; ++i) test::InProcessGame::frame(1.0 / 60.0, keys);
        keys.down.clear();
        test::InProcessGame::frame(1.0 / 60.0, keys);
        const glm::dvec3 to = player.controller->getPosition();
        return glm::length(glm::dvec2(to.x - from.x, to.z - from.z));
    };
    walked(0);  // the frame that closes the menu
    EXPECT_LT(walked(GLFW_KEY_W), 1e-6);
    EXPECT_GT(walked(GLFW_KEY_UP), 0.5);
}

// Catches: Restart run or Quit acting on the first Enter, a no (Backspace, the pad's B) that
// restarts or quits all the same, Restart leaving the player where they were or the menu open,
// Quit not ending the game once confirmed.
TEST_F(PauseMenu, RestartAndQuitAskOnceThenAct) {
    const glm::dvec3 away = player.spawnPosition + glm::dvec3(3.0, 0.0, 0.0);
    player.controller->setPosition(away);
    key(GLFW_KEY_F10);
    key(GLFW_KEY_DOWN);
    key(GLFW_KEY_ENTER);
    EXPECT_EQ(player.controller->getPosition(), away) << "restarted without asking";
    EXPECT_EQ(test::runningGame().menu.model.message, "Restart the run? Enter: yes, Backspace: no");
    key(GLFW_KEY_BACKSPACE);
    EXPECT_EQ(player.controller->getPosition(), away) << "restarted on a no";
    EXPECT_TRUE(test::runningGame().menu.isOpen());
    key(GLFW_KEY_ENTER);
    key(GLFW_KEY_ENTER);
    EXPECT_EQ(player.controller->getPosition(), player.spawnPosition);
    EXPECT_FALSE(test::runningGame().menu.isOpen());
    EXPECT_FALSE(test::runningGame().pause.paused());

    key(GLFW_KEY_F10);
    key(GLFW_KEY_UP);
    key(GLFW_KEY_ENTER);
    EXPECT_FALSE(glfwWindowShouldClose(gl->window)) << "quit without asking";
    EXPECT_EQ(test::runningGame().menu.model.message, "Quit the game? Enter: yes, Backspace: no");
    Gamepad gamepad;
    gamepad.read(nullptr, 0.0);
    const GLFWgamepadstate b = padWith({GLFW_GAMEPAD_BUTTON_B});
    const GLFWgamepadstate none = padWith({});
    padKeysToCallback(gl->window, gamepad.read(&b, 1.0 / 60.0));
    padKeysToCallback(gl->window, gamepad.read(&none, 1.0 / 60.0));
    EXPECT_FALSE(test::runningGame().menu.model.asking()) << "the pad's B says no";
    EXPECT_TRUE(test::runningGame().menu.isOpen());
    key(GLFW_KEY_ENTER);
    key(GLFW_KEY_ENTER);
    EXPECT_TRUE(glfwWindowShouldClose(gl->window));
}

// The text the row of `setting` on the open page shows.
std::string rowValue(Setting setting) {
    const std::vector<MenuRow> rows = test::runningGame().menu.model.rows();
    const auto texts = rowTexts(test::runningGame().menu.model);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == RowKind::value && rows[i].setting == setting) return texts[i].second;
    }
    ADD_FAILURE() << "no row for the setting on "
                  << pageTitle(test::runningGame().menu.model.page());
    return "";
}

// Catches: a row that shows the value the menu last set while the game's was switched outside
// it: the ghost by G and sound by M with the menu closed, full screen by F11 while it is open.
TEST_F(PauseMenu, RowsShowWhatTheGameHasWhateverChangedIt) {
    const bool ghost = gameState.showGhost;
    const bool muted = gameState.soundVolumes.muted;
    struct Case {
        const char* what;
        int key;
        bool whileOpen;
        MenuPage page;
        Setting setting;
        std::function<bool()> state;
    };
    GLFWwindow* window = gl->window;
    const Case cases[] = {
        {"G with the menu closed", GLFW_KEY_G, false, MenuPage::graphics, Setting::ghost,
         [] { return gameState.showGhost; }},
        {"G again", GLFW_KEY_G, false, MenuPage::graphics, Setting::ghost,
         [] { return gameState.showGhost; }},
        {"M with the menu closed", GLFW_KEY_M, false, MenuPage::sound, Setting::mute,
         [] { return gameState.soundVolumes.muted; }},
        {"F11 with the menu open", GLFW_KEY_F11, true, MenuPage::graphics, Setting::fullScreen,
         [window] { return glfwGetWindowMonitor(window) != nullptr; }},
        {"F11 back", GLFW_KEY_F11, true, MenuPage::graphics, Setting::fullScreen,
         [window] { return glfwGetWindowMonitor(window) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.whileOpen) {
            openOn(c.page, 0);
            const std::string before = rowValue(c.setting);
            key(c.key);
            if (c.state() == (before == "< on >")) {
                key(GLFW_KEY_F10);
                GTEST_SKIP() << "the X server gives no full screen";
            }
            test::InProcessGame::frame(1.0 / 60.0);  // the page drawn
        } else {
            key(c.key);
            openOn(c.page, 0);
        }
        EXPECT_EQ(rowValue(c.setting), c.state() ? "< on >" : "< off >");
        EXPECT_EQ(test::runningGame().menu.model.value(c.setting), c.state() ? 1.0 : 0.0);
        key(GLFW_KEY_F10);
    }
    gameState.showGhost = ghost;
    gameState.soundVolumes.muted = muted;
    applySoundVolumes(gameState.soundVolumes);
}

// Catches: a page a mouse cannot leave: a right click not going back (to the link of the page
// left), not closing on the main page, not cancelling a key row that waits.
TEST_F(PauseMenu, ARightClickGoesBack) {
    const auto rightClick = [] {
        test::runningGame().menu.mouseButton(gl->window, GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS);
        test::runningGame().menu.mouseButton(gl->window, GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE);
    };
    openOn(MenuPage::controls, 6);  // Walk right
    key(GLFW_KEY_ENTER);
    ASSERT_TRUE(test::runningGame().menu.model.waitingForKey());
    rightClick();
    EXPECT_FALSE(test::runningGame().menu.model.waitingForKey());
    EXPECT_EQ(test::runningGame().menu.model.page(), MenuPage::controls);
    rightClick();
    EXPECT_EQ(test::runningGame().menu.model.page(), MenuPage::main);
    EXPECT_EQ(test::runningGame().menu.model.selected(), 5) << "the Controls link";
    rightClick();
    EXPECT_FALSE(test::runningGame().menu.isOpen());
    EXPECT_FALSE(test::runningGame().pause.paused());
    EXPECT_EQ(player.keyBindings.key(Action::right), KeyBindings().key(Action::right));
}

// Catches: a held Left or Right stepping the field of view one degree a repeat, so that 60 to 110
// takes 50 repeats; a key held since before the menu opened sweeping the value; the big steps
// lasting past the key's release.
TEST_F(PauseMenu, HoldingRightSweepsTheFieldOfViewAndATapStepsOneDegree) {
    openOn(MenuPage::controls, 2);
    for (int i = 0; i < 70; ++i) key(GLFW_KEY_LEFT);
    ASSERT_EQ(test::runningGame().menu.model.value(Setting::fieldOfView), 50.0);
    keyCallback(gl->window, GLFW_KEY_D, 0, GLFW_REPEAT, 0);  // held since before: nothing
    EXPECT_EQ(test::runningGame().menu.model.value(Setting::fieldOfView), 50.0);
    keyCallback(gl->window, GLFW_KEY_RIGHT, 0, GLFW_PRESS, 0);
    int repeats = 0;
    while (test::runningGame().menu.model.value(Setting::fieldOfView) < 110.0 && repeats < 100) {
        keyCallback(gl->window, GLFW_KEY_RIGHT, 0, GLFW_REPEAT, 0);
        ++repeats;
    }
    keyCallback(gl->window, GLFW_KEY_RIGHT, 0, GLFW_RELEASE, 0);
    EXPECT_EQ(test::runningGame().menu.model.value(Setting::fieldOfView), 110.0);
    EXPECT_LE(repeats, 20);
    EXPECT_FLOAT_EQ(player.camera->fov, glm::radians(110.0f));
    key(GLFW_KEY_LEFT);
    EXPECT_EQ(test::runningGame().menu.model.value(Setting::fieldOfView), 109.0)
        << "a tap after the hold";
}

// Catches: digits typed into the seed row through the real key callback lost, letters walking
// or acting as commands instead of being ignored, W and S moving off the row, Backspace going
// back a page instead of deleting, a held Backspace not repeating, the pad's A not playing the
// seed, the request made but not taken once, the pause held after the menu closed.
TEST_F(PauseMenu, ASeedTypedOnThePlayPageIsAskedForOnce) {
    test::TempDir config;  // the closing save's player file
    test::ScopedEnv home("XDG_CONFIG_HOME", config.path().c_str());
    GameMenu& menu = test::runningGame().menu;
    const bool ghost = gameState.showGhost;
    EXPECT_EQ(menu.takeLevelRequest(), std::nullopt);
    openOn(MenuPage::play, 3);  // Enter seed
    key(GLFW_KEY_ENTER);
    ASSERT_TRUE(menu.model.enteringSeed());
    for (int typed : {GLFW_KEY_4, GLFW_KEY_W, GLFW_KEY_KP_2, GLFW_KEY_S, GLFW_KEY_G, GLFW_KEY_4,
                      GLFW_KEY_2, GLFW_KEY_4}) {
        key(typed);
    }
    EXPECT_EQ(menu.model.seedDigits(), "42424");
    EXPECT_EQ(menu.model.selected(), 3);
    keyCallback(gl->window, GLFW_KEY_BACKSPACE, 0, GLFW_PRESS, 0);
    keyCallback(gl->window, GLFW_KEY_BACKSPACE, 0, GLFW_REPEAT, 0);
    keyCallback(gl->window, GLFW_KEY_BACKSPACE, 0, GLFW_RELEASE, 0);
    EXPECT_EQ(menu.model.seedDigits(), "424");
    EXPECT_EQ(menu.model.page(), MenuPage::play);
    key(GLFW_KEY_2);
    key(GLFW_KEY_4);
    key(GLFW_KEY_2);
    EXPECT_EQ(gameState.showGhost, ghost) << "G reached the game";
    Gamepad gamepad;
    gamepad.read(nullptr, 0.0);
    const GLFWgamepadstate a = padWith({GLFW_GAMEPAD_BUTTON_A});
    const GLFWgamepadstate none = padWith({});
    padKeysToCallback(gl->window, gamepad.read(&a, 1.0 / 60.0));
    padKeysToCallback(gl->window, gamepad.read(&none, 1.0 / 60.0));
    EXPECT_FALSE(menu.isOpen());
    EXPECT_FALSE(test::runningGame().pause.paused());
    const std::optional<LevelChoice> asked = menu.takeLevelRequest();
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(*asked, LevelChoice::ofSeed(424242));
    EXPECT_EQ(menu.takeLevelRequest(), std::nullopt) << "taken once";
    EXPECT_EQ(loadShippedSettings().level, LevelChoice::vault());
    EXPECT_EQ(loadSettings(settingsPath, userSettingsPath()).level, LevelChoice::ofSeed(424242));
    player.keyBindings = KeyBindings();

    // The vault, playing still (the game loaded nothing): saved, not asked for again.
    openOn(MenuPage::play, 0);
    key(GLFW_KEY_ENTER);
    EXPECT_FALSE(menu.isOpen());
    EXPECT_EQ(menu.takeLevelRequest(), std::nullopt);
    EXPECT_EQ(loadSettings(settingsPath, userSettingsPath()).level, LevelChoice::vault());
    player.keyBindings = KeyBindings();
}

}  // namespace
