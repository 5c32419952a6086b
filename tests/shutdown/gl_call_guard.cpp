/*
 * Stands between the program and OpenGL, and lets a call reach the driver only while the calling
 * thread has a current GLFW context. Entry points that GLEW loads are caught by swapping GLEW's
 * pointers once glewInit succeeds, the OpenGL 1.1 ones by link-time wrappers; both ask admit,
 * which counts the call or reports and refuses it. The guard has to be enabled before glewInit
 * runs, because that is the one moment the pointers are swapped. A wrapped close-flag test also
 * ends the window loop after a chosen number of frames.
 */
#include "gl_call_guard.h"

#include <GL/glew.h>  // before GLFW
#include <GLFW/glfw3.h>

#include <cstdio>
#include <type_traits>

namespace test {

namespace {

// Plain values only: they must still be usable while static objects are destroyed at exit.
bool guardOn = false;
// Zero or less leaves the window loop alone.
int framesBeforeClose = 0;
// Counts tests of the close flag since closeWindowAfterFrames, not finished frames.
int framesSeen = 0;
// Optional; null means nothing is run before the last frame.
void (*beforeLastFrame)() = nullptr;
long loadedCalls = 0;
long coreCalls = 0;
long refusedCalls = 0;

// True when the call may go to the driver; counts it under `counter` or reports it.
bool admit(const char* name, long& counter) {
    // With the guard off, calls pass through uncounted, so the counters cover only the time after
    // enableGlCallGuard.
    if (!guardOn) return true;
    // GLFW also answers null once it has been terminated, so GL calls made from destructors at
    // exit are caught here too.
    if (glfwGetCurrentContext() != nullptr) {
        ++counter;
        return true;
    }
    ++refusedCalls;
    std::fprintf(stderr, "GL call without a current context: %s\n", name);
    // Flushed at once, so the report is out even if the process dies soon after.
    std::fflush(stderr);
    return false;
}

// One GLEW-loaded entry point: `Slot` is GLEW's pointer variable, replaced by `call` once GLEW
// has filled it.
template <auto* Slot,
          class Function = std::remove_pointer_t<std::remove_reference_t<decltype(*Slot)>>>
struct LoadedEntry;

// Splits the function type into result and arguments so that call can have exactly the signature
// GLEW's pointer expects. Slot is a template argument, so two entry points with the same signature
// still get their own real and name.
template <auto* Slot, class Result, class... Args>
struct LoadedEntry<Slot, Result(Args...)> {
    static inline Result (*real)(Args...) = nullptr;
    static inline const char* name = nullptr;

    // Needs GLAPIENTRY because callers reach it through GLEW's pointer and so use the GL calling
    // convention.
    static Result GLAPIENTRY call(Args... args) {
        // A refused call yields a zero value, a null pointer or nothing, and its output arguments
        // stay unwritten.
        if (!admit(name, loadedCalls)) return Result();
        return real(args...);
    }
    // Expects the slot to hold the driver's function. Run again on a slot that still holds call,
    // it would store call as real and recurse without end.
    static void install(const char* entryName) {
        name = entryName;
        real = *Slot;
        // An entry point the driver lacks keeps its null pointer, so a test for null still gives
        // the right answer.
        if (real != nullptr) *Slot = &call;
    }
};

// Pastes the short name twice: ActiveTexture gives the reported name glActiveTexture and the GLEW
// variable __glewActiveTexture.
#define GUARD_LOADED(name) \
    { "gl" #name, &LoadedEntry<&__glew##name>::install }

// Erases the differing signatures so that one table can hold all the entries. A loaded function
// not listed in that table keeps its GLEW pointer and is neither checked nor counted.
struct LoadedGuard {
    const char* name;
    void (*install)(const char*);
};

// clang-format off
const LoadedGuard loadedGuards[] = {
    GUARD_LOADED(ActiveTexture), GUARD_LOADED(AttachShader), GUARD_LOADED(BindBuffer),
    GUARD_LOADED(BindFramebuffer), GUARD_LOADED(BindRenderbuffer), GUARD_LOADED(BlitFramebuffer),
    GUARD_LOADED(FramebufferRenderbuffer), GUARD_LOADED(RenderbufferStorage),
    GUARD_LOADED(BindVertexArray), GUARD_LOADED(BlendEquation), GUARD_LOADED(BufferData),
    GUARD_LOADED(BufferSubData), GUARD_LOADED(CompileShader), GUARD_LOADED(CompressedTexImage2D),
    GUARD_LOADED(CreateProgram), GUARD_LOADED(CreateShader), GUARD_LOADED(DebugMessageCallback),
    GUARD_LOADED(DeleteBuffers), GUARD_LOADED(DeleteFramebuffers), GUARD_LOADED(DeleteProgram),
    GUARD_LOADED(DeleteQueries), GUARD_LOADED(DeleteRenderbuffers), GUARD_LOADED(DeleteShader),
    GUARD_LOADED(DeleteVertexArrays), GUARD_LOADED(DetachShader),
    GUARD_LOADED(DisableVertexAttribArray), GUARD_LOADED(DrawArraysInstanced),
    GUARD_LOADED(EnableVertexAttribArray), GUARD_LOADED(GenBuffers), GUARD_LOADED(GenFramebuffers),
    GUARD_LOADED(GenQueries), GUARD_LOADED(GenRenderbuffers), GUARD_LOADED(GenVertexArrays),
    GUARD_LOADED(GenerateMipmap), GUARD_LOADED(GetCompressedTexImage), GUARD_LOADED(GetProgramInfoLog), GUARD_LOADED(GetProgramiv),
    GUARD_LOADED(GetShaderInfoLog), GUARD_LOADED(GetShaderiv), GUARD_LOADED(GetUniformLocation),
    GUARD_LOADED(IsShader), GUARD_LOADED(LinkProgram), GUARD_LOADED(ShaderSource),
    GUARD_LOADED(StencilOpSeparate), GUARD_LOADED(Uniform1f), GUARD_LOADED(Uniform1i),
    GUARD_LOADED(Uniform1ui), GUARD_LOADED(Uniform3f), GUARD_LOADED(Uniform3fv),
    GUARD_LOADED(UniformMatrix4fv), GUARD_LOADED(UseProgram), GUARD_LOADED(VertexAttribDivisor),
    GUARD_LOADED(VertexAttribPointer), GUARD_LOADED(BeginQuery), GUARD_LOADED(EndQuery),
    GUARD_LOADED(GetQueryObjectiv), GUARD_LOADED(GetQueryObjectui64v),
    GUARD_LOADED(CheckFramebufferStatus), GUARD_LOADED(GetInternalformativ),
    GUARD_LOADED(GetRenderbufferParameteriv), GUARD_LOADED(RenderbufferStorageMultisample),
    GUARD_LOADED(FenceSync), GUARD_LOADED(ClientWaitSync), GUARD_LOADED(DeleteSync),
    GUARD_LOADED(MapBufferRange), GUARD_LOADED(UnmapBuffer), GUARD_LOADED(Uniform2f),
    GUARD_LOADED(GetBufferParameteri64v),
    GUARD_LOADED(TexStorage2D), GUARD_LOADED(FramebufferTexture2D),
};
// clang-format on

std::vector<std::string>& coreNames() {
    // Built on first use, so it is ready when the registerCore calls run during static
    // initialisation.
    static std::vector<std::string> names;
    return names;
}

// Returns a value only so that GUARD_CORE can call it from the initialiser of a namespace-scope
// constant.
bool registerCore(const char* name) {
    coreNames().push_back(name);
    return true;
}

}  // namespace

}  // namespace test

// The OpenGL 1.1 entry points, wrapped at link time: the linker sends the game's calls of `name`
// to __wrap_name, and __real_name is libGL's. tests/CMakeLists.txt reads the names from the
// GUARD_CORE lines below, one per line.
#define GUARD_CORE(result, name, params, args)                     \
    extern "C" result __real_##name params;                        \
    extern "C" result __wrap_##name params {                       \
        if (!test::admit(#name, test::coreCalls)) return result(); \
        return __real_##name args;                                 \
    }                                                              \
    static const bool coreGuard_##name = test::registerCore(#name);

using GlString = const GLubyte*;

// clang-format off
GUARD_CORE(void, glBindTexture, (GLenum a, GLuint b), (a, b))
GUARD_CORE(void, glBlendFunc, (GLenum a, GLenum b), (a, b))
GUARD_CORE(void, glClear, (GLbitfield a), (a))
GUARD_CORE(void, glClearColor, (GLclampf a, GLclampf b, GLclampf c, GLclampf d), (a, b, c, d))
GUARD_CORE(void, glCullFace, (GLenum a), (a))
GUARD_CORE(void, glDeleteTextures, (GLsizei a, const GLuint* b), (a, b))
GUARD_CORE(void, glDepthFunc, (GLenum a), (a))
GUARD_CORE(void, glDepthMask, (GLboolean a), (a))
GUARD_CORE(void, glDisable, (GLenum a), (a))
GUARD_CORE(void, glDrawArrays, (GLenum a, GLint b, GLsizei c), (a, b, c))
GUARD_CORE(void, glDrawBuffer, (GLenum a), (a))
GUARD_CORE(void, glDrawElements, (GLenum a, GLsizei b, GLenum c, const void* d), (a, b, c, d))
GUARD_CORE(void, glEnable, (GLenum a), (a))
GUARD_CORE(void, glFinish, (void), ())
GUARD_CORE(void, glGenTextures, (GLsizei a, GLuint* b), (a, b))
GUARD_CORE(GLenum, glGetError, (void), ())
GUARD_CORE(GlString, glGetString, (GLenum a), (a))
GUARD_CORE(void, glGetIntegerv, (GLenum a, GLint* b), (a, b))
GUARD_CORE(void, glGetTexImage, (GLenum a, GLint b, GLenum c, GLenum d, void* e), (a, b, c, d, e))
GUARD_CORE(void, glGetTexLevelParameteriv, (GLenum a, GLint b, GLenum c, GLint* d), (a, b, c, d))
GUARD_CORE(GLboolean, glIsEnabled, (GLenum a), (a))
GUARD_CORE(void, glPixelStorei, (GLenum a, GLint b), (a, b))
GUARD_CORE(void, glPolygonMode, (GLenum a, GLenum b), (a, b))
GUARD_CORE(void, glReadPixels, (GLint a, GLint b, GLsizei c, GLsizei d, GLenum e, GLenum f, void* g), (a, b, c, d, e, f, g))
GUARD_CORE(void, glScissor, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))
GUARD_CORE(void, glStencilFunc, (GLenum a, GLint b, GLuint c), (a, b, c))
GUARD_CORE(void, glStencilMask, (GLuint a), (a))
GUARD_CORE(void, glStencilOp, (GLenum a, GLenum b, GLenum c), (a, b, c))
GUARD_CORE(void, glTexImage2D, (GLenum a, GLint b, GLint c, GLsizei d, GLsizei e, GLint f, GLenum g, GLenum h, const void* i), (a, b, c, d, e, f, g, h, i))
GUARD_CORE(void, glTexParameteri, (GLenum a, GLenum b, GLint c), (a, b, c))
GUARD_CORE(void, glViewport, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))
// clang-format on

// GLEW fills its pointers here; the guard takes them over at once.
extern "C" GLenum __real_glewInit();
// Passes GLEW's status on unchanged; after a failure no pointer is replaced.
extern "C" GLenum __wrap_glewInit() {
    const GLenum status = __real_glewInit();
    if (test::guardOn && status == GLEW_OK) {
        for (const test::LoadedGuard& guard : test::loadedGuards) guard.install(guard.name);
    }
    return status;
}

// The window loop's test of the close flag: the test's stand-in for the player closing the window.
extern "C" int __real_glfwWindowShouldClose(GLFWwindow* window);
// With 3 frames asked for, the first three tests let a frame run, the third calling
// beforeLastFrame first, and the fourth sets the close flag. This counts one test per frame, made
// before the frame is drawn.
extern "C" int __wrap_glfwWindowShouldClose(GLFWwindow* window) {
    if (test::guardOn && test::framesBeforeClose > 0) {
        const int seen = test::framesSeen++;
        if (seen + 1 == test::framesBeforeClose && test::beforeLastFrame) test::beforeLastFrame();
        // Equality makes this fire once; GLFW keeps the flag set for later tests.
        if (seen == test::framesBeforeClose) glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
    // The real function gives the answer, so a close requested in another way still ends the loop
    // earlier.
    return __real_glfwWindowShouldClose(window);
}

namespace test {

// Nothing here turns the guard off again, so it stays active through the destruction of static
// objects.
void enableGlCallGuard() {
    guardOn = true;
}

// Restarts the count, so frames are measured from this call. It has an effect only while the guard
// is on.
void closeWindowAfterFrames(int frames, void (*lastFrame)()) {
    framesBeforeClose = frames;
    framesSeen = 0;
    beforeLastFrame = lastFrame;
}

// A snapshot in the order loaded, core, refused; a refused call is in neither of the first two.
GlCallCounts glCallCounts() {
    return {loadedCalls, coreCalls, refusedCalls};
}

// Works on a copy, so repeated calls don't grow the registered list. The core names come first,
// then the loaded ones, whether or not the guard is on or the driver has them.
std::vector<std::string> guardedEntryPoints() {
    std::vector<std::string> names = coreNames();
    for (const LoadedGuard& guard : loadedGuards) names.push_back(guard.name);
    return names;
}

}  // namespace test
