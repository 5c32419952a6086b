// Text renderer: real FreeType on a real TrueType font, real glyph textures, the real atlas and
// draws under Xvfb, checked by reading pixels back. The drawing tests run on both paths: from the
// glyph atlas and glyph by glyph.
#include "overlay/text_renderer.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <sstream>

#include "support/gl_context.h"
#include "support/process.h"

namespace {

constexpr const char* systemFont =
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr int windowSize = 128;
const glm::vec3 textColour(1.0f, 0.5f, 0.25f);

using test::readFile;

// A window with the HUD program (its projection set as start-up does) and a renderer built from a
// font placed where the game looks for it, in a scratch directory. The parameter is `useAtlas`.
class TextRendererTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        hud = std::make_shared<Shader>("HUD.vert", "HUD.frag");
        hud->use();
        hud->setUniform("projection",
                        glm::ortho(0.0f, float(windowSize), 0.0f, float(windowSize), -1.0f, 1.0f));
        const std::string font = readFile(systemFont);
        ASSERT_FALSE(font.empty()) << systemFont;
        fontDir.write("assets/fonts/arial.ttf", font);
        test::ScopedCwd cwd(fontDir.path());
        renderer = TextRenderer(hud);
        renderer.useAtlas = GetParam();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Pixels of `text` drawn alone on a cleared window.
    std::vector<test::Rgba> draw(const std::string& text, float x, float y, float scale) {
        glClear(GL_COLOR_BUFFER_BIT);
        renderer.renderText(text, x, y, scale, textColour);
        return gl.readPixels();
    }

    static bool lit(const test::Rgba& p) { return p.r > 0 || p.g > 0 || p.b > 0; }

    test::GlContext gl{windowSize, windowSize};
    std::shared_ptr<Shader> hud;
    test::TempDir fontDir;
    TextRenderer renderer;
};

bool samePixels(const std::vector<test::Rgba>& a, const std::vector<test::Rgba>& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
    }
    return a.size() == b.size();
}

}  // namespace

TEST_P(TextRendererTest, BuildsEveryGlyphOfTheFontAtTheNominalHeight) {
    EXPECT_EQ(renderer.characters.size(), 128u);
    EXPECT_TRUE(renderer.showHelp);
    EXPECT_TRUE(TextRenderer().useAtlas) << "the atlas is the default";
    const Character& capitalH = renderer.characters.at('H');
    EXPECT_NE(capitalH.textureId, 0u);
    // Liberation Sans caps are about 0.69 em: some 180 pixels of a 264-pixel em, sitting on the
    // baseline.
    EXPECT_GT(capitalH.size.y, 150);
    EXPECT_LT(capitalH.size.y, 264);
    EXPECT_NEAR(capitalH.bearing.y, capitalH.size.y, 2);
    EXPECT_GT(capitalH.advance, 0u);
    EXPECT_EQ(capitalH.advance % 64, 0u) << "FreeType rounds hinted advances to whole pixels";
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 1) << "glyph rows are byte-packed and the alignment is left so";
    EXPECT_TRUE(gl.debugMessages.empty());
}

TEST_P(TextRendererTest, GlyphPixelsLieWhereThePenPutsThem) {
    const float x = 20.0f, y = 40.0f, scale = 0.25f;
    // "T" sits on the baseline, "p" hangs below it: together they catch a wrong bearing, a
    // descender not scaled, or a glyph drawn upside down.
    for (const char ch : {'T', 'p'}) {
        SCOPED_TRACE(std::string("glyph ") + ch);
        const Character& g = renderer.characters.at(ch);
        const float left = x + g.bearing.x * scale, right = left + g.size.x * scale;
        const float bottom = y - (g.size.y - g.bearing.y) * scale;
        const float top = bottom + g.size.y * scale;
        const auto pixels = draw(std::string(1, ch), x, y, scale);

        int minX = windowSize, maxX = -1, minY = windowSize, maxY = -1;
        for (int py = 0; py < windowSize; ++py) {
            for (int px = 0; px < windowSize; ++px) {
                if (!lit(pixels[py * windowSize + px])) continue;
                minX = std::min(minX, px), maxX = std::max(maxX, px + 1);
                minY = std::min(minY, py), maxY = std::max(maxY, py + 1);
            }
        }
        EXPECT_NEAR(minX, left, 1.5f);
        EXPECT_NEAR(maxX, right, 1.5f);
        EXPECT_NEAR(minY, bottom, 1.5f);
        EXPECT_NEAR(maxY, top, 1.5f);

        if (ch == 'T') {
            const auto at = [&](float fx, float fy) {
                return pixels[int(fy) * windowSize + int(fx)];
            };
            const test::Rgba bar = at((left + right) / 2, top - 2);
            EXPECT_EQ(bar.r, 255);
            EXPECT_NEAR(bar.g, 128, 1);
            EXPECT_NEAR(bar.b, 64, 1);
            EXPECT_FALSE(lit(at(left + 1, bottom + 1))) << "the T is upside down";
            EXPECT_TRUE(lit(at((left + right) / 2, bottom + 1))) << "the stem ends on the baseline";
        }
    }
    EXPECT_TRUE(gl.debugMessages.empty());
}

TEST_P(TextRendererTest, PenAdvancesByWholePixelsOfGlyphAdvance) {
    const float scale = 0.2f;
    const Character& space = renderer.characters.at(' ');
    const std::uint32_t aAdvance = renderer.characters.at('A').advance;
    const float spaceShift = float(space.advance >> 6) * scale;
    const float aShift = float(aAdvance >> 6) * scale;
    struct Case {
        const char* fault;
        std::string text;
        std::vector<float> aShifts;  // pen positions of lone "A"s giving the same picture
    };
    const Case cases[] = {
        {"a space moves the pen by its advance and draws nothing", " A", {spaceShift}},
        {"a code above 127 draws nothing and leaves the pen",
         "\xC3"
         "A",
         {0.0f}},
        {"glyphs follow one another by whole-pixel advances", "AA", {0.0f, aShift}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const auto actual = draw(c.text, 10.0f, 40.0f, scale);
        glClear(GL_COLOR_BUFFER_BIT);
        for (float shift : c.aShifts) {
            renderer.renderText("A", 10.0f + shift, 40.0f, scale, textColour);
        }
        EXPECT_TRUE(samePixels(actual, gl.readPixels()));
    }
    // The unknown code was given an empty entry: no texture, no size, no advance.
    ASSERT_EQ(renderer.characters.count(char(0xC3)), 1u);
    const Character& unknown = renderer.characters.at(char(0xC3));
    EXPECT_EQ(unknown.textureId, 0u);
    EXPECT_EQ(unknown.size, glm::ivec2(0));
    EXPECT_EQ(unknown.advance, 0u);
    EXPECT_EQ(renderer.characters.size(), 129u);
}

// Catches small text drawn from the 264-pixel glyphs (a stem of an 8-pixel "l" is read at one
// texel in thirty-three, so it fades or vanishes), sets not kept or kept without bound, and large
// text drawn from a set of its own when the 264-pixel glyphs do.
TEST_P(TextRendererTest, SmallTextIsDrawnFromGlyphsOfItsOwnSize) {
    struct Case {
        float pixels;     // the drawn glyph height: 264 x scale
        int expectedSet;  // the pixel height of the set drawn from; 0: the 264-pixel glyphs
    };
    const Case cases[] = {{8.0f, 8}, {8.4f, 8}, {13.7f, 14}, {132.0f, 132}, {140.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        const float scale = c.pixels / 264.0f;
        const SizedGlyphs* set = renderer.glyphsForScale(scale);
        EXPECT_EQ(set != nullptr ? set->pixelHeight : 0, c.expectedSet);
    }
    // At 8 pixels the window shows FreeType's own 8-pixel rendering of each glyph, texel for
    // pixel, at the pen's whole pixel.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, systemFont, 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, 8);
    for (const char code : std::string("elm")) {
        SCOPED_TRACE(std::string("glyph ") + code);
        ASSERT_EQ(FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER), 0);
        const FT_GlyphSlot slot = face->glyph;
        const auto pixels = draw(std::string(1, code), 10.0f, 20.0f, 8.0f / 264.0f);
        int largest = 0, inked = 0;
        for (int row = 0; row < int(slot->bitmap.rows); ++row) {
            for (int column = 0; column < int(slot->bitmap.width); ++column) {
                const int expected = slot->bitmap.buffer[row * slot->bitmap.pitch + column];
                const int x = 10 + slot->bitmap_left + column, y = 20 + slot->bitmap_top - 1 - row;
                largest = std::max(largest, std::abs(pixels[y * windowSize + x].r - expected));
                inked += expected > 0;
            }
        }
        EXPECT_GT(inked, 6);
        EXPECT_LE(largest, 2);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // Thirty sizes drawn one after another: the last 24 are kept, the earliest went.
    for (int height = 20; height < 50; ++height) renderer.glyphsForScale(float(height) / 264.0f);
    EXPECT_EQ(renderer.sizedGlyphs.size(), TextRenderer::keptGlyphSizes);
    EXPECT_EQ(renderer.sizedGlyphs.count(49), 1u);
    EXPECT_EQ(renderer.sizedGlyphs.count(26), 1u);
    EXPECT_EQ(renderer.sizedGlyphs.count(25), 0u);
    EXPECT_EQ(renderer.sizedGlyphs.count(8), 0u);
    // A kept set is drawn from again, not made anew.
    const SizedGlyphs* kept = renderer.glyphsForScale(30.0f / 264.0f);
    ASSERT_NE(kept, nullptr);
    const GLuint atlas = kept->atlas;
    renderer.renderText("Time", 2.0f, 30.0f, 30.0f / 264.0f, textColour);
    EXPECT_EQ(GLuint(renderer.sizedGlyphs.at(30).atlas), atlas);
    EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
}

TEST_P(TextRendererTest, LeavesBlendingOffAndNothingBoundWhateverItDrew) {
    for (const std::string text : {"", "Time: 1.5"}) {
        SCOPED_TRACE("text \"" + text + "\"");
        GLuint otherArray = 0, otherTexture = 0;
        glGenVertexArrays(1, &otherArray);
        glGenTextures(1, &otherTexture);
        glBindVertexArray(otherArray);
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, otherTexture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, otherTexture);
        glDisable(GL_BLEND);

        const auto pixels = draw(text, 5.0f, 60.0f, 0.1f);

        int litCount = 0;
        for (const auto& p : pixels) litCount += lit(p);
        EXPECT_EQ(litCount > 0, !text.empty());
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the frame's fixed state";
        GLint boundArray = -1, boundTexture = -1, activeUnit = 0, program = 0, buffer = -1;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
        EXPECT_EQ(buffer, 0);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &boundArray);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(boundArray, 0);
        EXPECT_EQ(boundTexture, 0);
        EXPECT_EQ(activeUnit, GL_TEXTURE0);
        EXPECT_EQ(GLuint(program), hud->handle);
        glActiveTexture(GL_TEXTURE3);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
        EXPECT_EQ(GLuint(boundTexture), otherTexture) << "other units are not touched";
        glActiveTexture(GL_TEXTURE0);
        glDeleteTextures(1, &otherTexture);
        glDeleteVertexArrays(1, &otherArray);
    }
    EXPECT_TRUE(gl.debugMessages.empty());
}

TEST(TextRendererFont, MissingFontIsReportedAndLeavesAnEmptyGlyphSet) {
    test::GlContext gl(32, 32);
    ASSERT_TRUE(gl.ok());
    auto hud = std::make_shared<Shader>("HUD.vert", "HUD.frag");
    test::TempDir empty;
    testing::internal::CaptureStdout();
    TextRenderer renderer = [&] {
        test::ScopedCwd cwd(empty.path());
        return TextRenderer(hud);
    }();
    const std::string output = testing::internal::GetCapturedStdout();

    std::string expected = "ERROR::FREETYPE: Failed to load font\n";
    for (int i = 0; i < 128; ++i) expected += "ERROR::FREETYTPE: Failed to load Glyph\n";
    EXPECT_EQ(output, expected);
    EXPECT_TRUE(renderer.characters.empty());

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.renderText("Press E", 2.0f, 10.0f, 0.1f, textColour);
    for (const auto& p : gl.readPixels()) ASSERT_EQ(p.r + p.g + p.b, 0);
    EXPECT_TRUE(gl.debugMessages.empty());
}

namespace {

// A renderer built from a font file of the repository placed where the game looks for it, on a
// window with the HUD program; keeps what the build printed.
struct FixtureFontRenderer {
    explicit FixtureFontRenderer(const std::string& fixture) {
        hud = std::make_shared<Shader>("HUD.vert", "HUD.frag");
        hud->use();
        hud->setUniform("projection",
                        glm::ortho(0.0f, float(windowSize), 0.0f, float(windowSize), -1.0f, 1.0f));
        fontDir.write("assets/fonts/arial.ttf", readFile(fixture));
        test::ScopedCwd cwd(fontDir.path());
        ::testing::internal::CaptureStdout();
        renderer = TextRenderer(hud);
        printed = ::testing::internal::GetCapturedStdout();
    }
    bool drawsSomething(const std::string& text, float x, float y, float scale,
                        const test::GlContext& gl) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer.renderText(text, x, y, scale, textColour);
        const auto pixels = gl.readPixels();
        return std::any_of(pixels.begin(), pixels.end(),
                           [](const test::Rgba& p) { return p.r > 0 || p.g > 0 || p.b > 0; });
    }
    std::shared_ptr<Shader> hud;
    test::TempDir fontDir;
    TextRenderer renderer;
    std::string printed;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// Catches: a named pipe in the font's place, whose open waited for a writer before the first
// frame, or /dev/zero, read for ever; each is reported as a font that cannot be loaded.
TEST(TextRendererFont, APipeOrADeviceInTheFontsPlaceIsReportedAsMissing) {
    test::TempDir dir;
    dir.write("pipe/assets/fonts/.keep", "");
    ASSERT_EQ(mkfifo(dir.file("pipe/assets/fonts/arial.ttf").c_str(), 0600), 0);
    dir.write("zero/assets/fonts/.keep", "");
    ASSERT_EQ(symlink("/dev/zero", dir.file("zero/assets/fonts/arial.ttf").c_str()), 0);
    std::string expected = "ERROR::FREETYPE: Failed to load font\n";
    for (int i = 0; i < 128; ++i) expected += "ERROR::FREETYTPE: Failed to load Glyph\n";
    for (const char* place : {"pipe", "zero"}) {
        SCOPED_TRACE(place);
        test::ScopedCwd cwd(dir.file(place));
        testing::internal::CaptureStdout();
        const std::map<char, GlyphBitmap> glyphs = rasteriseFont("assets/fonts/arial.ttf");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
        EXPECT_TRUE(glyphs.empty());
    }
}

// Glyphs far larger than the 264-pixel size: a malformed font found by fuzzing (most glyphs
// 6891 x 438 pixels, 128 of them some 380 MB of coverage) and a sound font with one glyph 30 em
// wide (tools/make_fuzz_seeds.py --fixtures). Catches the bound missing (the glyph kept, its
// megabytes of coverage with it), a refusal without its line, or a refused glyph that still
// takes the text down with it.
TEST(TextRendererFont, GlyphsFarLargerThanTheirSizeAreLeftOutWithALineEach) {
    test::GlContext gl(windowSize, windowSize);
    ASSERT_TRUE(gl.ok());
    struct Case {
        const char* fixture;
        std::string refused;  // codes refused, each with its line
        std::string kept;     // codes kept, drawn
    };
    const std::vector<Case> cases = {
        {"tests/fixtures/huge_glyphs.ttf", "CHW", ""},
        {"tests/fixtures/oversized_glyph.ttf", "W", "I"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        FixtureFontRenderer font(c.fixture);
        for (const char code : c.refused) {
            EXPECT_EQ(font.renderer.characters.count(code), 0u) << code;
            const std::string line = "ERROR::FREETYPE: Glyph " + std::to_string(int(code)) + " is ";
            const auto lines = linesOf(font.printed);
            EXPECT_EQ(
                std::count_if(lines.begin(), lines.end(),
                              [&](const std::string& l) {
                                  return l.rfind(line, 0) == 0 &&
                                         l.find("far larger than its size of 264: left out") !=
                                             std::string::npos;
                              }),
                1)
                << font.printed;
        }
        for (const auto& [code, glyph] : font.renderer.characters) {
            EXPECT_LE(std::size_t(glyph.size.x) * std::size_t(glyph.size.y), maxGlyphCoverage)
                << int(code);
        }
        for (const bool atlas : {true, false}) {
            font.renderer.useAtlas = atlas;
            // The refused glyph neither draws nor moves the pen: the kept one stays at x = 2.
            EXPECT_FALSE(font.drawsSomething(c.refused, 2.0f, 10.0f, 0.1f, gl));
            if (!c.kept.empty()) {
                EXPECT_TRUE(font.drawsSomething(c.refused + c.kept, 2.0f, 10.0f, 0.1f, gl));
                EXPECT_GT(font.renderer.characters.at(c.kept[0]).size.x, 0);
            }
        }
        EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
    }
}

// Glyphs just inside the bound, every code a square of some 515 pixels
// (tools/make_fuzz_seeds.py --fixtures): packed, they need a texture far taller than any the
// driver takes. Catches the atlas upload failing (an OpenGL error and no text at all) instead of
// drawing glyph by glyph.
TEST(TextRendererFont, GlyphsTooLargeForOneTextureAreDrawnGlyphByGlyph) {
    test::GlContext gl(windowSize, windowSize);
    ASSERT_TRUE(gl.ok());
    FixtureFontRenderer font("tests/fixtures/large_glyphs.ttf");
    const glm::ivec2 size = font.renderer.characters.at('C').size;
    ASSERT_GT(size.x, 500);
    ASSERT_GT(size.y, 500);
    ASSERT_LE(std::size_t(size.x) * std::size_t(size.y), maxGlyphCoverage);
    EXPECT_EQ(font.renderer.characters.size(), 128u);
    EXPECT_EQ(font.renderer.atlasTexture, 0u);
    ASSERT_TRUE(font.renderer.useAtlas);
    EXPECT_TRUE(font.drawsSomething("C", 0.0f, 10.0f, 0.01f, gl)) << "no text drawn";
    EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
}

// Catches: glyph textures, the atlas or the vertex objects left behind when the renderer is
// emptied (the shut-down empties the process-wide one), or deleted by a moved-from renderer.
TEST(TextRendererObjects, GoWithTheRendererThatHoldsThem) {
    test::GlContext gl(32, 32);
    ASSERT_TRUE(gl.ok());
    auto hud = std::make_shared<Shader>("HUD.vert", "HUD.frag");
    test::TempDir fontDir;
    fontDir.write("assets/fonts/arial.ttf", readFile(systemFont));
    TextRenderer built = [&] {
        test::ScopedCwd cwd(fontDir.path());
        return TextRenderer(hud);
    }();
    std::vector<GLuint> textures{built.atlasTexture, built.backingTexture};
    for (const GlTexture& glyph : built.glyphTextures) textures.push_back(glyph);
    const GLuint vertexArray = built.vertexArray, vertexBuffer = built.vertexBuffer;
    ASSERT_EQ(textures.size(), 130u);
    built.renderText("Hg", 2.0f, 10.0f, 0.1f, textColour);  // binds the atlas' vertex objects

    TextRenderer holder;
    holder = std::move(built);
    built = TextRenderer();  // the moved-from renderer holds nothing to delete
    for (GLuint texture : textures) EXPECT_TRUE(glIsTexture(texture)) << texture;
    EXPECT_TRUE(glIsVertexArray(vertexArray));
    EXPECT_TRUE(glIsBuffer(vertexBuffer));
    EXPECT_EQ(holder.characters.at('H').textureId, textures[2 + 'H']);

    holder = TextRenderer();
    for (GLuint texture : textures) EXPECT_FALSE(glIsTexture(texture)) << texture;
    EXPECT_FALSE(glIsVertexArray(vertexArray));
    EXPECT_FALSE(glIsBuffer(vertexBuffer));
    EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
}

// Embedded bitmaps of a font arrive in other layouts than rendered outlines; each must become
// width x rows bytes of coverage, top row first, read only from the rows the bitmap holds. Each
// buffer here is exactly |pitch| x rows bytes, so treating it as width x rows bytes (the raw
// upload) would read past its end and show garbage in the texture.
TEST(GlyphUpload, EveryBitmapLayoutBecomesPackedTopFirstCoverage) {
    test::GlContext gl(16, 16);
    ASSERT_TRUE(gl.ok());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    struct Case {
        const char* name;
        unsigned char mode;
        unsigned width, rows;
        int pitch;
        std::vector<unsigned char> buffer;
        std::vector<unsigned char> coverage;
    };
    const Case cases[] = {
        {"mono, 10 pixels in 2 bytes per row",
         FT_PIXEL_MODE_MONO,
         10,
         2,
         2,
         {0xA0, 0x40, 0xFF, 0xC0},
         {255, 0, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
        {"gray rows padded to 4 bytes",
         FT_PIXEL_MODE_GRAY,
         3,
         2,
         4,
         {1, 2, 3, 99, 4, 5, 6, 99},
         {1, 2, 3, 4, 5, 6}},
        {"gray rows flowing upwards", FT_PIXEL_MODE_GRAY, 2, 2, -2, {7, 8, 9, 10}, {9, 10, 7, 8}},
        {"2-bit gray", FT_PIXEL_MODE_GRAY2, 4, 1, 1, {0x1B}, {0, 85, 170, 255}},
        {"4-bit gray", FT_PIXEL_MODE_GRAY4, 3, 1, 2, {0x0F, 0x80}, {0, 255, 136}},
        {"colour gives its alpha",
         FT_PIXEL_MODE_BGRA,
         2,
         1,
         8,
         {1, 2, 3, 40, 5, 6, 7, 200},
         {40, 200}},
        {"mono rows shorter than the width needs",
         FT_PIXEL_MODE_MONO,
         12,
         1,
         1,
         {0xFF},
         std::vector<unsigned char>(12, 0)},
        {"LCD subpixels carry no single coverage", FT_PIXEL_MODE_LCD, 2, 1, 2, {50, 60}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> buffer = c.buffer;  // exactly what the bitmap owns
        FT_Bitmap bitmap{};
        bitmap.width = c.width;
        bitmap.rows = c.rows;
        bitmap.pitch = c.pitch;
        bitmap.buffer = buffer.data();
        bitmap.num_grays = c.mode == FT_PIXEL_MODE_GRAY ? 256 : 0;
        bitmap.pixel_mode = c.mode;
        EXPECT_EQ(glyphCoverage(bitmap), c.coverage);

        const GlTexture texture = uploadGlyph(bitmap);
        std::vector<unsigned char> uploaded(c.width * c.rows, 0xEE);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, uploaded.data());
        EXPECT_EQ(uploaded, c.coverage);
    }
    EXPECT_TRUE(gl.debugMessages.empty());
}

// Catches: text drawn under whatever depth state the frame left. The particle pass leaves
// GL_LESS with depth writes on; all quads of a line share one depth, so a glyph's transparent
// corner would hide the part of the next glyph it overlaps. Level geometry close to the eye lies
// far nearer than the middle of the depth range.
TEST_P(TextRendererTest, DepthLeftByThePassBeforeChangesNoPixel) {
    // The pairs of this font whose quads overlap the next glyph's ink: an underscore or a
    // bracket reaches over the hook of the 'j' after it, as does a 'y'.
    const std::string text = "_j(jyj__";
    const Character& underscore = renderer.characters.at('_');
    const Character& j = renderer.characters.at('j');
    ASSERT_GT(underscore.bearing.x + underscore.size.x, int(underscore.advance >> 6) + j.bearing.x)
        << "no overlap to test";

    glDisable(GL_DEPTH_TEST);
    const auto reference = draw(text, 4.0f, 50.0f, 0.15f);
    struct Case {
        const char* left;
        GLenum depthFunc;
        double depth;
    };
    const Case cases[] = {
        {"GL_LESS and depth writes, as the particle pass leaves them", GL_LESS, 1.0},
        {"the level's depth close to the eye", GL_LEQUAL, 0.05},
        {"GL_LESS, depth writes and geometry close to the eye", GL_LESS, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(c.depthFunc);
        glDepthMask(GL_TRUE);
        glClearDepth(c.depth);
        glClear(GL_DEPTH_BUFFER_BIT);
        EXPECT_TRUE(samePixels(draw(text, 4.0f, 50.0f, 0.15f), reference));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    }
    glDepthFunc(GL_LEQUAL);
    glClearDepth(1.0);
    EXPECT_TRUE(gl.debugMessages.empty());
}

INSTANTIATE_TEST_SUITE_P(BothPaths, TextRendererTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Atlas" : "GlyphTextures";
                         });

// Catches: glyphs packed over one another or past the atlas, a border that is not the glyph's
// edge (linear filtering at a glyph's edge would read its neighbour).
TEST(GlyphAtlas, EveryGlyphHasItsOwnPlaceWithItsEdgeAround) {
    struct Case {
        const char* what;
        std::map<char, glm::ivec2> sizes;
        int width;
    };
    const Case cases[] = {
        {"one per shelf", {{'a', {5, 3}}, {'b', {5, 4}}, {'c', {5, 2}}}, 8},
        {"several per shelf, mixed heights, empty glyphs left out",
         {{'a', {3, 7}}, {'b', {2, 2}}, {'c', {0, 5}}, {'d', {4, 0}}, {'e', {6, 3}}, {'f', {1, 1}}},
         12},
        {"a glyph wider than the requested width", {{'a', {20, 2}}, {'b', {3, 3}}}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AtlasLayout layout = packAtlas(c.sizes, c.width);
        std::vector<int> owner(std::size_t(layout.width) * std::size_t(layout.height), 0);
        for (const auto& [code, size] : c.sizes) {
            const bool hasPixels = size.x > 0 && size.y > 0;
            ASSERT_EQ(layout.origin.count(code), hasPixels ? 1u : 0u) << code;
            if (!hasPixels) continue;
            const glm::ivec2 o = layout.origin.at(code);
            // The glyph and its one-texel border.
            ASSERT_GE(o.x - 1, 0);
            ASSERT_GE(o.y - 1, 0);
            ASSERT_LE(o.x + size.x + 1, layout.width);
            ASSERT_LE(o.y + size.y + 1, layout.height);
            for (int y = o.y - 1; y <= o.y + size.y; ++y) {
                for (int x = o.x - 1; x <= o.x + size.x; ++x) {
                    int& cell = owner[std::size_t(y) * std::size_t(layout.width) + std::size_t(x)];
                    EXPECT_EQ(cell, 0) << code << " overlaps " << char(cell);
                    cell = code;
                }
            }
        }
    }

    // The real font: the atlas texture holds each glyph's texture, its border the nearest edge.
    test::GlContext gl(16, 16);
    ASSERT_TRUE(gl.ok());
    const TextRenderer renderer(std::make_shared<Shader>("HUD.vert", "HUD.frag"));
    ASSERT_EQ(renderer.characters.size(), 128u);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const glm::ivec2 atlasSize = renderer.atlasSize;
    std::vector<unsigned char> atlas(std::size_t(atlasSize.x) * std::size_t(atlasSize.y));
    glBindTexture(GL_TEXTURE_2D, renderer.atlasTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.data());
    int glyphs = 0;
    for (const auto& [code, g] : renderer.characters) {
        if (g.size.x == 0 || g.size.y == 0) continue;
        SCOPED_TRACE(std::string("glyph ") + code);
        std::vector<unsigned char> own(std::size_t(g.size.x) * std::size_t(g.size.y));
        glBindTexture(GL_TEXTURE_2D, g.textureId);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, own.data());
        const glm::vec4 uv = renderer.atlasCoords[std::size_t(code)];
        const glm::ivec2 origin = glm::ivec2(glm::round(glm::vec2(uv) * glm::vec2(atlasSize)));
        EXPECT_EQ(glm::ivec2(glm::round(glm::vec2(uv.z, uv.w) * glm::vec2(atlasSize))),
                  origin + g.size);
        int wrong = 0;
        for (int y = -1; y <= g.size.y; ++y) {
            for (int x = -1; x <= g.size.x; ++x) {
                const int ox = std::clamp(x, 0, g.size.x - 1), oy = std::clamp(y, 0, g.size.y - 1);
                wrong += atlas[std::size_t(origin.y + y) * std::size_t(atlasSize.x) +
                               std::size_t(origin.x + x)] !=
                         own[std::size_t(oy) * std::size_t(g.size.x) + std::size_t(ox)];
            }
        }
        EXPECT_EQ(wrong, 0);
        ++glyphs;
    }
    EXPECT_GT(glyphs, 90);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_TRUE(gl.debugMessages.empty());
}
