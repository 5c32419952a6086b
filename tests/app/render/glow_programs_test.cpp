// The ambient program's variants per glow count draw what the shipped program draws: a floor lit
// by a row of coloured glows, drawn on a real context with the shipped program (its loop over
// point_lights_NR) and with the variant for that many glows, read back and compared within the
// tolerance of the frame's other picture tests. Each glow lights its own patch of the floor, so a
// variant built for one glow too few or too many moves a patch by far more than that.
#include "app/render/glow_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "app/render/frame_passes.h"
#include "lighting/point_light.h"
#include "physics/camera.h"
#include "physics/player.h"
#include "support/gl_context.h"
#include "support/pictures.h"

namespace {

constexpr int viewSize = 96;

// The glows of a count: one above each cell of a row along x, each a different colour.
std::vector<PointLight> glowRow(std::size_t count) {
    std::vector<PointLight> glows;
    for (std::size_t i = 0; i < count; ++i) {
        const float f = float(i);
        PointLight glow;
        glow.position = {-9.0f + 18.0f * (f + 0.5f) / float(std::max<std::size_t>(count, 1)), 1.5f,
                         f * 0.1f};
        glow.colour = {0.4f + 0.6f * float(i % 3 == 0), 0.3f + 0.5f * float(i % 3 == 1),
                       0.2f + 0.6f * float(i % 3 == 2)};
        glow.attenuation = glowLightAttenuation;
        glows.push_back(glow);
    }
    return glows;
}

using test::compare;
using test::Comparison;

class GlowVariants : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        general = std::make_shared<Shader>("ambient.vert", "ambient.frag");
        // A floor 20 x 20 at y = 0, seen from above: position, normal, texture coordinate.
        const float floor[] = {-10, 0, -10, 0, 1, 0, 0, 0, 10,  0, -10, 0, 1, 0, 1, 0,
                               10,  0, 10,  0, 1, 0, 1, 1, -10, 0, -10, 0, 1, 0, 0, 0,
                               10,  0, 10,  0, 1, 0, 1, 1, -10, 0, 10,  0, 1, 0, 0, 1};
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(floor), floor, GL_STATIC_DRAW);
        for (GLuint attribute = 0; attribute < 3; ++attribute) {
            glEnableVertexAttribArray(attribute);
            const GLint size = attribute == 2 ? 2 : 3;
            glVertexAttribPointer(attribute, size, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                                  reinterpret_cast<void*>(attribute * 3 * sizeof(float)));
        }
        // A black diffuse texture: the floor's colour is its base colour alone.
        glGenTextures(1, &black);
        glBindTexture(GL_TEXTURE_2D, black);
        const unsigned char texel[4] = {0, 0, 0, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
    void TearDown() override {
        glDeleteTextures(1, &black);
        glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &vertexArray);
    }

    std::vector<test::Rgba> draw(const std::shared_ptr<Shader>& program,
                                 const std::vector<PointLight>& glows) {
        setLightArrayUniforms(glows, program);
        program->setUniform("viewProjMatrix",
                            glm::perspective(1.2f, 1.0f, 0.1f, 50.0f) *
                                glm::lookAt(glm::vec3(0, 9, 0.01f), glm::vec3(0), {0, 1, 0}));
        program->setUniform("modelMatrix", glm::mat4(1.0f));
        program->setUniform("diffuseTexture", 0);
        program->setUniform("baseColorDiffuse", glm::vec3(0.6f));
        program->setUniform("materialCoefficients", glm::vec3(0.2f, 1.0f, 0.0f));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, black);
        glBindVertexArray(vertexArray);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        return gl.readPixels();
    }

    test::GlContext gl{viewSize, viewSize};
    std::shared_ptr<Shader> general;
    GLuint vertexArray = 0, buffer = 0, black = 0;
};

// Catches: a variant whose loop runs one glow short or long, or that still reads the uploaded
// count (the define not reaching the source), a variant handed out above the cap, a count that
// gets another count's cached program.
TEST_F(GlowVariants, EachCountDrawsTheShippedProgramsPicture) {
    GlowPrograms variants;
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(3),
                                    std::size_t(5), GlowPrograms::cap, GlowPrograms::cap + 1}) {
        SCOPED_TRACE("glows " + std::to_string(count));
        const std::vector<PointLight> glows = glowRow(count);
        const std::vector<test::Rgba> reference = draw(general, glows);
        const std::shared_ptr<Shader> variant = variants.forCount(count);
        if (count > GlowPrograms::cap) {
            EXPECT_EQ(variant, nullptr) << "above the cap: the shipped program";
            continue;
        }
        ASSERT_NE(variant, nullptr);
        EXPECT_EQ(variant, variants.forCount(count)) << "built once, then kept";
        EXPECT_EQ(glGetUniformLocation(variant->handle, "point_lights_NR"), -1)
            << "the count is the program's own constant";
        const Comparison c = compare(reference, draw(variant, glows));
        EXPECT_GE(c.within2, 0.999) << "largest difference " << c.largest;
        EXPECT_EQ(c.over16, 0) << "largest difference " << c.largest;
        if (count > 0) {
            // The picture shows every glow: the one fewer's picture is far from it.
            const Comparison fewer = compare(reference, draw(general, glowRow(count - 1)));
            EXPECT_GT(fewer.over16, viewSize * viewSize / 100);
        }
    }
    EXPECT_EQ(variants.built(), 6u);
    EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
}

// The frame passes hand the glows they upload to the variant for that count, and the ambient
// passes draw with it; with the switch off, or above the cap, the shipped program. Catches: the
// switch not reaching the pass, the uniforms set on one program and another drawn with.
TEST_F(GlowVariants, TheFramePassesChooseTheVariantOfTheGlowsInView) {
    textureShader = std::make_shared<Shader>("texture.vert", "texture.frag");
    celShader = std::make_shared<Shader>("cel.vert", "cel.frag");
    ambientShader = general;
    const LightSet saved = lightSet;
    PlayerCamera camera(0.1f, 100.0f, glm::vec3(0.0f, 2.0f, 0.0f), 1.0471976f, 1.5f, 0.0015f,
                        player.sounds());
    {
        FramePasses passes;
        passes.switches = RenderSwitches::allOn();
        passes.switches.glowCulling = false;  // every glow of the set, whatever the frustum
        for (const std::size_t count : {std::size_t(2), GlowPrograms::cap + 1}) {
            for (const bool perCount : {true, false}) {
                SCOPED_TRACE("glows " + std::to_string(count) + (perCount ? ", on" : ", off"));
                lightSet.glowLights = glowRow(count);
                passes.switches.glowLoopPerCount = perCount;
                passes.setUniforms(camera);
                const std::shared_ptr<Shader>& chosen = passes.ambientProgram();
                const bool variant = perCount && count <= GlowPrograms::cap;
                EXPECT_EQ(chosen != ambientShader, variant);
                glm::vec3 position(0.0f);
                const std::string last = "pointLights[" + std::to_string(count - 1) + "].position";
                glGetUniformfv(chosen->handle, glGetUniformLocation(chosen->handle, last.c_str()),
                               &position.x);
                EXPECT_EQ(position, lightSet.glowLights.back().position);

                passes.drawAmbient({}, camera.getPosition());
                GLint current = 0;
                glGetIntegerv(GL_CURRENT_PROGRAM, &current);
                EXPECT_EQ(GLuint(current), chosen->handle);
            }
        }
    }
    lightSet = saved;
    textureShader.reset();
    celShader.reset();
    ambientShader.reset();
    EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
}

}  // namespace
