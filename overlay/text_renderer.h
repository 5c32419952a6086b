// The text overlay: every string on screen (heads-up display, help screen, end screen) is drawn
// here. At construction the first 128 character codes of one TrueType font are rasterised with
// FreeType into one single-channel texture per glyph; a string is then drawn glyph by glyph as
// textured quads in window pixels, with alpha blending, through the HUD program. There is no
// kerning, line breaking or wrapping.
//
// The HUD program's "projection" uniform must already hold the window's orthographic projection
// (left 0, right = width, bottom 0, top = height, depth -1 … 1); the renderer never sets it.
// Glyph textures and the quad's vertex objects live until the context ends.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/shader.h"

struct FT_Bitmap_;

// One rasterised glyph.
struct Character {
    GLuint textureId = 0;       // coverage bitmap in the red channel; 0 for an unknown code
    glm::ivec2 size{0};         // bitmap width and rows in pixels
    glm::ivec2 bearing{0};      // pen to the bitmap's left edge, baseline up to its top edge
    std::uint32_t advance = 0;  // horizontal pen advance in 1/64 pixel
};

class TextRenderer {
public:
    // An empty renderer without GL objects, for the process-wide instance before start-up.
    TextRenderer() = default;
    // Rasterises codes 0–127 of "assets/fonts/arial.ttf" at a pixel height of 264 and builds the
    // quad's vertex objects. Needs a current context. Font problems are printed
    // ("ERROR::FREETYPE: …", one line each) and leave those glyphs out; it always returns.
    // Leaves GL_UNPACK_ALIGNMENT at 1.
    explicit TextRenderer(std::shared_ptr<Shader> shader);

    // Draws `text` with the pen starting at (x, y) in window pixels from the bottom-left corner,
    // glyph sizes multiplied by `scale`, in `colour`. A code without a glyph draws nothing and
    // does not move the pen (it gains an empty entry in `characters`). Makes the HUD program
    // current and selects texture unit 0; leaves blending disabled, vertex array 0 and texture 0
    // bound.
    void renderText(const std::string& text, float x, float y, float scale,
                    const glm::vec3& colour);

    std::map<char, Character> characters;  // keys 0–127 for the glyphs that loaded
    std::shared_ptr<Shader> shader;        // the HUD program
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;  // one quad: 6 vertices of (x, y, u, v), 96 bytes
    bool showHelp = true;     // the help screen is drawn while set; flipped by the H key
};

// A glyph bitmap as FreeType delivers it, turned into tightly packed 8-bit coverage, one byte per
// pixel, top row first: `bitmap.width` × `bitmap.rows` bytes. Outline glyphs arrive that way
// already, but a font's embedded bitmaps may be 1, 2 or 4 bits per pixel or colour, with padded or
// upward rows; uploading their buffer as width × rows bytes would read past its end. Colour glyphs
// give their alpha; a pixel mode without coverage, or rows shorter than the width needs, gives
// zero coverage.
std::vector<unsigned char> glyphCoverage(const FT_Bitmap_& bitmap);

// Uploads a glyph bitmap into a new single-channel texture bound to GL_TEXTURE_2D: its coverage
// in GL_RED, clamped at the edges, linear filtering, no mipmaps. Expects GL_UNPACK_ALIGNMENT 1.
GLuint uploadGlyph(const FT_Bitmap_& bitmap);

// The process-wide text renderer; the game start-up assigns the built one.
extern TextRenderer textRenderer;
