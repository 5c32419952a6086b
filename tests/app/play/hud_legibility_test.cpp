// The overlay as a player reads it, drawn through the real text renderer and HUD program into a
// window without samples (as the game's window is) and read back: every stroke of the help at the
// window sizes a player uses, compared with FreeType's own rendering at the drawn size; the dark
// shadow under the text over a bright scene.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/play/hud.h"
#include "overlay/text_renderer.h"
#include "support/gl_context.h"

namespace {

constexpr const char* gameFont = "assets/fonts/arial.ttf";

// FreeType's rendering of one glyph: coverage top row first, and where it sits from the pen.
struct ReferenceGlyph {
    int width = 0, rows = 0, left = 0, top = 0;
    std::vector<unsigned char> coverage;
    unsigned char at(int x, int y) const { return coverage[size_t(y) * size_t(width) + x]; }
};

class ReferenceFont {
public:
    ReferenceFont() {
        ok = FT_Init_FreeType(&library) == 0 && FT_New_Face(library, gameFont, 0, &face) == 0;
    }
    ~ReferenceFont() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
    ReferenceGlyph glyph(char code, int pixels) {
        ReferenceGlyph g;
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER) != 0) return g;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        g.width = int(bitmap.width);
        g.rows = int(bitmap.rows);
        g.left = face->glyph->bitmap_left;
        g.top = face->glyph->bitmap_top;
        for (int y = 0; y < g.rows; ++y) {
            const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
            g.coverage.insert(g.coverage.end(), row, row + g.width);
        }
        return g;
    }
    bool ok = false;

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// The game's text renderer and HUD program on a window of the given size, projection as the
// frame sets it.
struct HudWindow {
    HudWindow(int width, int height) : gl(width, height, 0) {
        if (!gl.ok()) return;
        auto shader = std::make_shared<Shader>("HUD.vert", "HUD.frag");
        textRenderer = TextRenderer(shader);
        shader->use();
        shader->setUniform("projection",
                           glm::ortho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f));
    }
    ~HudWindow() { textRenderer = TextRenderer(); }
    void clear(const glm::vec3& colour) {
        glClearColor(colour.r, colour.g, colour.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    test::GlContext gl;
};

// The fitted help screen at a window size, as drawHelpScreen draws it.
std::vector<TextLine> fittedHelp(int W, int H) {
    return fitToWindow(helpScreenLines(H, W), textRenderer.characters, W, H);
}

// Columns (x) and rows (y) of a glyph's own box where the reference has solid ink.
struct InkProfile {
    std::vector<bool> columns, rows;
};
InkProfile referenceInk(const ReferenceGlyph& g) {
    InkProfile ink{std::vector<bool>(size_t(g.width)), std::vector<bool>(size_t(g.rows))};
    for (int y = 0; y < g.rows; ++y) {
        for (int x = 0; x < g.width; ++x) {
            if (g.at(x, y) < 160) continue;
            ink.columns[size_t(x)] = true;
            ink.rows[size_t(y)] = true;
        }
    }
    return ink;
}

// Catches strokes of small glyphs dropping out (a glyph rasterised at 264 pixels and filtered down
// to 8 loses whole stems: "Movemen", "(elease to jump)"). For every glyph of every help line, each
// column and each row where FreeType's rendering at the drawn size has solid ink must have ink in
// the window, at the glyph's place give or take a pixel or two of hinting and rounding.
TEST(HudLegibility, EveryStrokeOfTheHelpShowsAtEveryWindowSize) {
    ReferenceFont reference;
    ASSERT_TRUE(reference.ok);
    const glm::ivec2 sizes[] = {{640, 480}, {800, 800}, {1280, 1024}};
    for (const glm::ivec2 size : sizes) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        HudWindow window(size.x, size.y);
        ASSERT_TRUE(window.gl.ok());
        window.clear(glm::vec3(0.0f));
        textRenderer.showHelp = true;
        drawHelpScreen(size.y, size.x);
        const auto pixels = window.gl.readPixels();
        const auto inked = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= size.x || y >= size.y) return false;
            return pixels[size_t(y) * size_t(size.x) + size_t(x)].r >= 80;  // pink's red, 35%
        };

        int glyphs = 0;
        std::vector<std::string> broken;
        for (const TextLine& line : fittedHelp(size.x, size.y)) {
            const int drawnSize = int(std::lround(264.0f * line.scale));
            float pen = line.x;
            for (const char code : line.text) {
                const ReferenceGlyph g = reference.glyph(code, drawnSize);
                const float advance =
                    float(textRenderer.characters.at(code).advance >> 6) * line.scale;
                const InkProfile ink = referenceInk(g);
                if (g.width == 0) {
                    pen += advance;
                    continue;
                }
                ++glyphs;
                // The glyph's box in window pixels, rows counted from the top of the bitmap.
                const int left = int(std::lround(pen)) + g.left;
                const int top = int(std::lround(line.y)) + g.top - 1;
                // The best of a few placements, as hinting and rounding may move it.
                int bestMissing = 1 << 20;
                for (int dy = -2; dy <= 2; ++dy) {
                    for (int dx = -2; dx <= 2; ++dx) {
                        int missing = 0;
                        for (int x = 0; x < g.width; ++x) {
                            if (!ink.columns[size_t(x)]) continue;
                            bool any = false;
                            for (int y = 0; y < g.rows && !any; ++y) {
                                for (int e = -1; e <= 1 && !any; ++e) {
                                    any =
                                        g.at(x, y) >= 160 && inked(left + dx + x + e, top + dy - y);
                                }
                            }
                            missing += !any;
                        }
                        for (int y = 0; y < g.rows; ++y) {
                            if (!ink.rows[size_t(y)]) continue;
                            bool any = false;
                            for (int x = 0; x < g.width && !any; ++x) {
                                for (int e = -1; e <= 1 && !any; ++e) {
                                    any =
                                        g.at(x, y) >= 160 && inked(left + dx + x, top + dy - y + e);
                                }
                            }
                            missing += !any;
                        }
                        bestMissing = std::min(bestMissing, missing);
                    }
                }
                if (bestMissing > 0) {
                    broken.push_back("'" + std::string(1, code) + "' of \"" + line.text + "\" at " +
                                     std::to_string(drawnSize) +
                                     " px: " + std::to_string(bestMissing) + " strokes missing");
                }
                pen += advance;
            }
        }
        EXPECT_GT(glyphs, 300);
        EXPECT_TRUE(broken.empty()) << ::testing::PrintToString(broken);
        EXPECT_TRUE(window.gl.debugMessages.empty()) << window.gl.debugMessages.front();
    }
}

// Catches HUD text without its shadow (thin pink strokes lost over brick), a shadow drawn over
// the text instead of under it, and a shadow that changes the text's own colour.
TEST(HudLegibility, HudTextCarriesADarkShadowOverABrightScene) {
    HudWindow window(800, 800);
    ASSERT_TRUE(window.gl.ok());
    const glm::vec3 brick(0.7f, 0.45f, 0.35f);
    window.clear(brick);
    textRenderer.showHelp = true;
    drawHelpScreen(800, 800);
    const auto pixels = window.gl.readPixels();
    const test::Rgba background = pixels[0];

    int text = 0, solidText = 0, shadow = 0, shadowRightOfText = 0;
    for (int y = 540; y < 800; ++y) {
        for (int x = 0; x < 399; ++x) {
            const test::Rgba& p = pixels[size_t(y) * 800 + size_t(x)];
            const test::Rgba& left = pixels[size_t(y + 1) * 800 + size_t(x - 1 < 0 ? 0 : x - 1)];
            // Pink: red well above green, as the background never is.
            const auto pink = [](const test::Rgba& q) { return q.r > 2 * q.g + 40; };
            if (pink(p)) {
                ++text;
                solidText += p.r == 230 && p.g == 51 && p.b == 102;
            }
            if (p.r < background.r / 2 && p.g < background.g / 2) {
                ++shadow;
                shadowRightOfText += pink(left);
            }
        }
    }
    EXPECT_GT(text, 2000);
    EXPECT_GT(solidText, text / 8) << "the text keeps its colour (0.9, 0.2, 0.4) over its shadow";
    EXPECT_GT(shadow, text / 4);
    EXPECT_GT(shadowRightOfText, shadow / 4) << "the shadow lies right of and below the text";

    // Under the block, between the lines, the scene shows darkened by the backing.
    const auto backed = [&](const test::Rgba& p) {
        return std::abs(p.r - background.r * (1.0f - backingOpacity)) <= 2.0f &&
               std::abs(p.g - background.g * (1.0f - backingOpacity)) <= 2.0f;
    };
    int darkened = 0;
    for (int y = 560; y < 780; ++y) darkened += backed(pixels[size_t(y) * 800 + 6]);
    EXPECT_GT(darkened, 200) << "the column left of the labels, inside the backing";
    EXPECT_FALSE(backed(pixels[size_t(530) * 800 + 200])) << "below the help, no backing";
    EXPECT_TRUE(window.gl.debugMessages.empty()) << window.gl.debugMessages.front();
}

// Catches a block's backing that leaves some of its lines out, runs past the window, or lies over
// the other column's; and backings under lines that are not a block's.
TEST(HudLegibility, BackingsHoldTheirBlocksInsideTheWindow) {
    const auto metrics = [] {
        std::map<char, Character> m;
        for (const auto& [code, glyph] : rasteriseFont(gameFont)) m.emplace(code, glyph.metrics);
        return m;
    }();
    for (const glm::ivec2 size :
         {glm::ivec2(640, 480), glm::ivec2(800, 800), glm::ivec2(1920, 1080)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        HudInput input;
        input.width = size.x;
        input.height = size.y;
        input.cameraPosition = {0.0f, 8.25f, 20.0f};
        input.jumpPower = 2.25f;
        input.renderLevel = "render: 1920x1080 4x MSAA (100%)";
        input.portals = PortalCounters{true, 12, 31, 1200, 14, 2};
        GameState state;
        state.showCullingInfo = true;
        const auto lines = fitToWindow(hudLines(input, state, true), metrics, size.x, size.y);
        const std::vector<Backing> boxes = backings(lines, metrics, size.x, size.y);
        ASSERT_EQ(boxes.size(), 3u) << "the help's two columns and the culling panel";
        for (const Backing& b : boxes) {
            EXPECT_GE(b.left, 0.0f);
            EXPECT_GE(b.bottom, 0.0f);
            EXPECT_LE(b.right, float(size.x));
            EXPECT_LE(b.top, float(size.y));
        }
        EXPECT_TRUE(boxes[0].right < boxes[1].left) << "the help's columns apart";
        for (const TextLine& line : lines) {
            const TextExtent e = measureText(metrics, line.text, line.x, line.y, line.scale);
            const auto holds = [&](const Backing& b) {
                return e.left >= b.left && e.right <= b.right && e.bottom >= b.bottom &&
                       e.top <= b.top;
            };
            const int holders = int(std::count_if(boxes.begin(), boxes.end(), holds));
            EXPECT_EQ(holders, line.block != 0 ? 1 : 0) << line.text;
        }
    }
}

}  // namespace
