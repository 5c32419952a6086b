// The keyboard commands, acting when their key is released.
#include "app/key_commands.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <iostream>

#include "app/game.h"
#include "app/input/gamepad.h"
#include "app/input/window_mode.h"
#include "app/input/window_pause.h"
#include "app/menu/game_menu.h"
#include "app/play/game_flow.h"
#include "app/play/game_state.h"
#include "lighting/frustum.h"
#include "overlay/text_renderer.h"
#include "physics/player.h"
#include "sound/sound_volumes.h"

// Turns key events into commands: the callback tells the pause about an event, offers it to the
// menu, and on a release runs interact or one of the fixed commands. Pad input is sent through the
// same callback as key events, so both devices follow the same rules. Many commands only flip a
// flag in shared state; steps that need the game are skipped when the window has none.
std::string positionLine(const glm::vec3& position) {
    // The longest float takes 47 characters with its sign, so three of them and the text around
    // them need 151 and fit.
    char line[160];
    std::snprintf(line, sizeof line, "vec3(%f, %f, %f)", static_cast<double>(position.x),
                  static_cast<double>(position.y), static_cast<double>(position.z));
    return line;
}

void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods) {
    // The commands alone, without a window or a game (tests of the commands), have no pause.
    Game* game = gameIn(window);
    // This comes before the focus test, so a press that brings the focus back is not itself turned
    // away.
    if (game != nullptr) game->pause.inputReached(action);
    // The menu is offered presses and repeats too, so it has to be asked before anything but a
    // release is dropped. While unfocused it is not asked at all.
    if ((game != nullptr && (!game->pause.focused || game->menu.takesKey(key, action))) ||
        action != GLFW_RELEASE)
        return;
    if (key == player.keyBindings.key(Action::interact)) {
        // Without a game there is no race, and before start-up has made the player there is no
        // camera to place the zones.
        if (game != nullptr && player.camera) {
            interact(player.camera->getPosition(), game->zones, game->race, game->files);
        }
        return;
    }
    switch (key) {
        case GLFW_KEY_F:
            if (gameState.faceCulling) {
                // The flag decides which way the next release switches, so it must change together
                // with the GL state; wireframe works alike.
                glDisable(GL_CULL_FACE);
                gameState.faceCulling = false;
            } else {
                glEnable(GL_CULL_FACE);
                gameState.faceCulling = true;
            }
            break;
        case GLFW_KEY_G:
            gameState.showGhost = !gameState.showGhost;
            break;
        case GLFW_KEY_H:
            textRenderer.showHelp = !textRenderer.showHelp;
            break;
        case GLFW_KEY_P:
            gameState.showJumpPower = !gameState.showJumpPower;
            break;
        case GLFW_KEY_Q:
            if (gameState.wireframe) {
                glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
                gameState.wireframe = false;
            } else {
                glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
                gameState.wireframe = true;
            }
            break;
        case GLFW_KEY_T:
            gameState.showTimer = !gameState.showTimer;
            if (player.camera) std::cout << positionLine(player.camera->getPosition()) << std::endl;
            break;
        case GLFW_KEY_ESCAPE:
            glfwSetWindowShouldClose(window, GLFW_TRUE);
            break;
        case GLFW_KEY_F1:
            toggleCamera();
            cameraSwitched();
            break;
        case GLFW_KEY_F2:
            if (game != nullptr) restart(game->race);
            break;
        case GLFW_KEY_F7:
            gameState.showCullingInfo = !gameState.showCullingInfo;
            break;
        case GLFW_KEY_F8:
            frustum.enabled = !frustum.enabled;
            break;
        case GLFW_KEY_F11:
            if (game != nullptr) game->windowMode.toggleFullScreen(window);
            break;
        case GLFW_KEY_F12:
            gameState.screenshotRequested = true;
            break;
        case GLFW_KEY_M:
            gameState.soundVolumes.muted = !gameState.soundVolumes.muted;
            // Flipping the flag is followed by applying the volumes even without a game; only the
            // notice needs one.
            applySoundVolumes(gameState.soundVolumes);
            if (game != nullptr) {
                game->commandNotices.show(gameState.soundVolumes.muted ? "Sound off" : "Sound on",
                                          false, gameState.frameTime);
            }
            break;
        default:
            break;
    }
}

void padKeysToCallback(GLFWwindow* window, const PadFrame& pad) {
    // The releases go first, so if one opens or closes the menu, the test below sees the new state
    // for this frame's menu keys.
    for (int key : pad.releasedKeys) keyCallback(window, key, 0, GLFW_RELEASE, 0);
    const Game* game = gameIn(window);
    if (game == nullptr || !game->menu.isOpen()) return;
    for (int key : pad.menuKeys) {
        // A key row waits for a keyboard key: of the pad, only B (cancel) reaches it.
        if (game->menu.model.waitingForKey() && key != GLFW_KEY_BACKSPACE) continue;
        keyCallback(window, key, 0, GLFW_PRESS, 0);
    }
}
