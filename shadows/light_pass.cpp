// Stencil shadow-volume light pass (depth-fail counting, "Carmack's reverse").
//
// Per light: with colour and depth writes off, the shadow volumes of every caster in range are
// rasterised with face culling off against the ambient pass's depth buffer. Where a volume face
// lies BEHIND the visible surface (depth test fails), a back face increments the stencil and a
// front face decrements it (wrapping), so a pixel ends non-zero exactly when its surface lies
// inside a volume. Counting only the faces behind the surface keeps the result right when the eye
// itself stands inside a volume; depth clamping keeps the volume parts at infinity from being
// clipped by the far plane. Then the lit meshes are drawn additively (ONE, ONE) with depth
// function LEQUAL and depth writes off, only where the stencil is 0.
#include "shadows/light_pass.h"

#include <GL/glew.h>

#include "lighting/frustum.h"
#include "lighting/point_light.h"
#include "shadows/shadow_programs.h"

std::int32_t drawnLights = 0;
std::int32_t culledLights = 0;
std::shared_ptr<ExtendedShader> shadowVolumeShader;

namespace {

// "lightPos" is looked up on the program handle itself: the program's cached setter only takes
// matrices. One query per drawn light.
void setLightPosition(const ExtendedShader& program, const glm::vec3& position) {
    const GLint location = glGetUniformLocation(program.handle, "lightPos");
    if (location != -1) {
        glUniform3fv(location, 1, &position.x);
    }
}

void setVolumeState() {
    glDisable(GL_BLEND);
    glDrawBuffer(GL_NONE);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_CLAMP);
    glDisable(GL_CULL_FACE);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOpSeparate(GL_BACK, GL_KEEP, GL_INCR_WRAP, GL_KEEP);
    glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_DECR_WRAP, GL_KEEP);
    glStencilMask(0xFFFFFFFF);
}

void setLightingState() {
    glEnable(GL_CULL_FACE);
    glDisable(GL_DEPTH_CLAMP);
    glEnable(GL_BLEND);
    glDrawBuffer(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void drawLitMeshes(Model& model, const PointLight& light) {
    for (const std::shared_ptr<Mesh>& mesh : model.meshes) {
        const BoundingBox box = mesh->getBoundingBox();
        if (frustum.isBoxVisible(box.min, box.max) && isInLightRange(*mesh, light)) {
            mesh->draw();
        }
    }
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace

void drawLightPass(std::vector<std::shared_ptr<Shader>> shaderList, std::vector<Model>& sceneList) {
    culledLights = 0;
    drawnLights = 0;

    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);

    const std::vector<PointLight> lights = lightSet.shadowLights;
    for (const PointLight& light : lights) {
        if (!frustum.isSphereVisible(light.position, light.radius)) {
            ++culledLights;
            continue;
        }
        setLightUniforms(light, shaderList);
        if (shadowVolumeShader) {
            shadowVolumeShader->use();
            setLightPosition(*shadowVolumeShader, light.position);
        }
        ++drawnLights;

        glClear(GL_STENCIL_BUFFER_BIT);
        setVolumeState();
        if (shadowVolumeShader) {
            for (Model& model : sceneList) {
                model.drawShadowVolumes(*shadowVolumeShader, light);
            }
        }

        setLightingState();
        for (Model& model : sceneList) {
            drawLitMeshes(model, light);
        }
    }

    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}
