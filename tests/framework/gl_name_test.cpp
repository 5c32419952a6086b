// GlName on a real context: each kind deletes exactly the object it owns and nothing else; a move
// hands the object on and leaves the source empty; a wrapped name is never deleted; an empty
// owner makes no GL call. Deletions are seen through the driver (glIs*) and, for buffers, counted
// by wrapping GLEW's glDeleteBuffers entry point.
#include "framework/gl_name.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/gl_context.h"

namespace {

// Counts glDeleteBuffers calls by swapping GLEW's entry point for the spy's lifetime.
class DeleteBuffersSpy {
public:
    // With GLEW, glDeleteBuffers is a macro for this function pointer, so swapping the pointer
    // catches each call made through GLEW. Create the spy only once a context has loaded the entry
    // points, or it would save a null pointer, and keep one alive at a time, since they share
    // `active`.
    DeleteBuffersSpy() {
        real = __glewDeleteBuffers;
        active = this;
        __glewDeleteBuffers = &DeleteBuffersSpy::counting;
    }
    ~DeleteBuffersSpy() {
        // The real entry point goes back first, so that no call can reach counting() once `active`
        // is null.
        __glewDeleteBuffers = real;
        active = nullptr;
    }
    int calls = 0;

private:
    // GL takes a plain function pointer with no room for an object, so the spy is found through
    // the static `active`. The call is passed on, so the buffers really are deleted. It counts
    // calls, not names: one call with five names adds 1.
    static void GLAPIENTRY counting(GLsizei count, const GLuint* names) {
        ++active->calls;
        active->real(count, names);
    }
    static inline DeleteBuffersSpy* active = nullptr;
    PFNGLDELETEBUFFERSPROC real = nullptr;
};

// A name only becomes an object once it is bound (programs once created); `exists` asks the
// driver.
struct Kind {
    std::string what;
    std::function<GLuint()> makeObject;  // created through its GlName, then released to the test
    std::function<void(GLuint)> adoptAndDrop;
    std::function<void(GLuint)> wrapAndDrop;
    std::function<bool(GLuint)> exists;
};

// Turns one GlName type into plain functions on raw names, so that a single loop can test every
// type. The adopt and wrap functions have no visible effect of their own: what they test is the
// destructor that runs at their closing brace.
template <class Name>
Kind kind(std::string what, std::function<void(GLuint)> bind, std::function<bool(GLuint)> exists) {
    return {std::move(what),
            [bind] {
                Name name = Name::create();
                bind(name);
                // Gives up ownership before `name` is destroyed; otherwise the object would be
                // deleted on return and the test would get a dead name.
                return name.release();
            },
            [](GLuint raw) { Name owner = Name::adopt(raw); },
            [](GLuint raw) { Name view = Name::wrap(raw); }, std::move(exists)};
}

std::vector<Kind> kinds() {
    return {
        kind<GlBuffer>(
            "buffer", [](GLuint n) { glBindBuffer(GL_ARRAY_BUFFER, n); },
            [](GLuint n) { return glIsBuffer(n) == GL_TRUE; }),
        kind<GlVertexArray>(
            "vertex array", [](GLuint n) { glBindVertexArray(n); },
            [](GLuint n) { return glIsVertexArray(n) == GL_TRUE; }),
        kind<GlTexture>(
            "texture", [](GLuint n) { glBindTexture(GL_TEXTURE_2D, n); },
            [](GLuint n) { return glIsTexture(n) == GL_TRUE; }),
        kind<GlProgram>(
            "program", [](GLuint) {}, [](GLuint n) { return glIsProgram(n) == GL_TRUE; }),
        kind<GlQuery>(
            "query",
            [](GLuint n) {
                // A query name counts as an object only after it has been begun once, so an empty
                // begin and end pair does here what binding does for the others.
                glBeginQuery(GL_SAMPLES_PASSED, n);
                glEndQuery(GL_SAMPLES_PASSED);
            },
            [](GLuint n) { return glIsQuery(n) == GL_TRUE; }),
        kind<GlFramebuffer>(
            "framebuffer", [](GLuint n) { glBindFramebuffer(GL_FRAMEBUFFER, n); },
            [](GLuint n) { return glIsFramebuffer(n) == GL_TRUE; }),
        kind<GlRenderbuffer>(
            "renderbuffer", [](GLuint n) { glBindRenderbuffer(GL_RENDERBUFFER, n); },
            [](GLuint n) { return glIsRenderbuffer(n) == GL_TRUE; }),
    };
}

class GlNameTest : public ::testing::Test {
protected:
    // Runs while the context member is still alive, and drops the bindings that the tests leave
    // behind. The message after << is evaluated only on failure, so front() is never called on an
    // empty list.
    void TearDown() override {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
    }
    test::GlContext gl;
};

TEST_F(GlNameTest, AnOwnerDeletesItsObjectOfEveryKindAndAWrapperNever) {
    ASSERT_TRUE(gl.ok());
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.what);
        const GLuint wrapped = k.makeObject();
        ASSERT_NE(wrapped, 0u);
        ASSERT_TRUE(k.exists(wrapped));
        k.wrapAndDrop(wrapped);
        EXPECT_TRUE(k.exists(wrapped)) << "a wrapped name was deleted";

        // Made while the first object still exists, so the two names differ and a deletion that
        // hits the wrong object shows up.
        const GLuint neighbour = k.makeObject();
        k.adoptAndDrop(wrapped);
        EXPECT_FALSE(k.exists(wrapped)) << "the owner left its object behind";
        EXPECT_TRUE(k.exists(neighbour)) << "the owner deleted another object";
        // Deletes the neighbour too, so that nothing is left over for the next kind.
        k.adoptAndDrop(neighbour);
    }
}

// Shader objects are tested apart from kinds(), whose template calls Name::create() without
// arguments, while glCreateShader needs a stage. The shader is attached to no program, so deleting
// it takes effect at once.
TEST_F(GlNameTest, AShaderObjectIsDeletedByItsOwner) {
    ASSERT_TRUE(gl.ok());
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    ASSERT_TRUE(glIsShader(shader));
    { const GlShaderObject view = GlShaderObject::wrap(shader); }
    EXPECT_TRUE(glIsShader(shader));
    { const GlShaderObject owner = GlShaderObject::adopt(shader); }
    EXPECT_FALSE(glIsShader(shader));
}

TEST_F(GlNameTest, AMoveHandsTheObjectOnAndDeletesOnlyOnce) {
    ASSERT_TRUE(gl.ok());
    DeleteBuffersSpy spy;
    GLuint raw = 0;
    {
        GlBuffer first = GlBuffer::create();
        raw = first;
        // Binding turns the reserved name into a buffer object; without it glIsBuffer would be
        // false throughout and the checks below would prove nothing.
        glBindBuffer(GL_ARRAY_BUFFER, first);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        {
            GlBuffer second(std::move(first));
            EXPECT_EQ(first.get(), 0u);
            EXPECT_FALSE(first.owns());
            EXPECT_EQ(second.get(), raw);
            EXPECT_TRUE(second.owns());

            GlBuffer third;
            // The target is empty, so this assignment has nothing to delete and the count stays at
            // 0.
            third = std::move(second);
            EXPECT_EQ(second.get(), 0u);
            EXPECT_EQ(third.get(), raw);
            EXPECT_TRUE(glIsBuffer(raw));
            EXPECT_EQ(spy.calls, 0);
        }
        EXPECT_FALSE(glIsBuffer(raw)) << "the last owner did not delete";
        // `second` and `third` both ended with the inner scope, yet only `third` still owned the
        // buffer, hence one call. The check after the outer scope covers `first`, which was
        // emptied by the first move.
        EXPECT_EQ(spy.calls, 1);
    }
    EXPECT_EQ(spy.calls, 1) << "a moved-from owner deleted again";
}

TEST_F(GlNameTest, AssignmentDeletesWhatTheTargetOwnedAndSelfMoveKeepsIt) {
    ASSERT_TRUE(gl.ok());
    GlTexture kept = GlTexture::create();
    glBindTexture(GL_TEXTURE_2D, kept);
    GlTexture replaced = GlTexture::create();
    glBindTexture(GL_TEXTURE_2D, replaced);
    const GLuint keptName = kept;
    const GLuint replacedName = replaced;

    // The target must delete its own texture before it takes over the other, or that texture would
    // leak.
    replaced = std::move(kept);
    EXPECT_FALSE(glIsTexture(replacedName));
    EXPECT_TRUE(glIsTexture(keptName));
    EXPECT_EQ(replaced.get(), keptName);

    GlTexture& alias = replaced;
    // A self-move through a reference. An assignment that first deleted the target's object and
    // then took the source's name would destroy the texture here.
    replaced = std::move(alias);
    EXPECT_EQ(replaced.get(), keptName);
    EXPECT_TRUE(replaced.owns());
    EXPECT_TRUE(glIsTexture(keptName));

    // Assigning a wrapper over an owner deletes the owned object; the wrapped one stays.
    GlTexture other = GlTexture::create();
    glBindTexture(GL_TEXTURE_2D, other);
    const GLuint otherName = other;
    replaced = GlTexture::wrap(otherName);
    EXPECT_FALSE(glIsTexture(keptName));
    EXPECT_FALSE(replaced.owns());
    // On a wrapper, reset only forgets the name. `other` still owns the texture and deletes it
    // when the test ends.
    replaced.reset();
    EXPECT_TRUE(glIsTexture(otherName));
}

TEST_F(GlNameTest, ReleaseGivesTheNameUpAndResetDeletesAtOnce) {
    ASSERT_TRUE(gl.ok());
    GlBuffer buffer = GlBuffer::create();
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLuint raw = buffer.release();
    EXPECT_EQ(buffer.get(), 0u);
    EXPECT_FALSE(buffer.owns());
    EXPECT_TRUE(glIsBuffer(raw));

    // After release no owner was left, so the raw name is adopted again, both to test reset and to
    // keep the buffer from leaking.
    buffer = GlBuffer::adopt(raw);
    buffer.reset();
    EXPECT_FALSE(glIsBuffer(raw));
    EXPECT_EQ(buffer.get(), 0u);
}

// Takes empty owners through destruction, move, reset and assignment. GL silently ignores the name
// 0 in glDeleteBuffers, so a needless call would raise no debug message and only the spy's count
// can reveal it.
TEST_F(GlNameTest, EmptyOwnersMakeNoGlCall) {
    ASSERT_TRUE(gl.ok());
    DeleteBuffersSpy spy;
    {
        GlBuffer empty;
        GlBuffer adoptedZero = GlBuffer::adopt(0);
        GlBuffer moved = std::move(empty);
        moved.reset();
        adoptedZero = GlBuffer();
    }
    EXPECT_EQ(spy.calls, 0);
}

}  // namespace
