/*
 * Turns the light sources of an imported scene into the shared `lightSet` and hands point lights
 * to shader programs as uniforms. Loading imports the scene, sends each directional or point
 * source to its own helper, and releases the scene once the values are copied. Loading only
 * appends, so a second load adds to what the set already holds. The uniform setters work on the
 * lights passed to them and do not touch the set.
 */
#include "lighting/point_light.h"

#include <assimp/cimport.h>
#include <assimp/light.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <glm/geometric.hpp>

#include "framework/scene_import.h"

LightSet lightSet;

namespace {

glm::vec3 toVec3(const aiVector3D& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 toVec3(const aiColor3D& c) {
    return {c.r, c.g, c.b};
}

// Keeps the hue and drops the brightness: a diffuse colour of (300, 400, 0) becomes (3, 4, 0), of
// length 5, and is stored as (0.6, 0.8, 0).
void addDirectionalLight(const aiLight& source) {
    DirectionalLight light;
    light.direction = toVec3(source.mDirection);
    const glm::vec3 colour = toVec3(source.mColorDiffuse) / 100.0f;
    // A black light has no direction in colour space; it stays black rather than NaN.
    light.colour = glm::length(colour) > 0.0f ? glm::normalize(colour) : colour;
    lightSet.directionalLights.push_back(light);
}

void addPointLight(const aiScene& scene, const aiLight& source) {
    // An assimp light is tied by name to the node that places it, so a light without such a node
    // has no position to take.
    const aiNode* node = scene.mRootNode->FindNode(source.mName);
    if (node == nullptr) return;

    const std::string nodeName(node->mName.C_Str());
    const bool glow = nodeName.find("glow") != std::string::npos;

    PointLight light;
    light.enabled = true;
    // Only the node's own transformation: lights are authored directly under the root.
    light.position = toVec3(node->mTransformation * source.mPosition);
    light.colour = toVec3(source.mColorDiffuse) / 30.0f;
    light.radius = lightRadius;
    if (glow) {
        light.castsShadow = false;
        light.attenuation = glowLightAttenuation;
        lightSet.glowLights.push_back(light);
    } else {
        light.castsShadow = true;
        light.attenuation = shadowLightAttenuation;
        lightSet.shadowLights.push_back(light);
    }
}

}  // namespace

void loadLights(const std::string& path) {
    loadLightsBelow("assets/", path);
}

void loadLightsBelow(const std::string& scenesRoot, const std::string& path) {
    const aiScene* scene =
        importSceneBelow(scenesRoot, path, aiProcessPreset_TargetRealtime_MaxQuality);
    if (scene == nullptr) return;
    for (unsigned int i = 0; i < scene->mNumLights; ++i) {
        const aiLight& source = *scene->mLights[i];
        if (source.mType == aiLightSource_DIRECTIONAL) {
            addDirectionalLight(source);
        } else if (source.mType == aiLightSource_POINT) {
            addPointLight(*scene, source);
        }
    }
    // The lists hold plain values by now, so nothing in `lightSet` points into the released scene.
    aiReleaseImport(scene);
}

void setLightUniforms(PointLight light, const std::vector<std::shared_ptr<Shader>>& programs) {
    for (const std::shared_ptr<Shader>& program : programs) {
        program->use();
        // Added before the upload and carried to the next pass, so even the first program is
        // tinted and the order of the list matters. The third program gets 0.6 more green and 0.9
        // more blue.
        light.colour += glm::vec3(0.0f, 0.2f, 0.3f);
        program->setUniform("pointLight.position", light.position);
        program->setUniform("pointLight.color", light.colour);
        program->setUniform("pointLight.attenuation", light.attenuation);
    }
}

void setLightArrayUniforms(const std::vector<PointLight>& lights,
                           const std::shared_ptr<Shader>& program) {
    program->use();
    for (unsigned int i = 0; i < lights.size(); ++i) {
        program->setUniform("pointLights", i, "position", lights[i].position);
        program->setUniform("pointLights", i, "color", lights[i].colour);
        program->setUniform("pointLights", i, "attenuation", lights[i].attenuation);
    }
    // Elements left from a longer earlier list stay in the program, so this count marks how many
    // are current. An empty list sets only the count, to 0.
    program->setUniform("point_lights_NR", static_cast<unsigned int>(lights.size()));
}
