// The colour buffer the passes draw into, for turning colour writes back on after a pass that
// wrote depth or stencil only (glDrawBuffer(GL_NONE)): the back buffer of the window's own
// framebuffer, the first colour attachment of an off-screen one (the scene target).
#pragma once

#include <GL/glew.h>

inline GLenum colourBuffer() {
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    return framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0;
}
