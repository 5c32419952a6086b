// The scene target on the real driver: what is drawn into it reaches the window the right way up,
// in place and filling it, at any scale and sample count, plainly and through the edge smoothing
// and the sharpening upscale, and a size the driver cannot take falls back to the window with
// one line instead of a black picture.
#include "app/render/scene_target.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "app/render/post_passes.h"
#include "support/gl_context.h"
#include "support/process.h"

namespace {

constexpr int windowSide = 64;

// Paints the bound framebuffer of `size`: red everywhere, a green left half and a blue top-right
// quarter, so a flip, a mirror, an offset or a stretch all show.
void paintQuadrants(glm::ivec2 size) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, size.x, size.y);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, size.x / 2, size.y);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(size.x / 2, size.y / 2, size.x - size.x / 2, size.y - size.y / 2);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
}

enum class Colour { red, green, blue, other };

Colour colourOf(const test::Rgba& p) {
    if (p.r > 200 && p.g < 50 && p.b < 50) return Colour::red;
    if (p.g > 200 && p.r < 50 && p.b < 50) return Colour::green;
    if (p.b > 200 && p.r < 50 && p.g < 50) return Colour::blue;
    return Colour::other;
}

// The window's quadrants, sampled away from the edges between them (a scaled picture blends
// across them over a pixel or two).
void expectQuadrants(const test::GlContext& context) {
    const std::vector<test::Rgba> pixels = context.readPixels();
    auto at = [&](int x, int y) { return colourOf(pixels[size_t(y) * windowSide + x]); };
    const int q = windowSide / 4;
    EXPECT_EQ(at(q, q), Colour::green);
    EXPECT_EQ(at(q, 3 * q), Colour::green);
    EXPECT_EQ(at(3 * q, q), Colour::red);
    EXPECT_EQ(at(3 * q, 3 * q), Colour::blue);
    // The corners too: the picture fills the window.
    EXPECT_EQ(at(0, 0), Colour::green);
    EXPECT_EQ(at(windowSide - 1, windowSide - 1), Colour::blue);
    EXPECT_EQ(at(windowSide - 1, 0), Colour::red);
}

// Every pair of an item of `a` with an item of `b`.
template <typename A, typename B>
std::vector<std::pair<A, B>> cartesian(const std::vector<A>& a, const std::vector<B>& b) {
    std::vector<std::pair<A, B>> pairs;
    for (const A& x : a) {
        for (const B& y : b) pairs.emplace_back(x, y);
    }
    return pairs;
}

}  // namespace

TEST(SceneTarget, ThePictureReachesTheWindowInPlaceAtEveryScaleAndSampleCount) {
    test::GlContext context(windowSide, windowSide, 0);
    ASSERT_TRUE(context.ok());
    const std::vector<int> offered = SceneTarget::samplesOffered();
    struct Case {
        int side;
        int samples;
    };
    const std::vector<Case> cases = {{64, 0}, {64, 4}, {32, 0}, {32, 4}, {23, 0}, {23, 4}, {1, 0}};
    // The plain copy (nullopt), then each pass alone and both.
    const std::vector<std::optional<PostPasses::Choice>> presentations = {
        std::nullopt, PostPasses::Choice{true, false}, PostPasses::Choice{false, true},
        PostPasses::Choice{true, true}};
    std::unique_ptr<PostPasses> post;
    {
        test::ScopedCwd cwd(UMBRA_SOURCE_DIR);
        post = std::make_unique<PostPasses>();
    }
    SceneTarget target;
    for (const auto& [c, presentation] : cartesian(cases, presentations)) {
        SCOPED_TRACE(std::to_string(c.side) + " px, " + std::to_string(c.samples) + " samples, " +
                     (presentation ? std::string("fxaa ") + (presentation->fxaa ? "on" : "off") +
                                         ", sharpening " + (presentation->sharpen ? "on" : "off")
                                   : std::string("plain")));
        target.prepare({c.side, c.side}, c.samples);
        ASSERT_TRUE(target.offscreen());
        EXPECT_EQ(target.size(), glm::ivec2(c.side, c.side));
        if (c.samples == 0 || offered.empty()) {
            EXPECT_EQ(target.samples(), 0);
        } else {
            EXPECT_GE(target.samples(), c.samples);
        }
        target.begin({windowSide, windowSide});
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], c.side);
        EXPECT_EQ(viewport[3], c.side);
        paintQuadrants({c.side, c.side});
        if (presentation) {
            post->present(target, {windowSide, windowSide}, *presentation);
        } else {
            target.present({windowSide, windowSide});
        }
        if (c.side > 1) expectQuadrants(context);
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], windowSide);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    target.release();
    post.reset();
    EXPECT_TRUE(context.debugMessages.empty());
}

// Catches a released target that still takes the request it had for granted: a game restarted in
// the same process at the same size would draw into the window, or into deleted names.
TEST(SceneTarget, ReleasedThenPreparedAtTheSameRequestDrawsThroughTheTargetAgain) {
    test::GlContext context(windowSide, windowSide, 0);
    ASSERT_TRUE(context.ok());
    for (const int samples : {0, 4}) {
        SCOPED_TRACE(std::to_string(samples) + " samples");
        SceneTarget target;
        target.prepare({32, 32}, samples);
        ASSERT_TRUE(target.offscreen());
        target.release();
        EXPECT_FALSE(target.offscreen());
        target.prepare({32, 32}, samples);
        ASSERT_TRUE(target.offscreen());
        EXPECT_EQ(target.size(), glm::ivec2(32, 32));
        target.begin({windowSide, windowSide});
        paintQuadrants({32, 32});
        target.present({windowSide, windowSide});
        expectQuadrants(context);
        target.release();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(context.debugMessages.empty());
}

TEST(SceneTarget, ASizeTheDriverCannotTakeFallsBackToTheWindowWithOneLine) {
    test::GlContext context(windowSide, windowSide, 0);
    ASSERT_TRUE(context.ok());
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);

    std::ostringstream printed;
    std::streambuf* previous = std::cout.rdbuf(printed.rdbuf());
    SceneTarget target;
    target.prepare({largest + 1, 8}, 4);
    target.prepare({largest + 1, 8}, 4);  // the same request again: no second line
    std::cout.rdbuf(previous);

    EXPECT_FALSE(target.offscreen());
    EXPECT_EQ(printed.str(), "ERROR: The graphics driver cannot draw the scene at " +
                                 std::to_string(largest + 1) + "x8 off-screen (at most " +
                                 std::to_string(largest) +
                                 " a side). Drawing into the window instead.\n");
    // Drawn straight into the window, at the window's size: the picture is still there.
    target.begin({windowSide, windowSide});
    paintQuadrants({windowSide, windowSide});
    target.present({windowSide, windowSide});
    expectQuadrants(context);

    // More samples than the driver has are capped, not refused.
    target.prepare({16, 16}, 64);
    EXPECT_TRUE(target.offscreen());
    EXPECT_LE(target.samples(), SceneTarget::maxSamples());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    target.release();
}
