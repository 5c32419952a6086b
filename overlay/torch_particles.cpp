/*
 * Gives each shadow light and glow light a flame emitter and a torch sound at its position.
 * Culling marks which emitters the frustum sees, and updating and drawing both skip the rest, so
 * each frame should cull first.
 */
#include "overlay/torch_particles.h"

TorchParticles torchParticles;

namespace {

constexpr const char* torchSoundPath = "assets/audio/Torch.wav";
constexpr float emitterRadius = 3.0f;
constexpr float torchMinDistance = 2.0f;

}  // namespace

TorchParticles::TorchParticles(std::shared_ptr<Shader> shader,
                               const std::vector<DirectionalLight>& /*directionalLights*/,
                               const std::vector<PointLight>& shadowLights,
                               const std::vector<PointLight>& glowLights,
                               const Frustum& /*frustum*/)
    : shader(std::move(shader)) {
    // The frame loop moves the listener to the camera from the first frame on.
    torchSoundEngine.setListenerPosition(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f),
                                         glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    for (const auto* lights : {&shadowLights, &glowLights}) {
        for (const PointLight& light : *lights) {
            sounds.push_back(
                torchSoundEngine.play3D(torchSoundPath, light.position, true, false, true));
            // `this->shader` is needed: the parameter of the same name was already moved from. All
            // emitters share that one program.
            emitters.push_back({light.position, emitterRadius,
                                std::make_unique<ParticleEmitter>(this->shader, light.position)});
        }
    }
    for (const auto& sound : sounds) {
        // A sound may be null, so each is tested before use.
        if (sound) sound->setMinDistance(torchMinDistance);
    }
}

void TorchParticles::cull() {
    for (EmitterEntry& entry : emitters) {
        entry.visible = frustum.isSphereVisible(entry.centre, entry.radius);
    }
}

// A hidden emitter is not aged; its flame stands still and resumes from the same state once
// visible.
void TorchParticles::update(float dt, const glm::vec3& cameraPosition) {
    for (EmitterEntry& entry : emitters) {
        if (entry.visible) entry.emitter->update(dt, cameraPosition);
    }
}

void TorchParticles::drawParticles(const CameraView& camera, float alpha) {
    // Computed once, as every emitter uses the same camera.
    const glm::mat4 viewProjection = camera.viewProjection();
    for (EmitterEntry& entry : emitters) {
        if (entry.visible) entry.emitter->draw(camera.view, viewProjection, alpha);
    }
}
