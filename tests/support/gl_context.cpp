/*
 * Gives tests an OpenGL context and collects its debug messages in a vector. One constructor
 * creates a hidden 4.3 core window; the other attaches to a window made elsewhere and leaves both
 * it and GLFW to its owner. Both register the same callback, and readPixels copies the framebuffer
 * bound for reading, then restores the framebuffer bindings.
 */
#include "gl_context.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace test {

namespace {

void GLAPIENTRY collectDebugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei,
                                    const GLchar* message, const void* user) {
    if (severity == GL_DEBUG_SEVERITY_NOTIFICATION) return;
    auto* messages = static_cast<std::vector<std::string>*>(const_cast<void*>(user));
    messages->push_back(message);
}

}  // namespace

GlContext::GlContext(int width, int height, int samples) : width(width), height(height) {
    // Several virtual X servers started at once on a busy machine can race for a display
    // number, and a connection then fails now and again; a few retries absorb that.
    bool initialised = false;
    for (int attempt = 0; attempt < 5 && !initialised; ++attempt) {
        initialised = glfwInit() == GLFW_TRUE;
        if (!initialised) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!initialised) {
        ADD_FAILURE() << "glfwInit failed (is there a display?)";
        return;
    }
    // Hints persist between window creations, so earlier ones are cleared first.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    glfwWindowHint(GLFW_SAMPLES, samples);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window = glfwCreateWindow(width, height, "test", nullptr, nullptr);
    if (!window) {
        ADD_FAILURE() << "could not create an OpenGL 4.3 window";
        return;
    }
    glfwMakeContextCurrent(window);
    // Lets GLEW load entry points in a core profile; glewInit also needs the context to be current
    // already.
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        ADD_FAILURE() << "glewInit failed";
        glfwDestroyWindow(window);
        window = nullptr;
        return;
    }
    glGetError();  // GLEW's probing may leave GL_INVALID_ENUM behind
    // Messages arrive inside the GL call that raises them, so a test can check the vector right
    // after that call.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    // GL keeps this address, so the object must not move while the callback is registered.
    glDebugMessageCallback(collectDebugMessage, &debugMessages);
    glViewport(0, 0, width, height);
}

GlContext::GlContext(GLFWwindow* gameWindow, int width, int height)
    : window(gameWindow), width(width), height(height), ownsWindow(false) {
    // The caller's context must be current with GLEW loaded; a null window makes no GL calls.
    if (!window) return;
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(collectDebugMessage, &debugMessages);
}

GlContext::~GlContext() {
    if (!ownsWindow) return;
    if (window) {
        // Detached while the context still exists, so that destroying the window cannot write to
        // the vector.
        glDebugMessageCallback(nullptr, nullptr);
        glfwDestroyWindow(window);
    }
    glfwTerminate();
}

std::vector<Rgba> GlContext::readPixels() const {
    GLint previousRead = 0, previousDraw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);

    GLuint resolved = 0, colour = 0;
    glGenFramebuffers(1, &resolved);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    // Resolves a multisampled framebuffer, which glReadPixels cannot read directly, into the
    // single-sample one.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);

    std::vector<Rgba> pixels(static_cast<size_t>(width) * height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved);
    // Rows must be unpadded to fit the vector: at width 401 a row is 1604 bytes, which an
    // alignment of 8 would pad to 1608.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    glDeleteRenderbuffers(1, &colour);
    glDeleteFramebuffers(1, &resolved);
    return pixels;
}

Rgba GlContext::pixel(int x, int y) const {
    // Row 0 is the bottom one, unlike in Image. Each call reads the whole picture, so call
    // readPixels once to check many pixels.
    return readPixels()[static_cast<size_t>(y) * width + x];
}

}  // namespace test
