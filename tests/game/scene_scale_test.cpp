// The scene target at a reduced scale in the started game: the upscaled picture lines up with the
// full-size one (no offset, flip or stretch; the lights' scissor rectangles follow the smaller
// viewport), and the HUD stays sharp at the window's own size whatever the scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/render/game_level.h"
#include "app/render/game_scene.h"
#include "lighting/frustum.h"
#include "overlay/text_renderer.h"
#include "physics/look_at_camera.h"
#include "support/game_runner.h"
#include "support/gl_context.h"

namespace {

constexpr int block = 16;  // the side of the squares the pictures are compared in

class SceneScale : public test::InProcessGameSuite {
protected:
    // The scene passes from `camera` through the scene target at `level`, as the window shows it.
    static std::vector<test::Rgba> scene(const LookAtCamera& camera, const RenderLevel& level) {
        test::runningGame().scene->beginTarget(level);
        frustum.update(camera);
        test::runningGame().scene->draw(camera);
        test::runningGame().scene->presentTarget();
        return gl->readPixels();
    }

    // Mean brightness of each block x block square, row by row.
    static std::vector<double> blocks(const std::vector<test::Rgba>& pixels, int shift = 0) {
        std::vector<double> means;
        for (int by = 0; by < size / block; ++by) {
            for (int bx = 0; bx < size / block; ++bx) {
                double sum = 0.0;
                for (int y = by * block; y < (by + 1) * block; ++y) {
                    for (int x = bx * block; x < (bx + 1) * block; ++x) {
                        const int sx = std::clamp(x + shift, 0, size - 1);
                        const test::Rgba& p = pixels[size_t(y) * size + sx];
                        sum += (p.r + p.g + p.b) / 3.0;
                    }
                }
                means.push_back(sum / (block * block));
            }
        }
        return means;
    }

    static double meanDifference(const std::vector<double>& a, const std::vector<double>& b) {
        double sum = 0.0;
        for (size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
        return sum / double(a.size());
    }
};

// Tolerance: the 16-pixel squares of the half-size picture differ from the full-size one's by at
// most 2.5 levels of brightness on average and 24 in any square (edges and texture detail
// average out in a square; the half-size picture loses fine detail only). The same full-size
// picture moved sideways by 4 pixels, which the test also measures, differs by several times
// that: an offset, a flip or a stretch cannot pass.
TEST_F(SceneScale, TheHalfSizePictureLinesUpWithTheFullSizeOne) {
    // The frame harness's route: the views of the level played.
    const std::vector<LevelView>& route = test::runningGame().scene->level->description().views;
    for (size_t k = 0; k < route.size(); ++k) {
        SCOPED_TRACE("waypoint " + std::to_string(k));
        const LookAtCamera camera(route[k].eye, route[k].target);
        const std::vector<test::Rgba> full = scene(camera, {1.0f, 0});
        const std::vector<test::Rgba> half = scene(camera, {0.5f, 0});
        EXPECT_EQ(test::runningGame().scene->target.size(), glm::ivec2(size / 2));

        const std::vector<double> fullBlocks = blocks(full);
        const std::vector<double> halfBlocks = blocks(half);
        const double difference = meanDifference(fullBlocks, halfBlocks);
        double largest = 0.0;
        for (size_t i = 0; i < fullBlocks.size(); ++i) {
            largest = std::max(largest, std::abs(fullBlocks[i] - halfBlocks[i]));
        }
        const double shifted = meanDifference(fullBlocks, blocks(full, 4));
        EXPECT_LE(difference, 2.5) << "shifted by 4 pixels: " << shifted;
        EXPECT_LE(largest, 24.0);
        EXPECT_GT(shifted, 2.0 * difference) << "the view shows too little to tell an offset";
    }
    EXPECT_TRUE(gl->debugMessages.empty()) << gl->debugMessages.front();
}

// The text overlay is drawn after the scene target is shown, at the window's size: the inside of
// its glyphs (pixels of the HUD's own colour) is the same at half scale as at full scale. Drawn
// into the target, the half-size text would come out blurred, without such pixels.
TEST_F(SceneScale, TheHudStaysSharpWhateverTheScale) {
    textRenderer.showHelp = true;
    auto textPixels = [&](float scale) {
        DynamicResolution::Config config = test::runningGame().scene->resolutionConfig;
        config.enabled = false;
        config.maxScale = scale;
        test::runningGame().scene->restartResolution(config);
        test::InProcessGame::frame(0.0);
        std::vector<bool> text;
        for (const test::Rgba& p : gl->readPixels()) {
            // hudColour 0.9 of full in every channel, where a glyph covers the pixel entirely.
            text.push_back(std::abs(p.r - 230) <= 1 && std::abs(p.g - 230) <= 1 &&
                           std::abs(p.b - 230) <= 1);
        }
        return text;
    };
    const std::vector<bool> full = textPixels(1.0f);
    const std::vector<bool> half = textPixels(0.5f);
    EXPECT_EQ(test::runningGame().scene->target.size(), glm::ivec2(size / 2));
    int both = 0, either = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        both += full[i] && half[i];
        either += full[i] || half[i];
    }
    // The timer's and the jump power's glyphs, rasterised at the 12 and 17 pixels they are drawn
    // at, cover some 80 pixels wholly; blurred through the half-size target, few would stay
    // whole and the two sets would part.
    EXPECT_GT(both, 50) << "the HUD's grey glyphs";
    EXPECT_GE(double(both) / double(either), 0.95);
    test::runningGame().scene->restartResolution(test::runningGame().scene->resolutionConfig);
}

}  // namespace
