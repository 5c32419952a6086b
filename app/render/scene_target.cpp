// The off-screen scene target: allocation, fallback and presentation to the window.
#include "app/render/scene_target.h"

#include <algorithm>
#include <iostream>

namespace {

// Keeps an off-screen framebuffer at the size and sample count asked for and brings its picture to
// the window. `prepare` runs first and has `allocate` try falling sample counts until the driver
// accepts one; then `begin` binds and clears the target, and `present` or `resolve` reads it after
// the drawing. The requested values are kept apart from the allocated ones, because a fallback may
// give something else than was asked. When nothing could be allocated the framebuffer name is 0,
// which is the window's own, so the drawing goes there without a separate path.
std::vector<int> formatSamples(GLenum format) {
    GLint count = 0;
    glGetInternalformativ(GL_RENDERBUFFER, format, GL_NUM_SAMPLE_COUNTS, 1, &count);
    std::vector<GLint> counts(std::max(count, 0));
    if (count > 0) glGetInternalformativ(GL_RENDERBUFFER, format, GL_SAMPLES, count, counts.data());
    return {counts.begin(), counts.end()};
}

// Counts of 0 and 1 both give plain single-sampled storage. Leaves the renderbuffer bound.
void storage(GLuint renderbuffer, GLenum format, glm::ivec2 size, int samples) {
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    if (samples > 1) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, size.x, size.y);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, format, size.x, size.y);
    }
}

}  // namespace

std::vector<int> SceneTarget::samplesOffered() {
    // Both attachments need the count.
    const std::vector<int> colourCounts = formatSamples(GL_RGBA8);
    const std::vector<int> depthCounts = formatSamples(GL_DEPTH24_STENCIL8);
    std::vector<int> both;
    for (int c : colourCounts) {
        // Keeps what both lists hold: colour counts 8, 4, 2 and depth counts 4, 2 leave 4, 2,
        // sorted below to 2, 4.
        if (c > 1 && std::find(depthCounts.begin(), depthCounts.end(), c) != depthCounts.end()) {
            both.push_back(c);
        }
    }
    std::sort(both.begin(), both.end());
    return both;
}

int SceneTarget::maxSamples() {
    GLint samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    return samples;
}

void SceneTarget::prepare(glm::ivec2 size, int samples) {
    size = glm::max(size, glm::ivec2(1));
    // 0 and 1 mean the same, so they are made equal before the comparison and switching between
    // them reallocates nothing.
    samples = samples > 1 ? samples : 0;
    // `requestedSamples` starts at -1, which no normalised count equals, so the first call gets
    // past this.
    if (size == requestedSize && samples == requestedSamples) return;
    requestedSize = size;
    requestedSamples = samples;

    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (size.x > largest || size.y > largest) {
        std::cout << "ERROR: The graphics driver cannot draw the scene at " << size.x << "x"
                  << size.y << " off-screen (at most " << largest
                  << " a side). Drawing into the window instead." << std::endl;
        deleteObjects();
        return;
    }
    // Fewer samples first, then none, then the window's own framebuffer.
    const int wanted = std::min(samples, maxSamples());
    std::vector<int> tries;
    // 8 gives the tries 8, 4, 2, 0, and 6 gives 6, 3, 0. The closing 0 is the single-sampled try,
    // and the only one when no samples are wanted.
    for (int s = wanted; s > 1; s /= 2) tries.push_back(s);
    tries.push_back(0);
    for (int s : tries) {
        if (allocate(size, s)) {
            if (s != wanted) {
                std::cout << "ERROR: The graphics driver refused the scene target at " << size.x
                          << "x" << size.y << " with " << wanted << " samples. Drawing with "
                          << allocatedSamples << " samples instead." << std::endl;
            }
            return;
        }
    }
    std::cout << "ERROR: The graphics driver refused the scene target at " << size.x << "x"
              << size.y << ". Drawing into the window instead." << std::endl;
    deleteObjects();
}

bool SceneTarget::allocate(glm::ivec2 size, int samples) {
    deleteObjects();
    // Empties the queue of errors raised by earlier calls, so that the check at the end sees only
    // those of this allocation.
    while (glGetError() != GL_NO_ERROR) {
    }
    framebuffer = GlName<glkind::Framebuffer>::create();
    colour = GlName<glkind::Renderbuffer>::create();
    depthStencil = GlName<glkind::Renderbuffer>::create();
    storage(colour, GL_RGBA8, size, samples);
    storage(depthStencil, GL_DEPTH24_STENCIL8, size, samples);
    GLint actualSamples = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    // The driver may give more samples than asked for, so the real count is read back and stored.
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &actualSamples);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthStencil);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    // Only a multisampled target needs the second framebuffer. It has no depth or stencil, since
    // `resolve` copies colour alone.
    if (complete && samples > 1) {
        resolveFramebuffer = GlName<glkind::Framebuffer>::create();
        resolveColour = GlName<glkind::Renderbuffer>::create();
        storage(resolveColour, GL_RGBA8, size, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  resolveColour);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Storage that ran out of memory shows up as a GL error, so the completeness checks alone are
    // not enough.
    complete = complete && glGetError() == GL_NO_ERROR;
    if (!complete) {
        deleteObjects();
        return false;
    }
    allocatedSize = size;
    allocatedSamples = actualSamples > 1 ? actualSamples : 0;
    return true;
}

void SceneTarget::begin(glm::ivec2 windowSize) const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const glm::ivec2 drawn = drawnSize(windowSize);
    glViewport(0, 0, drawn.x, drawn.y);
    // glClear obeys the write masks: with depth or stencil writes left off by an earlier pass, old
    // values would survive into this frame.
    glDepthMask(GL_TRUE);
    glStencilMask(~0u);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void SceneTarget::present(glm::ivec2 windowSize) const {
    glDisable(GL_SCISSOR_TEST);
    // After a fallback the picture is already in the window, and only the binding and the viewport
    // remain to be set.
    if (offscreen()) {
        const glm::ivec2 s = allocatedSize;
        // A multisampled picture is resolved at its own size before it is scaled.
        const GLuint source = s == windowSize ? GLuint(framebuffer) : resolve();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, s.x, s.y, 0, 0, windowSize.x, windowSize.y, GL_COLOR_BUFFER_BIT,
                          s == windowSize ? GL_NEAREST : GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowSize.x, windowSize.y);
}

// A single-sampled target is returned as it is, with no GL call. A multisampled one changes the
// read and draw bindings, so callers bind their own framebuffers afterwards.
GLuint SceneTarget::resolve() const {
    if (allocatedSamples <= 1) return framebuffer;
    const glm::ivec2 s = allocatedSize;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
    glBlitFramebuffer(0, 0, s.x, s.y, 0, 0, s.x, s.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return resolveFramebuffer;
}

void SceneTarget::release() {
    deleteObjects();
    // A later prepare at the same size and samples must make the target again.
    requestedSize = {0, 0};
    requestedSamples = -1;
}

// Clearing the framebuffer name is what makes `offscreen` false. `allocate` calls this before each
// try and after a failed one, so no half-built target remains.
void SceneTarget::deleteObjects() {
    resolveColour = {};
    resolveFramebuffer = {};
    depthStencil = {};
    colour = {};
    framebuffer = {};
    allocatedSize = {0, 0};
    allocatedSamples = 0;
}
