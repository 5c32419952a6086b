// Ownership of OpenGL object names. A `GlName` holds one name of one kind (buffer, vertex array,
// texture, program, shader object, query, framebuffer, renderbuffer) and deletes it when it goes,
// unless it only wraps a name that something else owns. It is move-only, so every GL object has
// exactly one owner, and the owner's lifetime is the object's: whoever holds the last owner
// decides when the object goes, and that must happen while the context is current (the shut-down
// releases everything before the window is destroyed, app/application.h).
//
// A `GlName` reads as the GLuint it holds wherever GL takes a name (`glBindBuffer(target, b)`).
// An empty one holds 0 and makes no GL call at all, not even when it is destroyed, so empty
// process-wide objects may outlive the context.
//
// Every create/delete call here needs OpenGL 3.0 (vertex arrays, framebuffers, renderbuffers) or
// less; the game's context is 4.3 core.
#pragma once

#include <GL/glew.h>

#include <utility>

namespace glkind {

// How each kind of name is made and deleted. `create` makes one new name (0 when the driver
// refuses), `destroy` deletes one.
struct Buffer {
    static GLuint create() {
        GLuint name = 0;
        glGenBuffers(1, &name);
        return name;
    }
    static void destroy(GLuint name) { glDeleteBuffers(1, &name); }
};

struct VertexArray {
    static GLuint create() {
        GLuint name = 0;
        glGenVertexArrays(1, &name);
        return name;
    }
    static void destroy(GLuint name) { glDeleteVertexArrays(1, &name); }
};

struct Texture {
    static GLuint create() {
        GLuint name = 0;
        glGenTextures(1, &name);
        return name;
    }
    static void destroy(GLuint name) { glDeleteTextures(1, &name); }
};

struct Program {
    static GLuint create() { return glCreateProgram(); }
    static void destroy(GLuint name) { glDeleteProgram(name); }
};

// A shader object: one compiled stage of a program.
struct ShaderObject {
    static void destroy(GLuint name) { glDeleteShader(name); }
};

struct Query {
    static GLuint create() {
        GLuint name = 0;
        glGenQueries(1, &name);
        return name;
    }
    static void destroy(GLuint name) { glDeleteQueries(1, &name); }
};

struct Framebuffer {
    static GLuint create() {
        GLuint name = 0;
        glGenFramebuffers(1, &name);
        return name;
    }
    static void destroy(GLuint name) { glDeleteFramebuffers(1, &name); }
};

struct Renderbuffer {
    static GLuint create() {
        GLuint name = 0;
        glGenRenderbuffers(1, &name);
        return name;
    }
    static void destroy(GLuint name) { glDeleteRenderbuffers(1, &name); }
};

}  // namespace glkind

template <class Kind>
class GlName {
public:
    // Empty: holds 0, owns nothing.
    GlName() = default;

    // A new name of this kind, owned. Needs a current context.
    static GlName create() { return GlName(Kind::create(), true); }
    // Takes ownership of `name`, which the caller made and will no longer delete.
    static GlName adopt(GLuint name) { return GlName(name, true); }
    // Wraps `name` without owning it: it is never deleted through this object.
    static GlName wrap(GLuint name) { return GlName(name, false); }

    ~GlName() { reset(); }

    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;
    GlName(GlName&& other) noexcept
        : name(std::exchange(other.name, 0)), owned(std::exchange(other.owned, false)) {}
    GlName& operator=(GlName&& other) noexcept {
        if (this != &other) {
            reset();
            name = std::exchange(other.name, 0);
            owned = std::exchange(other.owned, false);
        }
        return *this;
    }

    GLuint get() const { return name; }
    operator GLuint() const& { return name; }
    // A temporary owner would delete its object at the end of the expression that read it.
    operator GLuint() const&& = delete;
    // True when this object deletes its name when it goes.
    bool owns() const { return owned; }

    // Deletes the name if owned and not 0; empty afterwards either way.
    void reset() {
        if (owned && name != 0) Kind::destroy(name);
        name = 0;
        owned = false;
    }
    // Gives the name up without deleting it; empty afterwards.
    GLuint release() {
        owned = false;
        return std::exchange(name, 0);
    }

private:
    GlName(GLuint name, bool owned) : name(name), owned(owned) {}

    GLuint name = 0;
    bool owned = false;
};

using GlBuffer = GlName<glkind::Buffer>;
using GlVertexArray = GlName<glkind::VertexArray>;
using GlTexture = GlName<glkind::Texture>;
using GlProgram = GlName<glkind::Program>;
using GlShaderObject = GlName<glkind::ShaderObject>;
using GlQuery = GlName<glkind::Query>;
using GlFramebuffer = GlName<glkind::Framebuffer>;
using GlRenderbuffer = GlName<glkind::Renderbuffer>;
