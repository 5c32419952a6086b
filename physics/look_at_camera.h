// A camera placed and aimed directly, with the game's lens (60° vertical, square, near 0.1,
// far 100), for the frame harness and tests that look at a scene from chosen places. It ignores
// keys and the mouse. Header only.
#pragma once

#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>

#include "physics/camera.h"

class LookAtCamera : public Camera {
public:
    LookAtCamera() {
        fov = 1.0471976f;
        aspect = 1.0f;
        nearPlane = 0.1f;
        farPlane = 100.0f;
        projection = cameraProjection(fov, aspect, nearPlane, farPlane);
    }
    LookAtCamera(glm::vec3 eye, glm::vec3 target, glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f))
        : LookAtCamera() {
        aim(eye, target, up);
    }

    void aim(glm::vec3 eye, glm::vec3 target, glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f)) {
        position = eye;
        view = glm::lookAt(eye, target, up);
    }

    glm::vec3 getPosition() const override { return position; }
    glm::mat4 getViewProjection() const override { return projection * view; }
    glm::mat4 getView() const override { return view; }
    float getJumpPower() const override { return 0.0f; }
    glm::vec3 computeMovement(const KeyState&, const KeyBindings&, PlayerSoundOutput&,
                              ControllerCollisionFlags, float) override {
        return glm::vec3(0.0f);
    }
    void processMouse(std::int32_t, std::int32_t, float) override {}
    glm::vec3 toWorldDirection(float x, float y, float z) const override { return {x, y, z}; }
    void setPosition(float x, float y, float z) override { position = {x, y, z}; }
};
