// The level is closed all round wherever the player can stand: drawn in one flat colour, every
// view from the standing places of the route (turning full circle, looking level, up and down)
// is covered by level geometry within the camera's far plane. A gap in a wall, a missing
// ceiling, a wall facing the wrong way (culled) or a room reaching past the far plane shows the
// black clear colour.
#include <GL/glew.h>

#include <cmath>
#include <sstream>

#include "shipped_level.h"

namespace {

const char* flatVertex = R"(#version 430 core
layout(location = 0) in vec3 position;
uniform mat4 modelMatrix;
uniform mat4 viewProjMatrix;
void main() { gl_Position = viewProjMatrix * modelMatrix * vec4(position, 1.0); })";
const char* flatFragment = R"(#version 430 core
out vec4 colour;
void main() { colour = vec4(1.0); })";

class Enclosure : public leveltest::ShippedLevel {};

TEST_F(Enclosure, EveryViewFromTheRouteIsCoveredByTheLevel) {
    std::shared_ptr<Shader> flat(Shader::fromText(flatVertex, flatFragment));
    platforms->animate(0.0f);
    const ModelList scene = {main.get(), side.get(), platforms.get()};

    struct Place {
        const char* name;
        float x, floorY, z;
    };
    const Place places[] = {
        {"spawn", 0, 0, 20},      {"hall gate", 0, 0, 6},  {"tower floor", 6, 0, -20},
        {"E1", 0, 15, -9},        {"E2", -12.5f, 19, -10}, {"E3", -12.5f, 19, -44},
        {"E4", -2, 23, -40},      {"E5", 5, 37, -40},      {"E6", 18, 42, -26},
        {"key", 17, 45, -43},     {"balcony", 19, 42, 0},  {"corridor", 19, 42, 20},
        {"door room", 0, 42, 40},
    };
    for (const Place& place : places) {
        for (float pitch : {-0.7f, 0.0f, 0.7f}) {
            for (int step = 0; step < 8; ++step) {
                camera->yaw = step * float(M_PI) / 4.0f;
                camera->pitch = pitch;
                camera->setPosition(place.x, place.floorY + 4.8f, place.z);
                frustum->update(*camera);

                glEnable(GL_DEPTH_TEST);
                glDepthMask(GL_TRUE);
                glDepthFunc(GL_LEQUAL);
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
                glDisable(GL_BLEND);
                glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                flat->use();
                flat->setUniform("viewProjMatrix", camera->getViewProjection());
                for (Model* model : scene) model->drawWithShader(*flat);

                int uncovered = 0;
                for (const test::Rgba& p : gl.readPixels()) {
                    if (p.r == 0 && p.g == 0 && p.b == 0) ++uncovered;
                }
                EXPECT_EQ(uncovered, 0)
                    << place.name << " yaw " << camera->yaw << " pitch " << pitch;
            }
        }
    }
}

}  // namespace
