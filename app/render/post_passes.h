// The passes between the scene target and the window: edge smoothing (FXAA) over the picture at
// its render size, and an upscale that sharpens as it scales when the render size is smaller
// than the window's. Without either, the scene target's own presentation (a resolve and a linear
// scale, app/render/scene_target.h) draws the window.
//
// Both are filters of the finished picture, so the target's (resolved) colour is first copied
// into a texture of this class; the smoothed picture goes into a second one when it is scaled
// afterwards. The textures follow the render size and are reallocated only when it changes.
#pragma once

#include <glm/vec2.hpp>
#include <memory>

#include "app/render/scene_target.h"
#include "framework/gl_name.h"
#include "framework/shader.h"

class PostPasses {
public:
    // What a presentation does beyond the plain copy.
    struct Choice {
        bool fxaa = false;     // smooth the edges at the render size
        bool sharpen = false;  // sharpen while scaling up (only when the sizes differ)
    };

    // Builds the two programs from assets/shader/ (screen.vert with fxaa.frag and with
    // sharpen_upscale.frag). Needs a current context; a broken program ends the process as
    // every `Shader` does.
    PostPasses();

    // Draws the target's picture into the window's framebuffer of `windowSize` as `choice` asks
    // and leaves that framebuffer bound with the viewport at `windowSize`, depth test and face
    // culling on (the fixed state the scene passes assume), blending, stencil and scissor tests
    // off.
    void present(const SceneTarget& target, glm::ivec2 windowSize, Choice choice);

    // Whether `present` would run a pass of its own for a target of `size` (not only a copy).
    static bool filters(Choice choice, glm::ivec2 size, glm::ivec2 windowSize) {
        return choice.fxaa || (choice.sharpen && size != windowSize);
    }

private:
    struct Picture {
        GlName<glkind::Texture> texture;
        GlName<glkind::Framebuffer> framebuffer;
    };
    void fit(glm::ivec2 size);
    void filter(Shader& program, const Picture& from, GLuint to, glm::ivec2 toSize);

    std::unique_ptr<Shader> fxaaProgram;
    std::unique_ptr<Shader> sharpenProgram;
    GlName<glkind::VertexArray> noVertices;  // the core profile draws only with one bound
    Picture input;                           // the target's picture, resolved
    Picture smoothed;  // the edge-smoothed picture, when it is scaled afterwards
    glm::ivec2 size{0, 0};
};
