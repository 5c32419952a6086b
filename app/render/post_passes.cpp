// Edge smoothing and sharpening between the scene target and the window.
#include "app/render/post_passes.h"

#include <string>

#include "io/read_limits.h"
#include "io/readable_file.h"

namespace {

// Takes the finished picture through the chosen filters and puts it in the window. `present`
// either hands over to the target's own presentation or sizes the two pictures with `fit`, copies
// the target into the first, and lets `filter` draw from one to the other while `current` tracks
// which holds the latest result. The filters share the GL state that `present` sets around them,
// above all the depth test, so the order of those calls matters, and the state the scene passes
// expect is put back at the end.
void setVec2(Shader& program, const char* name, glm::vec2 value) {
    glUniform2f(program.getUniformLocation(name), value.x, value.y);
}

std::string shaderText(const std::string& file) {
    return readFileBytes("assets/shader/" + file, readLimit::shaderSource).value_or("");
}

// The program of `fragmentFile` built with `define` set: the define goes right after the file's
// first line, its #version.
std::unique_ptr<Shader> withDefine(const std::string& fragmentFile, const std::string& define) {
    std::string fragment = shaderText(fragmentFile);
    const size_t firstLine = fragment.find('\n');
    // GLSL wants #version ahead of any other directive, so the define cannot simply lead the text.
    fragment.insert(firstLine == std::string::npos ? fragment.size() : firstLine + 1,
                    "#define " + define + "\n");
    return Shader::fromText(shaderText("screen.vert"), fragment);
}

}  // namespace

PostPasses::PostPasses()
    : fxaaProgram(std::make_unique<Shader>("screen.vert", "fxaa.frag")),
      sharpenProgram(std::make_unique<Shader>("screen.vert", "sharpen.frag")),
      markEdgesProgram(withDefine("fxaa.frag", "MARK_EDGES")),
      noVertices(GlName<glkind::VertexArray>::create()) {}

void PostPasses::fit(glm::ivec2 newSize) {
    if (newSize == size) return;
    size = newSize;
    for (Picture& picture : pictures) {
        // glTexStorage2D fixes a texture's size for good, so a new size needs a new texture.
        picture.texture = GlName<glkind::Texture>::create();
        glBindTexture(GL_TEXTURE_2D, picture.texture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size.x, size.y);
        // The smoothing reads between texels, along an edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        picture.framebuffer = GlName<glkind::Framebuffer>::create();
        glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.texture,
                               0);
    }
    edgeMask = GlName<glkind::Renderbuffer>::create();
    glBindRenderbuffer(GL_RENDERBUFFER, edgeMask);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // The framebuffer still bound here is the loop's last, pictures[1], so this must come before
    // the unbinding below. pictures[0] gets no depth buffer.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, edgeMask);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// `from` and `to` must differ, since sampling a texture while drawing into it is undefined in GL.
// The depth state is the caller's.
void PostPasses::filter(Shader& program, const Picture& from, const Picture& to) {
    glBindFramebuffer(GL_FRAMEBUFFER, to.framebuffer);
    glViewport(0, 0, size.x, size.y);
    program.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, from.texture);
    program.setUniform("source", 0);
    setVec2(program, "texelSize", 1.0f / glm::vec2(size));
    glBindVertexArray(noVertices);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

void PostPasses::present(const SceneTarget& target, glm::ivec2 windowSize, Choice choice) {
    const glm::ivec2 drawn = target.drawnSize(windowSize);
    if (!target.offscreen() || !filters(choice, drawn, windowSize)) {
        target.present(windowSize);
        return;
    }
    // Comes before the bindings below because a resize leaves framebuffer 0 bound.
    fit(drawn);
    // The scissor test clips blits as well as draws, so a rectangle left from a light would cut
    // the copy.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.resolve());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, pictures[0].framebuffer);
    glBlitFramebuffer(0, 0, drawn.x, drawn.y, 0, 0, drawn.x, drawn.y, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);

    // The filters' triangle needs no culling; the player's choice (F) comes back afterwards.
    const bool faceCulling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    int current = 0;
    if (choice.fxaa) {
        // Every pixel copied and its edge mark written, then only the marked ones smoothed: the
        // triangle lies at depth 0.5, above the mark 0 and below the unmarked 1.
        glEnable(GL_DEPTH_TEST);
        // GL writes depth only while the depth test is enabled, so the test stays on and GL_ALWAYS
        // lets every pixel through. Old marks are overwritten, which makes a clear unnecessary.
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_ALWAYS);
        filter(*markEdgesProgram, pictures[0], pictures[1]);
        // With writes off the marks survive the smoothing. It reads the untouched pictures[0]
        // again, and the pixels it skips keep the copy from the first pass.
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_GREATER);
        filter(*fxaaProgram, pictures[0], pictures[1]);
        current = 1;
    }
    // Sharpening without smoothing draws into pictures[1], where marks from an earlier frame would
    // otherwise reject pixels.
    glDisable(GL_DEPTH_TEST);
    const bool scaled = drawn != windowSize;
    if (scaled && choice.sharpen) {
        filter(*sharpenProgram, pictures[current], pictures[1 - current]);
        // Smoothing alone ends at 1, sharpening alone at 1, both at 0, neither at 0.
        current = 1 - current;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, pictures[current].framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, drawn.x, drawn.y, 0, 0, windowSize.x, windowSize.y, GL_COLOR_BUFFER_BIT,
                      scaled ? GL_LINEAR : GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Depth writes must be on again before the next frame, as glClear obeys the depth mask too.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    if (faceCulling) glEnable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowSize.x, windowSize.y);
}
