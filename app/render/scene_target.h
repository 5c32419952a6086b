// The scene target: the off-screen framebuffer the scene passes and the torch flames draw into
// (colour RGBA8, depth 24 with stencil 8, multisampled or not) at the render size, the window's
// framebuffer size times the dynamic-resolution scale. `present` resolves and scales it into the
// window's framebuffer with linear filtering, where the HUD is then drawn at the window's own
// size, so the window itself needs no samples.
//
// The target is reallocated only when its size or sample count changes. A size or sample count
// the driver refuses (an incomplete framebuffer or an error while allocating) falls back to
// fewer samples, then to drawing straight into the window, with one console line, never to a
// black picture.
#pragma once

#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <vector>

#include "framework/gl_name.h"

class SceneTarget {
public:
    // The sample counts the driver offers for the target's colour buffer, ascending, and the
    // largest it takes (GL_MAX_SAMPLES). Needs a current context.
    static std::vector<int> samplesOffered();
    static int maxSamples();

    // Makes the target fit `size` (each side at least 1) with `samples` per pixel (0 or 1: none).
    // Makes no GL call when both are what the target already has.
    void prepare(glm::ivec2 size, int samples);
    // Binds the target for drawing with the viewport at its size (the window's framebuffer of
    // `windowSize` after a fallback), and clears its colour, depth and stencil (depth and stencil
    // writes are turned on for the clear and left on).
    void begin(glm::ivec2 windowSize) const;
    // Copies the picture into the window's framebuffer of `windowSize` (a resolve, a scale with
    // linear filtering, or both) and leaves the window's framebuffer bound with the viewport at
    // `windowSize`. Turns the scissor test off.
    void present(glm::ivec2 windowSize) const;
    // The framebuffer that holds the picture single-sampled at the target's size, resolving a
    // multisampled one first, for passes that filter it. Only while `offscreen`.
    GLuint resolve() const;

    // What the target has now (after a fallback, what it fell back to).
    glm::ivec2 size() const { return allocatedSize; }
    int samples() const { return allocatedSamples; }
    // The size the scene is drawn at: the target's, or the window's after a fallback.
    glm::ivec2 drawnSize(glm::ivec2 windowSize) const {
        return offscreen() ? allocatedSize : windowSize;
    }
    // False after falling back to the window's own framebuffer (or before the first prepare).
    bool offscreen() const { return framebuffer.get() != 0; }

    // Deletes every GL object of the target and forgets the size and samples asked for, so the
    // next prepare makes it again (the shut-down calls it with the context current).
    void release();

private:
    bool allocate(glm::ivec2 size, int samples);
    // Deletes the GL objects; the request stays, so a refused one is not tried every frame.
    void deleteObjects();

    GlName<glkind::Framebuffer> framebuffer;
    GlName<glkind::Renderbuffer> colour;
    GlName<glkind::Renderbuffer> depthStencil;
    // A single-sampled copy at the render size, for a multisampled target that is also scaled:
    // resolve first, then scale with linear filtering.
    GlName<glkind::Framebuffer> resolveFramebuffer;
    GlName<glkind::Renderbuffer> resolveColour;

    glm::ivec2 requestedSize{0, 0};
    int requestedSamples = -1;
    glm::ivec2 allocatedSize{0, 0};
    int allocatedSamples = 0;
};
