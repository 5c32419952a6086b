#include "physics/player.h"

#include <GLFW/glfw3.h>

#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include "physics/player_sound.h"

Player player;

namespace {

const char* const landingSound = "assets/audio/Landing.wav";
const char* const jumpSound = "assets/audio/Jump.wav";
const char* const stepSound = "assets/audio/Step.wav";

constexpr float fullJumpPower = 4.25f;
constexpr float fullJumpForward = 2.6f;
constexpr float fallAcceleration = 10.0f;  // per second, before the move speed

}  // namespace

void toggleCamera() {
    if (player.camera == nullptr) return;
    const bool wasPlayerCamera = player.playerCameraActive;
    player.playerCameraActive = !wasPlayerCamera;
    std::unique_ptr<Camera> next;
    if (wasPlayerCamera) {
        next = std::make_unique<FreeRoamCamera>(*player.camera);
    } else {
        next = std::make_unique<PlayerCamera>(*player.camera);
    }
    player.camera = next.get();
    // Frees the replaced camera when an earlier toggle made it; the start-up camera is not ours.
    player.toggledCamera = std::move(next);
}

glm::vec3 PlayerCamera::computeMovement(const KeyState& keys, ControllerCollisionFlags flags,
                                        float deltaTime) {
    PlayerSoundOutput& sounds = playerSoundOutput();
    glm::vec3 v(0.0f);
    if (flags & ControllerCollisionFlag::eCOLLISION_DOWN) {
        verticalSpeed = -1.0f;
        if (inJump) {
            sounds.playOnce(landingSound);
            inJump = false;
            jumpPower = restingJumpPower;
            jumpForward = restingJumpForward;
        }
        if (!chargingJump) {
            float x = 0.0f;
            float z = 0.0f;
            const int walkKeys[] = {GLFW_KEY_W, GLFW_KEY_A, GLFW_KEY_S, GLFW_KEY_D};
            if (keys.isKeyDown(GLFW_KEY_W)) z = -1.0f;
            if (keys.isKeyDown(GLFW_KEY_A)) x = -1.0f;
            if (keys.isKeyDown(GLFW_KEY_S)) z += 1.0f;
            if (keys.isKeyDown(GLFW_KEY_D)) x += 1.0f;
            for (int key : walkKeys) {
                if (keys.isKeyDown(key) && !sounds.isCurrentlyPlaying(stepSound)) {
                    sounds.playOnce(stepSound);
                }
            }
            if (keys.isKeyDown(GLFW_KEY_LEFT_SHIFT)) {
                x *= 2.0f;
                z *= 2.0f;
            }
            if (keys.isKeyDown(GLFW_KEY_LEFT_CONTROL)) {
                x *= 0.2f;
                z *= 0.2f;
            }
            // Turned by the yaw only, so W walks along the horizontal view whatever the pitch.
            v = glm::vec3(glm::transpose(yawView) * glm::vec4(x, 0.0f, z, 1.0f));
        }
        bool launch = false;
        if (keys.isKeyDown(GLFW_KEY_SPACE)) {
            if (jumpPower < fullJumpPower) jumpPower += fullJumpPower * deltaTime;
            if (jumpForward < fullJumpForward) jumpForward += fullJumpForward * deltaTime;
            chargingJump = true;
            launch = jumpPower >= fullJumpPower;
        } else {
            launch = chargingJump;
        }
        if (launch) {
            inJump = true;
            chargingJump = false;
            jumpBasis = glm::transpose(yawView);
            sounds.playOnce(jumpSound);
            flags = 0;
        }
    } else {
        verticalSpeed -= fallAcceleration * deltaTime;
    }
    if (inJump) {
        // Upwards by the charge plus forwards along the view of the launch moment.
        v = glm::vec3(jumpBasis * glm::vec4(0.0f, jumpPower, -jumpForward, 1.0f));
        if (flags & ControllerCollisionFlag::eCOLLISION_UP) {
            jumpPower = 0.0f;
            verticalSpeed = 0.0f;
            jumpForward *= 0.75f;
        }
    }
    return {v.x * deltaTime, (verticalSpeed + v.y) * deltaTime, v.z * deltaTime};
}
