// The frame sequence's helpers with the shipped programs on a real context: the per-frame
// uniforms each program receives, and the state the ambient pass sets.
#include "app/render/frame_passes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "physics/camera.h"
#include "physics/player.h"
#include "support/gl_context.h"

namespace {

glm::mat4 uniformMatrix(GLuint program, const char* name) {
    glm::mat4 m(0.0f);
    glGetUniformfv(program, glGetUniformLocation(program, name), &m[0][0]);
    return m;
}

class FramePrograms : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        textureShader = std::make_shared<Shader>("texture.vert", "texture.frag");
        ambientShader = std::make_shared<Shader>("ambient.vert", "ambient.frag");
    }
    void TearDown() override {
        textureShader.reset();
        ambientShader.reset();
    }
    test::GlContext gl;
};

// Catches: uniforms set on whichever program happens to be current, a stale light count when
// the list is empty.
TEST_F(FramePrograms, CameraAndAmbientUniforms) {
    PlayerCamera camera(0.1f, 100.0f, glm::vec3(1.0f, 2.0f, 3.0f), 1.0471976f, 1.5f, 0.0015f,
                        player.sounds());
    camera.yaw = 0.8f;
    camera.setPosition(1.0f, 2.0f, 3.0f);

    glUseProgram(0);
    setCameraUniforms(*textureShader, camera);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), textureShader->handle);
    EXPECT_EQ(uniformMatrix(textureShader->handle, "viewProjMatrix"), camera.getViewProjection());
    glm::vec3 eye(0.0f);
    glGetUniformfv(textureShader->handle,
                   glGetUniformLocation(textureShader->handle, "camera_world"), &eye.x);
    EXPECT_EQ(eye, glm::vec3(1.0f, 2.0f, 3.0f));

    PointLight glow;
    glow.position = {4.0f, 5.0f, 6.0f};
    glow.colour = {0.5f, 0.25f, 0.125f};
    glow.attenuation = glowLightAttenuation;
    const GLint count = glGetUniformLocation(ambientShader->handle, "point_lights_NR");
    GLuint lights = 0;
    setAmbientUniforms(ambientShader, camera, {glow, glow, glow});
    glGetUniformuiv(ambientShader->handle, count, &lights);
    EXPECT_EQ(lights, 3u);
    glm::vec3 position(0.0f);
    glGetUniformfv(ambientShader->handle,
                   glGetUniformLocation(ambientShader->handle, "pointLights[2].position"),
                   &position.x);
    EXPECT_EQ(position, glow.position);
    EXPECT_EQ(uniformMatrix(ambientShader->handle, "viewProjMatrix"), camera.getViewProjection());

    setAmbientUniforms(ambientShader, camera, {});
    glGetUniformuiv(ambientShader->handle, count, &lights);
    EXPECT_EQ(lights, 0u) << "no glow lights: a count of 0";
    EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
}

// Catches: an ambient pass that blends onto the cleared buffer, leaves depth writes off or
// draws into a buffer the light pass switched away from.
TEST_F(FramePrograms, TheAmbientPassSetsItsOwnState) {
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDrawBuffer(GL_NONE);
    const ModelList none;
    drawAmbientPass(none);

    GLint value = 0;
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_ONE);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ZERO);
    glGetIntegerv(GL_DRAW_BUFFER, &value);
    EXPECT_EQ(value, GL_BACK);
}

}  // namespace
