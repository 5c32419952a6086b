// The pause menu wired into the running game: input routing, applying values, the pause.
#include "app/menu/game_menu.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cmath>
#include <glm/trigonometric.hpp>
#include <iostream>
#include <map>
#include <optional>

#include "app/files/settings.h"
#include "app/files/settings_writer.h"
#include "app/input/window_mode.h"
#include "app/input/window_pause.h"
#include "app/menu/menu_drawing.h"
#include "app/play/game_flow.h"
#include "app/play/game_state.h"
#include "app/render/game_scene.h"
#include "physics/player.h"
#include "sound/sound_volumes.h"

namespace {

// An empty result means the key has no meaning in the menu; takesKey still swallows such a key, so
// it does not reach the game while the menu is open.
std::optional<MenuInput> inputForKey(int key) {
    switch (key) {
        case GLFW_KEY_UP:
        case GLFW_KEY_W:
            return MenuInput::up;
        case GLFW_KEY_DOWN:
        case GLFW_KEY_S:
            return MenuInput::down;
        case GLFW_KEY_LEFT:
        case GLFW_KEY_A:
            return MenuInput::left;
        case GLFW_KEY_RIGHT:
        case GLFW_KEY_D:
            return MenuInput::right;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER:
            return MenuInput::choose;
        case GLFW_KEY_BACKSPACE:
            return MenuInput::back;
        default:
            return std::nullopt;
    }
}

// Keys that keep their command while the menu is open.
bool passesThrough(int key) {
    return key == GLFW_KEY_ESCAPE || key == GLFW_KEY_F11 || key == GLFW_KEY_F12;
}

// The enumerator's number is the index, so the order of Setting must match the order of the
// values. Switches are held as numbers too, and the callers read anything above 0.5 as on.
double get(const MenuValues& values, Setting setting) {
    return values[static_cast<size_t>(setting)];
}

// Both player cameras: the start-up camera and the one F1 made, whichever is active.
template <typename Change>
void forEachCamera(GameScene& scene, Change change) {
    // Either camera may be missing. Both are changed, not just the active one, so switching
    // between them does not bring back an old lens.
    if (Camera* startup = scene.startupCamera.get()) change(*startup);
    if (player.toggledCamera) change(*player.toggledCamera);
}

void applyLens(GameScene& scene, const MenuValues& values) {
    // The row holds degrees while the camera works in radians: 90 becomes about 1.571.
    const auto fov = static_cast<float>(glm::radians(get(values, Setting::fieldOfView)));
    const float sensitivity =
        cameraSensitivity(static_cast<float>(get(values, Setting::sensitivity)));
    const bool invert = get(values, Setting::invertLook) > 0.5;
    forEachCamera(scene, [&](Camera& camera) {
        camera.fov = fov;
        camera.sensitivity = sensitivity;
        camera.invertY = invert;
        // The projection is stored rather than derived when drawing, so it has to be rebuilt after
        // fov changes, with each camera's own aspect and clip planes.
        camera.projection =
            cameraProjection(camera.fov, camera.aspect, camera.nearPlane, camera.farPlane);
    });
}

}  // namespace

void GameMenu::applyResolution(const MenuValues& values) {
    // Works on a copy because act applies a change before writing it into inForce; without merging
    // the values here, the resolution would restart with the previous ones.
    Settings settings = inForce;
    toSettings(values, settings);
    if (gameScene != nullptr) gameScene->restartResolution(resolutionConfig(settings));
}

void GameMenu::applyWindow(Setting setting, const MenuValues& values) {
    GLFWwindow* window = gameScene != nullptr ? gameScene->window : nullptr;
    if (window == nullptr) return;
    if (setting == Setting::fullScreen) {
        const bool wanted = get(values, Setting::fullScreen) > 0.5;
        // The window mode can only be flipped, so it is flipped only when the window's actual
        // state differs from the wanted one; applying the same value twice changes nothing.
        if ((glfwGetWindowMonitor(window) != nullptr) != wanted && gameWindowMode != nullptr) {
            gameWindowMode->toggleFullScreen(window);
        }
        return;
    }
    const double vsync = get(values, Setting::vsync);
    // The value has three ranges: above 0.5 is on, around 0 is off, and -0.5 or lower, such as -1,
    // leaves the choice to the driver.
    if (vsync > -0.5) {
        glfwSwapInterval(vsync > 0.5 ? 1 : 0);
        swapIntervalSet = true;
    } else if (swapIntervalSet) {
        model.say("The driver's vsync comes back at the next start.", MessageKind::note);
    }
}

namespace {

// All four values are written whichever one changed. Mute is kept apart from the volumes, so
// unmuting brings back the levels set before.
void applySound(const MenuValues& values) {
    gameState.soundVolumes.master = static_cast<float>(get(values, Setting::masterVolume));
    gameState.soundVolumes.music = static_cast<float>(get(values, Setting::musicVolume));
    gameState.soundVolumes.effects = static_cast<float>(get(values, Setting::effectsVolume));
    gameState.soundVolumes.muted = get(values, Setting::mute) > 0.5;
    applySoundVolumes(gameState.soundVolumes);
}

void applyBrightness(const GameScene& scene, const MenuValues& values) {
    brightness = static_cast<float>(get(values, Setting::brightness));
    // Without a level there are no models to rescale, but the shared brightness has already been
    // set above.
    if (!scene.level) return;
    for (const ModelList* list : {&scene.level->sceneList, &scene.level->keyList}) {
        for (Model* model : *list) model->applyBrightness(brightness);
    }
}

// The mouse in pixels of the window's framebuffer (`framebuffer` large) from the bottom-left
// corner, from window coordinates.
glm::vec2 framebufferPoint(GLFWwindow* window, glm::ivec2 framebuffer, double x, double y) {
    int width = 0, height = 0;
    glfwGetWindowSize(window, &width, &height);
    // A minimised window can report a size of zero, which would divide by zero below; the point
    // returned instead lies outside the framebuffer.
    if (width <= 0 || height <= 0) return glm::vec2(-1.0f);
    const double sx = static_cast<double>(framebuffer.x) / width;
    const double sy = static_cast<double>(framebuffer.y) / height;
    // GLFW counts y downwards from the top, the layout upwards from the bottom. With an 800x600
    // window and a 1600x1200 framebuffer, the cursor at (100, 150) becomes (200, 900).
    return {static_cast<float>(x * sx), static_cast<float>(framebuffer.y - y * sy)};
}

}  // namespace

// The values the game changes outside the menu (F11, M, G) as the rows show them, and as the
// next save writes them.
void GameMenu::followOutsideChanges() {
    GLFWwindow* window = gameScene != nullptr ? gameScene->window : nullptr;
    const MenuValues before = model.allValues();
    model.setValue(Setting::fullScreen,
                   window != nullptr && glfwGetWindowMonitor(window) != nullptr ? 1 : 0);
    model.setValue(Setting::mute, gameState.soundVolumes.muted ? 1 : 0);
    model.setValue(Setting::ghost, gameState.showGhost ? 1 : 0);
    // The settings are rewritten only when a row really moved. This does not set changedSinceSave,
    // so such a change alone does not bring up the saved message.
    if (model.allValues() != before) toSettings(model.allValues(), inForce);
}

std::optional<int> GameMenu::rowUnderCursor(GLFWwindow* window) const {
    double x = 0.0, y = 0.0;
    glfwGetCursorPos(window, &x, &y);
    glm::ivec2 framebuffer(0);
    glfwGetFramebufferSize(window, &framebuffer.x, &framebuffer.y);
    const glm::vec2 point = framebufferPoint(window, framebuffer, x, y);
    // The layout is computed afresh from the same model, font and framebuffer size that draw uses,
    // so the row found is the row seen on screen.
    return rowAt(menuLayout(model, textRenderer.characters, framebuffer.x, framebuffer.y), point.x,
                 point.y);
}

GameMenu::GameMenu() = default;
GameMenu::~GameMenu() = default;

void GameMenu::start(const Settings& settings, bool fullScreen, std::vector<int> samplesOffered,
                     WindowPause& pause, WindowMode& windowMode, Race& race, GameScene& scene) {
    // Only the addresses are kept, so these objects must outlive every later call that uses them.
    gameScene = &scene;
    gamePause = &pause;
    gameWindowMode = &windowMode;
    gameRace = &race;
    inForce = settings;
    shipped = loadShippedSettings();
    swapIntervalSet = settings.vsync.has_value();
    changedSinceSave = false;
    model = Menu(menuValues(settings, fullScreen), std::move(samplesOffered), player.keyBindings);
    // The model has just been replaced, so what the game reported before the start is handed over
    // again from the copies kept here.
    model.setPlaying(playing);
    model.setPlayedLevels(played);
    levelRequest.reset();
}

void GameMenu::toggle() {
    followOutsideChanges();
    // Forgetting the presses means a key held across the opening or closing has to be pressed
    // again before its repeats count.
    repeatsInMenu.clear();
    if (!model.isOpen()) model.setToday(today());
    act(model.toggle());
}

void GameMenu::setPlaying(const LevelChoice& level) {
    playing = level;
    model.setPlaying(level);
}

void GameMenu::setPlayedLevels(std::vector<PlayedLevel> levels) {
    played = std::move(levels);
    model.setPlayedLevels(played);
}

std::optional<LevelChoice> GameMenu::takeLevelRequest() {
    std::optional<LevelChoice> request = levelRequest;
    levelRequest.reset();
    return request;
}

bool GameMenu::takesKey(int key, int action) {
    if (key == GLFW_KEY_F10) {
        // Press and repeat of F10 are swallowed without effect. Being tested before the wait for a
        // key, F10 cannot be bound to an action here.
        if (action == GLFW_RELEASE) toggle();
        return true;
    }
    if (!model.isOpen()) return false;
    followOutsideChanges();
    // The press is not recorded in repeatsInMenu, so holding the newly bound key does not go on to
    // move the selection.
    if (model.waitingForKey() && action == GLFW_PRESS) {
        act(model.keyPressed(key));
        return true;
    }
    if (passesThrough(key)) return false;
    // The seed row takes digits and Backspace as typed, repeating while held; Enter once a press.
    const bool enter = key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER;
    const bool pressedInMenu = repeatsInMenu.count(key) != 0;
    // A repeat counts only if its press was seen by the menu. Enter is left out, so holding the
    // Enter that opened the seed row does not also confirm it.
    if (model.enteringSeed() &&
        (action == GLFW_PRESS || (action == GLFW_REPEAT && !enter && pressedInMenu))) {
        if (action == GLFW_PRESS) repeatsInMenu[key] = 0;
        act(model.typed(key));
        return true;
    }
    if (action == GLFW_RELEASE) {
        repeatsInMenu.erase(key);
        return true;
    }
    const bool repeat = action == GLFW_REPEAT;
    if (!repeat) repeatsInMenu[key] = 0;
    const auto held = repeatsInMenu.find(key);
    // The press stores 0, the first repeat makes it 1, the second 2; the model receives this count
    // and can take larger steps the longer the key is held.
    if (repeat && held != repeatsInMenu.end()) ++held->second;
    const std::optional<MenuInput> input = inputForKey(key);
    // Choosing and going back act once a press; moving and changing repeat while held.
    const bool repeats = input && *input != MenuInput::choose && *input != MenuInput::back;
    if (input && !repeat) {
        act(model.input(*input));
    } else if (input && repeats && held != repeatsInMenu.end()) {
        act(model.input(*input, held->second));
    }
    return true;
}

void GameMenu::cursorMoved(GLFWwindow* window) {
    if (!model.isOpen()) return;
    followOutsideChanges();
    model.hover(rowUnderCursor(window));
}

void GameMenu::mouseButton(GLFWwindow* window, int button, int action) {
    if (!model.isOpen() || action != GLFW_PRESS) return;
    followOutsideChanges();
    if (button == GLFW_MOUSE_BUTTON_RIGHT) {
        act(model.input(MenuInput::back));
    } else if (button == GLFW_MOUSE_BUTTON_LEFT) {
        if (const std::optional<int> row = rowUnderCursor(window)) act(model.click(*row));
    }
}

void GameMenu::scrolled(GLFWwindow* window, double dy) {
    if (!model.isOpen() || dy == 0.0) return;
    followOutsideChanges();
    if (const std::optional<int> row = rowUnderCursor(window)) {
        // Only the direction counts: a scroll of 3.0 moves the value one step, just as 0.5 does.
        act(model.wheel(*row, dy > 0.0 ? 1 : -1));
    }
}

void GameMenu::act(const MenuResult& result) {
    if (result.level) {
        // Choosing the level already playing asks for no load, yet it is still recorded as the
        // level to save.
        if (!result.levelPlaying) levelRequest = result.level;
        inForce.level = *result.level;
        changedSinceSave = true;
    }
    if (result.changed) {
        apply(*result.changed, model.allValues());
        toSettings(model.allValues(), inForce);
    }
    if (result.rebound) {
        player.keyBindings = model.keys();
        inForce.keys = player.keyBindings;
    }
    changedSinceSave = changedSinceSave || result.changed || result.rebound;
    // The order matters: save comes first in the condition, so leaving a page writes the file even
    // when nothing changed. The changes above are already in inForce by then, and the note appears
    // only if the menu is still open.
    if (result.leftPage && save(userSettingsPath()) && changedSinceSave && model.isOpen()) {
        model.say("Settings saved.", MessageKind::note);
    }
    if (result.leftPage) changedSinceSave = false;
    if (result.pressed == MenuButton::restart) {
        if (gameRace != nullptr) newRun(*gameRace);
        // Closing yields a result of its own, and the nested call does its saving and lifts the
        // pause, hence the return straight after.
        act(model.toggle());
        return;
    }
    if (result.pressed == MenuButton::quit && gameScene != nullptr &&
        gameScene->window != nullptr) {
        // This only raises GLFW's close flag; the window stays until the code that checks the flag
        // acts on it.
        glfwSetWindowShouldClose(gameScene->window, GLFW_TRUE);
    }
    // Read from the model after everything above, so the pause matches the menu's final state
    // whatever the result held.
    if (gamePause != nullptr) gamePause->menuOpen = model.isOpen();
}

bool GameMenu::save(const std::string& userPath) {
    std::string error;
    if (saveSettings(userPath, inForce, shipped, error)) return true;
    model.say(error, MessageKind::warning);
    return false;
}

void GameMenu::apply(Setting setting, const MenuValues& values) {
    switch (setting) {
        case Setting::antialiasing:
        case Setting::renderScale:
        case Setting::dynamicResolution:
        case Setting::targetFps:
            applyResolution(values);
            break;
        case Setting::fullScreen:
        case Setting::vsync:
            applyWindow(setting, values);
            break;
        case Setting::brightness:
            if (gameScene != nullptr) applyBrightness(*gameScene, values);
            break;
        case Setting::masterVolume:
        case Setting::musicVolume:
        case Setting::effectsVolume:
        case Setting::mute:
            applySound(values);
            break;
        case Setting::sensitivity:
        case Setting::invertLook:
        case Setting::fieldOfView:
            if (gameScene != nullptr) applyLens(*gameScene, values);
            break;
        case Setting::ghost:
            gameState.showGhost = get(values, Setting::ghost) > 0.5;
            break;
    }
}

void GameMenu::draw(glm::ivec2 framebuffer) {
    if (!model.isOpen()) return;
    followOutsideChanges();
    const MenuLayout layout =
        menuLayout(model, textRenderer.characters, framebuffer.x, framebuffer.y);
    // The painter is empty until start-up has built it, and then nothing is drawn even if the menu
    // is open.
    if (painter) painter->draw(layout, model.selected(), framebuffer.x, framebuffer.y);
}
