// The assembled game in this process: the real start-up over the shipped assets on a real window
// and context (Mesa under Xvfb), then real frames read back from the framebuffer.
#include <GL/glew.h>  // before GLFW
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/key_commands.h"
#include "app/play/game_flow.h"
#include "app/play/game_state.h"
#include "app/render/frame_passes.h"
#include "app/render/game_scene.h"
#include "lighting/frustum.h"
#include "lighting/point_light.h"
#include "overlay/text_renderer.h"
#include "physics/player.h"
#include "shadows/light_pass.h"
#include "support/game_runner.h"
#include "support/gl_context.h"
#include "support/vault_zones.h"

namespace {

class GameFrames : public test::InProcessGameSuite {
protected:
    // One frame as the window's loop runs it, without the buffer swap.
    static void frame(float deltaTime) { test::InProcessGame::frame(deltaTime); }
};

int brightness(const test::Rgba& p) {
    return std::max({p.r, p.g, p.b});
}

// Catches: a pass left out or in the wrong order (a black or unlit level), GL errors from the
// assembled frame, assets failing to load.
TEST_F(GameFrames, TheSpawnHallIsLitWithoutGlErrors) {
    std::istringstream lines(game->startupOutput);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
        EXPECT_EQ(line.find("Failed"), std::string::npos) << line;
    }
    frame(0.0f);
    for (int i = 0; i < 3; ++i) frame(1.0f / 60.0f);
    EXPECT_GT(drawnLights, 0) << "no shadow light in view of the spawn";

    const auto pixels = gl->readPixels();
    int lit = 0;
    long sum = 0;
    for (const test::Rgba& p : pixels) {
        if (brightness(p) > 24) ++lit;
        sum += brightness(p);
    }
    EXPECT_GT(lit, int(pixels.size()) * 6 / 10) << "mostly dark";
    EXPECT_GT(sum / long(pixels.size()), 40) << "mean brightness";
    EXPECT_TRUE(gl->debugMessages.empty()) << gl->debugMessages.front();
}

// Catches: the key drawn after it was taken, or drawn in a way that changes the rest of the
// picture (it must be a late ambient-only pass: no light, no shadow, no change elsewhere).
TEST_F(GameFrames, TheKeyIsDrawnOnlyUntilTaken) {
    BoundingBox box{glm::vec3(1e9f), glm::vec3(-1e9f)};
    ASSERT_EQ(test::runningGame().scene->level->keyList.size(), 1u);
    ASSERT_EQ(test::runningGame().scene->level->keyList[0],
              test::runningGame().scene->level->key.get())
        << "the key list holds a copy";
    for (const auto& mesh : test::runningGame().scene->level->keyList[0]->meshes) {
        const BoundingBox b = mesh->getBoundingBox();
        box.min = glm::min(box.min, b.min);
        box.max = glm::max(box.max, b.max);
    }
    ASSERT_LT(box.min.x, box.max.x) << "the key has no meshes";
    const glm::vec3 centre = (box.min + box.max) * 0.5f;
    ASSERT_TRUE(keyZone.contains(centre + glm::vec3(0.0f, 4.0f, 0.0f)))
        << "key not in its zone: " << centre.x << ", " << centre.y << ", " << centre.z;

    // The free-roam camera hovers 3 units in front of the key (towards +z), a little above,
    // looking slightly down at it; nothing moves while the time step is 0.
    frame(0.0f);  // the player camera takes its first cursor sample: the mouse turns nothing
    if (player.playerCameraActive) toggleCamera();
    player.camera->pitch = 0.3f;
    player.camera->yaw = 0.0f;
    const glm::vec3 eye = centre + glm::vec3(0.0f, 1.0f, 3.0f);
    player.controller->setPosition(glm::dvec3(eye) - player.eyeOffset);
    textRenderer.showHelp = false;
    gameState.showTimer = false;
    gameState.showJumpPower = false;
    frame(0.0f);
    ASSERT_LT(glm::length(player.camera->getPosition() - eye), 0.05f);

    // The key's box on screen, in pixels.
    int x0 = size, y0 = size, x1 = 0, y1 = 0;
    const glm::mat4 viewProjection = player.camera->getViewProjection();
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 p(corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                          corner & 4 ? box.max.z : box.min.z);
        const glm::vec4 clip = viewProjection * glm::vec4(p, 1.0f);
        ASSERT_GT(clip.w, 0.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        x0 = std::min(x0, int((ndc.x * 0.5f + 0.5f) * size) - 2);
        y0 = std::min(y0, int((ndc.y * 0.5f + 0.5f) * size) - 2);
        x1 = std::max(x1, int((ndc.x * 0.5f + 0.5f) * size) + 2);
        y1 = std::max(y1, int((ndc.y * 0.5f + 0.5f) * size) + 2);
    }
    ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= size && y1 <= size)
        << "key not wholly in view: " << x0 << "," << y0 << " - " << x1 << "," << y1;

    auto render = [&](bool keyTaken) {
        gameState.keyTaken = keyTaken;
        frame(0.0f);
        return gl->readPixels();
    };
    const auto withKey = render(false);
    const auto taken = render(true);
    const auto again = render(false);

    int inside = 0, outside = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const test::Rgba& a = withKey[size_t(y) * size + size_t(x)];
            const test::Rgba& b = taken[size_t(y) * size + size_t(x)];
            const bool differs = a.r != b.r || a.g != b.g || a.b != b.b;
            if (!differs) continue;
            const bool inBox = x >= x0 && x < x1 && y >= y0 && y < y1;
            (inBox ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, (x1 - x0) * (y1 - y0) / 10) << "the key is not drawn, or drawn when taken";
    EXPECT_EQ(outside, 0) << "taking the key changed the picture away from the key";
    int changedBack = 0;
    for (size_t i = 0; i < withKey.size(); ++i) {
        changedBack +=
            withKey[i].r != again[i].r || withKey[i].g != again[i].g || withKey[i].b != again[i].b;
    }
    EXPECT_EQ(changedBack, 0) << "a restart puts the key back exactly";
    EXPECT_TRUE(gl->debugMessages.empty()) << gl->debugMessages.front();
}

// Catches: a pass leaving state the next one does not expect (stencil still testing for the
// key or the overlay, depth writes off for the next clear, blending left on after the light
// pass when the key is not drawn), the glow lights not reaching the ambient program.
TEST_F(GameFrames, ThePassesLeaveTheStateTheFrameRelies) {
    frame(0.0f);
    setFrameUniforms(*player.camera);
    GLuint glowCount = 0;
    glGetUniformuiv(ambientShader->handle,
                    glGetUniformLocation(ambientShader->handle, "point_lights_NR"), &glowCount);
    EXPECT_EQ(glowCount, lightSet.glowLights.size());

    for (bool keyTaken : {false, true}) {
        SCOPED_TRACE(keyTaken ? "key taken" : "key drawn");
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        (*test::runningGame().scene->passes)
            .drawScene(*player.camera, test::runningGame().scene->shaderList,
                       test::runningGame().scene->level->sceneList,
                       test::runningGame().scene->level->keyList, keyTaken);
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_EQ(depthWrites, GL_TRUE);
        EXPECT_EQ(glIsEnabled(GL_STENCIL_TEST), GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_BLEND), keyTaken ? GL_FALSE : GL_TRUE);
        GLint value = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &value);
        EXPECT_EQ(value, GL_LEQUAL);
        glGetIntegerv(GL_DRAW_BUFFER, &value);
        EXPECT_EQ(value, GL_BACK);
        if (!keyTaken) {
            glGetIntegerv(GL_BLEND_SRC_RGB, &value);
            EXPECT_EQ(value, GL_ONE);
            glGetIntegerv(GL_BLEND_DST_RGB, &value);
            EXPECT_EQ(value, GL_ZERO);
        }
    }
    EXPECT_TRUE(gl->debugMessages.empty()) << gl->debugMessages.front();
}

// Catches a pass of the frame (the light pass, the ghost, the present) turning face culling back
// on while F has it off: the switch would say one thing and the picture show another.
TEST_F(GameFrames, FaceCullingStaysAsFLeftItThroughTheWholeFrame) {
    frame(0.0f);
    ASSERT_TRUE(gameState.faceCulling);
    for (const bool faceCulling : {false, true}) {
        SCOPED_TRACE(faceCulling ? "culling on" : "culling off");
        keyCallback(test::runningGame().scene->window, GLFW_KEY_F, 0, GLFW_RELEASE, 0);
        ASSERT_EQ(gameState.faceCulling, faceCulling);
        frame(1.0f / 60.0f);
        EXPECT_GT(drawnLights, 0) << "no shadow light drawn: the light pass went untested";
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, faceCulling);
    }
    EXPECT_TRUE(gl->debugMessages.empty()) << gl->debugMessages.front();
}

}  // namespace
