// The passes between the scene target and the window: edge smoothing (FXAA) over the picture at
// its render size, and, when the render size is smaller than the window's, contrast-adaptive
// sharpening at the render size just before the linear upscale. Without either, the scene
// target's own presentation (a resolve and a linear scale, app/render/scene_target.h) draws the
// window.
//
// Both are filters of the finished picture, so the target's (resolved) colour is first copied
// into a texture of this class; the passes then go back and forth between it and a second one
// (which has a depth buffer for the smoothing's edge mask), and the last picture is copied or
// scaled into the window. The textures follow the render size and are reallocated only when it
// changes.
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
        bool sharpen = false;  // sharpen before scaling up (only when the sizes differ)
    };
    // The frame's switches of the two passes (app/render/render_switches.h): whether each may run
    // where the render level asks for it.
    struct Switches {
        bool fxaa = true;  // edge smoothing at the render size where the level asks for it
        bool sharpen =
            true;  // the upscale sharpens as it scales when drawn smaller than the window
    };
    // What a frame drawn with or without the level's edge smoothing presents, as the switches
    // allow.
    static Choice choice(bool levelFxaa, Switches switches) {
        return {levelFxaa && switches.fxaa, switches.sharpen};
    }

    // Builds the programs from assets/shader/ (screen.vert with fxaa.frag, once marking edges
    // and once smoothing them, and with sharpen.frag). Needs a current context; a broken program
    // ends the process as every `Shader` does.
    PostPasses();

    // Draws the target's picture into the window's framebuffer of `windowSize` as `choice` asks
    // and leaves that framebuffer bound with the viewport at `windowSize`, depth test (GL_LEQUAL,
    // writes on, the fixed state the scene passes assume), face culling as it found it (the
    // player's choice, F), blending, stencil and scissor tests off.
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
    // One pass of `program` over `from` into `to`, at the render size.
    void filter(Shader& program, const Picture& from, const Picture& to);

    // Built from the files first, so a missing or broken file is reported by its name and stops
    // the game as every other program's does; the edge marking is the smoothing program's text
    // with a define.
    std::unique_ptr<Shader> fxaaProgram;
    std::unique_ptr<Shader> sharpenProgram;
    std::unique_ptr<Shader> markEdgesProgram;
    GlName<glkind::VertexArray> noVertices;  // the core profile draws only with one bound
    Picture pictures[2];                     // [0]: the target's picture, resolved
    GlName<glkind::Renderbuffer> edgeMask;   // depth of pictures[1]: 0 where edges are
    glm::ivec2 size{0, 0};
};
