/*
 * Uploads the camera and glow lights to the shared scene programs, then draws the level and the
 * key over it. setFrameUniforms dereferences the texture, cel and ambient programs, so they must
 * be built first. drawScenePasses takes no camera, so the frame's uniforms have to be set before
 * it.
 */
#include "app/frame.h"

#include <GL/glew.h>

#include "shadows/light_pass.h"
#include "shadows/shadow_programs.h"

std::shared_ptr<Shader> textureShader;
std::shared_ptr<Shader> celShader;
std::shared_ptr<Shader> ambientShader;
std::shared_ptr<Shader> particleShader;

void setCameraUniforms(Shader& program, const Camera& camera) {
    program.use();
    program.setUniform("viewProjMatrix", camera.getViewProjection());
    program.setUniform("camera_world", camera.getPosition());
}

void setAmbientUniforms(const std::shared_ptr<Shader>& program, const Camera& camera,
                        std::vector<PointLight> lights) {
    setCameraUniforms(*program, camera);
    setLightArrayUniforms(lights, program);
}

void setShadowVolumeUniforms(ExtendedShader& program, const Camera& camera) {
    program.use();
    program.setUniform("viewProjMatrix", camera.getViewProjection());
}

// glm indexes the column first, so the three [i][2] entries form a row; an identity view gives (0,
// 0, -1).
glm::vec3 listenerDirection(const glm::mat4& view) {
    return -glm::vec3(view[0][2], view[1][2], view[2][2]);
}

void setFrameUniforms(const Camera& camera) {
    setCameraUniforms(*textureShader, camera);
    setCameraUniforms(*celShader, camera);
    setAmbientUniforms(ambientShader, camera, lightSet.glowLights);
    // Without a shadow-volume program the light pass draws no volumes, so nothing needs it.
    if (shadowVolumeShader) setShadowVolumeUniforms(*shadowVolumeShader, camera);
}

void drawAmbientPass(std::vector<Model>& models) {
    glDepthMask(GL_TRUE);
    // A fragment at exactly the stored depth passes too, so of coinciding surfaces the later drawn
    // shows.
    glDepthFunc(GL_LEQUAL);
    // (ONE, ZERO) replaces whatever the colour buffer held: the ambient pass is the base colour.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDrawBuffer(GL_BACK);
    for (Model& model : models) model.drawWithShader(*ambientShader);
}

void drawScenePasses(const std::vector<std::shared_ptr<Shader>>& shaderList,
                     std::vector<Model>& sceneList, std::vector<Model>& keyList, bool keyTaken) {
    drawAmbientPass(sceneList);
    drawLightPass(shaderList, sceneList);
    // The ambient state is set afresh here, so the key's colour replaces the lit one instead of
    // adding to it.
    if (!keyTaken) drawAmbientPass(keyList);
}
