// Edge smoothing and the sharpening upscale between the scene target and the window.
#include "app/render/post_passes.h"

namespace {

void setVec2(Shader& program, const char* name, glm::vec2 value) {
    glUniform2f(program.getUniformLocation(name), value.x, value.y);
}

}  // namespace

PostPasses::PostPasses()
    : fxaaProgram(std::make_unique<Shader>("screen.vert", "fxaa.frag")),
      sharpenProgram(std::make_unique<Shader>("screen.vert", "sharpen_upscale.frag")),
      noVertices(GlName<glkind::VertexArray>::create()) {}

void PostPasses::fit(glm::ivec2 newSize) {
    if (newSize == size) return;
    size = newSize;
    for (Picture* picture : {&input, &smoothed}) {
        picture->texture = GlName<glkind::Texture>::create();
        glBindTexture(GL_TEXTURE_2D, picture->texture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size.x, size.y);
        // Both filters read between texels (along an edge, at the upscale's pixel centres).
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        picture->framebuffer = GlName<glkind::Framebuffer>::create();
        glBindFramebuffer(GL_FRAMEBUFFER, picture->framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               picture->texture, 0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void PostPasses::filter(Shader& program, const Picture& from, GLuint to, glm::ivec2 toSize) {
    glBindFramebuffer(GL_FRAMEBUFFER, to);
    glViewport(0, 0, toSize.x, toSize.y);
    program.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, from.texture);
    program.setUniform("source", 0);
    setVec2(program, "texelSize", 1.0f / glm::vec2(size));
    setVec2(program, "viewportSize", glm::vec2(toSize));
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
    fit(drawn);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.resolve());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, input.framebuffer);
    glBlitFramebuffer(0, 0, drawn.x, drawn.y, 0, 0, drawn.x, drawn.y, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    const bool scaled = drawn != windowSize;
    const Picture* picture = &input;
    if (choice.fxaa) {
        filter(*fxaaProgram, input, scaled ? GLuint(smoothed.framebuffer) : 0u,
               scaled ? drawn : windowSize);
        picture = &smoothed;
    }
    if (scaled && choice.sharpen) {
        filter(*sharpenProgram, *picture, 0, windowSize);
    } else if (scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, picture->framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, drawn.x, drawn.y, 0, 0, windowSize.x, windowSize.y,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowSize.x, windowSize.y);
}
