// The edge smoothing and the sharpening upscale on the real driver, judged on pictures drawn for
// them: a hard shallow edge has its stair steps reduced while everything away from it keeps its
// exact colour; a step below the smoothing's threshold is left alone; the sharpening upscale
// raises an edge's contrast over the plain linear upscale and keeps flat areas as they are.
#include "app/render/post_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/gl_context.h"
#include "support/process.h"

namespace {

constexpr int windowSide = 64;

// The line the edge follows, in window pixels: y = 16 + x / 4 (through NDC (-1, -0.5) and
// (1, 0)); shallow, so without smoothing it climbs in steps four pixels long.
double edgeHeight(double x) {
    return 16.0 + x / 4.0;
}

class PostPassPictures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.ok());
        test::ScopedCwd cwd(UMBRA_SOURCE_DIR);
        post = std::make_unique<PostPasses>();
        // Everything below the line in one colour: one triangle whose only edge in view is it.
        fill = Shader::fromText(
            "#version 430 core\n"
            "void main() {\n"
            "    const vec2 corners[3] = vec2[](vec2(-5.0, -1.5), vec2(5.0, 1.0), vec2(0.0, "
            "-10.0));\n"
            "    gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);\n"
            "}\n",
            "#version 430 core\n"
            "uniform vec3 tint;\n"
            "out vec4 colour;\n"
            "void main() { colour = vec4(tint, 1.0); }\n");
        glGenVertexArrays(1, &vertexArray);
    }
    void TearDown() override {
        glDeleteVertexArrays(1, &vertexArray);
        target.release();
        post.reset();
        fill.reset();
        EXPECT_TRUE(context.debugMessages.empty()) << context.debugMessages.front();
    }

    // The edge drawn into the target at the window's size, background `below` ... `above`, then
    // presented as `choice` asks; the window's pixels.
    std::vector<test::Rgba> edge(glm::vec3 background, glm::vec3 foreground,
                                 PostPasses::Choice choice) {
        target.prepare({windowSide, windowSide}, 0);
        glClearColor(background.r, background.g, background.b, 1.0f);
        target.begin({windowSide, windowSide});
        glClearColor(0, 0, 0, 1);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        fill->use();
        fill->setUniform("tint", foreground);
        glBindVertexArray(vertexArray);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        post->present(target, {windowSide, windowSide}, choice);
        return context.readPixels();
    }

    // Two flat halves side by side in a target of half the window's side, a step of `low` to
    // `high` grey between them, presented; one row of the window, left to right, red channel.
    std::vector<int> halves(float low, float high, PostPasses::Choice choice, int side) {
        target.prepare({side, side}, 0);
        target.begin({windowSide, windowSide});
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, side / 2, side);
        glClearColor(low, low, low, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(side / 2, 0, side - side / 2, side);
        glClearColor(high, high, high, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        post->present(target, {windowSide, windowSide}, choice);
        const std::vector<test::Rgba> pixels = context.readPixels();
        std::vector<int> row;
        for (int x = 0; x < windowSide; ++x)
            row.push_back(pixels[size_t(windowSide / 2) * windowSide + x].r);
        return row;
    }

    test::GlContext context{windowSide, windowSide, 0};
    std::unique_ptr<PostPasses> post;
    std::unique_ptr<Shader> fill;
    GLuint vertexArray = 0;
    SceneTarget target;
};

// Per column, how far the covered colour reaches (the share of each pixel between background and
// foreground, added up the column) against where the line really is; the mean over the columns
// away from the window's sides. A hard edge is off by about a quarter pixel on average, in steps.
double edgeError(const std::vector<test::Rgba>& pixels, int background, int foreground) {
    double error = 0.0;
    int columns = 0;
    for (int x = 4; x < windowSide - 4; ++x) {
        double covered = 0.0;
        for (int y = 0; y < windowSide; ++y) {
            const int r = pixels[size_t(y) * windowSide + x].r;
            covered +=
                std::clamp(double(r - background) / double(foreground - background), 0.0, 1.0);
        }
        error += std::abs(covered - edgeHeight(x + 0.5));
        ++columns;
    }
    return error / columns;
}

bool nearTheEdge(int x, int y) {
    return std::abs(y + 0.5 - edgeHeight(x + 0.5)) < 3.0;
}

TEST_F(PostPassPictures, EdgeSmoothingReducesTheStairStepsAndLeavesFlatAreasExactly) {
    struct Case {
        const char* what;
        glm::vec3 background, foreground;
        bool smoothed;  // whether the edge is strong enough to be smoothed
    };
    const float level = 1.0f / 255.0f;
    const std::vector<Case> cases = {
        {"a strong edge", {0.2f, 0.3f, 0.4f}, {0.9f, 0.8f, 0.7f}, true},
        {"a dark edge on black", {0.0f, 0.0f, 0.0f}, {0.35f, 0.3f, 0.3f}, true},
        {"a step of two levels is no edge",
         {0.5f, 0.5f, 0.5f},
         {0.5f + 2 * level, 0.5f + 2 * level, 0.5f + 2 * level},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<test::Rgba> plain = edge(c.background, c.foreground, {false, false});
        const std::vector<test::Rgba> smooth = edge(c.background, c.foreground, {true, false});
        int changed = 0;
        for (int y = 0; y < windowSide; ++y) {
            for (int x = 0; x < windowSide; ++x) {
                const test::Rgba a = plain[size_t(y) * windowSide + x];
                const test::Rgba b = smooth[size_t(y) * windowSide + x];
                const bool same = a.r == b.r && a.g == b.g && a.b == b.b;
                changed += !same;
                if (!nearTheEdge(x, y)) {
                    EXPECT_TRUE(same) << "flat pixel " << x << ", " << y;
                }
            }
        }
        if (!c.smoothed) {
            EXPECT_EQ(changed, 0);
            continue;
        }
        const int bg = plain[size_t(windowSide - 1) * windowSide].r;  // top left: above the line
        const int fg = plain[0].r;                                    // bottom left: under it
        ASSERT_GT(fg - bg, 40);
        const double before = edgeError(plain, bg, fg);
        const double after = edgeError(smooth, bg, fg);
        EXPECT_GT(before, 0.15) << "the plain edge is stair-stepped";
        EXPECT_LT(after, 0.6 * before) << "plain " << before;
        EXPECT_GT(changed, windowSide / 2) << "pixels along the edge are blended";
    }
}

TEST_F(PostPassPictures, SharpeningUpscaleRaisesEdgeContrastAndKeepsFlatAreas) {
    struct Case {
        const char* what;
        float low, high;
    };
    const std::vector<Case> cases = {
        {"mid greys", 0.35f, 0.6f},
        {"dark greys", 0.08f, 0.25f},
    };
    const auto steepest = [](const std::vector<int>& row) {
        int most = 0;
        for (size_t x = 1; x < row.size(); ++x)
            most = std::max(most, std::abs(row[x] - row[x - 1]));
        return most;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> plain = halves(c.low, c.high, {false, false}, windowSide / 2);
        const std::vector<int> sharp = halves(c.low, c.high, {false, true}, windowSide / 2);
        // Flat away from the step (it sits at x = 32; the filter reaches 2 window pixels per
        // source texel, the linear scale one more).
        for (int x = 0; x < windowSide; ++x) {
            if (std::abs(x - windowSide / 2) > 6) {
                EXPECT_NEAR(sharp[x], plain[x], 1) << "x " << x;
            }
        }
        EXPECT_GE(steepest(sharp), steepest(plain) * 1.2 + 1) << "plain " << steepest(plain);
        // The sides of the step still hold their own colours.
        EXPECT_NEAR(sharp[2], int(std::lround(c.low * 255)), 1);
        EXPECT_NEAR(sharp[windowSide - 3], int(std::lround(c.high * 255)), 1);

        // At full size there is nothing to scale: the sharpening leaves the picture alone.
        const std::vector<int> full = halves(c.low, c.high, {false, true}, windowSide);
        const std::vector<int> fullPlain = halves(c.low, c.high, {false, false}, windowSide);
        EXPECT_EQ(full, fullPlain);
    }
}

// Catches a present that turns face culling back on after its filters, over the player's choice
// (F): the next frame's scene would be culled although the switch says it is not.
TEST_F(PostPassPictures, TheFiltersLeaveThePlayersFaceCullingAsTheyFoundIt) {
    struct Case {
        const char* what;
        PostPasses::Choice choice;
        int side;  // of the drawn picture; smaller than the window for the sharpening
    };
    const Case cases[] = {
        {"edge smoothing", {true, false}, windowSide},
        {"sharpening upscale", {false, true}, windowSide / 2},
    };
    for (const Case& c : cases) {
        for (const bool faceCulling : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (faceCulling ? ", culling on" : ", culling off"));
            if (faceCulling) {
                glEnable(GL_CULL_FACE);
            } else {
                glDisable(GL_CULL_FACE);
            }
            halves(0.2f, 0.8f, c.choice, c.side);
            EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, faceCulling);
        }
    }
}

}  // namespace
