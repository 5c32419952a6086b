// The torches: every point light of the level (shadow lights, then glow lights) gets a flame of
// particles and a looping positional crackle on the torch sound engine. Each frame the emitters
// are tested once against the process-wide view frustum; only the visible ones are simulated (in
// the frame's fixed steps) and drawn, so a torch out of view freezes and carries on where it
// stopped when it comes back.
#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "framework/shader.h"
#include "lighting/frustum.h"
#include "lighting/point_light.h"
#include "overlay/particle_emitter.h"
#include "physics/camera_view.h"
#include "sound/sound_engine.h"

struct EmitterEntry {
    glm::vec3 centre{0.0f};  // the emitter's position
    float radius = 3.0f;     // of the sphere tested against the frustum
    std::unique_ptr<ParticleEmitter> emitter;
    bool visible = false;  // passed this frame's frustum test
};

class TorchParticles {
public:
    // No torches, for the process-wide instance before start-up and after shut-down.
    TorchParticles() = default;
    // Places the torch engine's listener at the origin looking along +z, then for each shadow
    // light and then each glow light starts "assets/audio/Torch.wav" looped at the light's
    // position and builds its emitter; finally every torch sound that started gets a minimum
    // distance of 2. A sound that cannot start leaves its torch silent. The directional lights and
    // the frustum are accepted and not used: culling uses the process-wide frustum at draw time.
    // Needs a current context.
    TorchParticles(std::shared_ptr<Shader> shader,
                   const std::vector<DirectionalLight>& directionalLights,
                   const std::vector<PointLight>& shadowLights,
                   const std::vector<PointLight>& glowLights, const Frustum& frustum);

    // Once a frame, after the frustum update: tests each emitter's sphere against the
    // process-wide frustum (every test counted there).
    void cull();
    // One simulation step of the emitters that passed this frame's test, for a camera at
    // `cameraPosition`.
    void update(float dt, const glm::vec3& cameraPosition);
    // Draws the emitters that passed this frame's test for the camera, their particles `alpha` of
    // the way from before the latest step to after it. State left as ParticleEmitter's draw
    // leaves it, or untouched when nothing was visible.
    void drawParticles(const CameraView& camera, float alpha = 1.0f);

    std::shared_ptr<Shader> shader;              // the particle program
    std::vector<EmitterEntry> emitters;          // in creation order
    std::vector<std::shared_ptr<Sound>> sounds;  // one per torch, null where it did not start
};

// The process-wide torch particles; the game start-up assigns the built ones, and shut-down
// assigns an empty object while the context is still current.
extern TorchParticles torchParticles;
