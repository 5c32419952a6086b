// The text overlay: every string on screen (heads-up display, help screen, end screen) is drawn
// here. At construction the first 128 character codes of one TrueType font are rasterised with
// FreeType; a string is drawn as textured quads in window pixels, with alpha blending, through
// the HUD program. There is no kerning, line breaking or wrapping.
//
// Two ways to draw the same quads, switched at run time by `useAtlas`:
// - the glyph atlas (default): every glyph in one texture, each string's quads uploaded into one
//   buffer and drawn with one call. The software rasterizer keeps command data per change of
//   fragment state, so a bind per glyph costs memory and time there.
// - the reference path: one texture per glyph, and per glyph a bind, a 96-byte buffer update and
//   a six-vertex draw.
// Each atlas glyph carries a one-texel border copied from its edge texels, so linear filtering
// at its edges reads what clamping to the edge reads from a glyph texture of its own: both paths
// give the same picture up to the rounding of texture coordinates.
//
// The HUD program's "projection" uniform must already hold the window's orthographic projection
// (left 0, right = width, bottom 0, top = height, depth -1 … 1); the renderer never sets it.
// Glyph textures, the atlas and the vertex objects belong to the renderer and go with it; the
// process-wide renderer is emptied at shut-down while the context is current.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/gl_name.h"
#include "framework/shader.h"

struct FT_Bitmap_;

// One rasterised glyph.
struct Character {
    GLuint textureId = 0;       // coverage bitmap in the red channel (owned by the renderer's
                                // glyphTextures); 0 for an unknown code
    glm::ivec2 size{0};         // bitmap width and rows in pixels
    glm::ivec2 bearing{0};      // pen to the bitmap's left edge, baseline up to its top edge
    std::uint32_t advance = 0;  // horizontal pen advance in 1/64 pixel
};

// A glyph as FreeType rasterised it, before anything goes to OpenGL: its metrics (texture 0) and
// its coverage, `size.x` × `size.y` bytes, top row first.
struct GlyphBitmap {
    Character metrics;
    std::vector<unsigned char> coverage;
};

// Rasterises codes 0–127 of the TrueType font at `fontPath` at a pixel height of 264. Needs no
// OpenGL. Font problems are printed ("ERROR::FREETYPE: …", one line each) and leave those glyphs
// out; with no font every code is missing. A glyph of more coverage than four squares of the
// pixel height (a broken font's bounding box) is one of those problems, so a font costs at most
// 128 such squares of coverage.
std::map<char, GlyphBitmap> rasteriseFont(const std::string& fontPath);
// The bound: four squares of the 264-pixel height, in bytes of coverage. A sound glyph fits in a
// few squares; a broken font's bounding box can make each glyph megabytes.
inline constexpr std::size_t maxGlyphCoverage = 4 * 264 * 264;

// The box the glyphs of a string cover, in window pixels, under the pen rules of `renderText`:
// every glyph's quad, and the pen from its start to its end. `empty` when the string has no
// glyph with pixels and does not move the pen.
struct TextExtent {
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
    bool empty = true;
};
TextExtent measureText(const std::map<char, Character>& characters, const std::string& text,
                       float x, float y, float scale);

// Where each glyph of a set goes in an atlas `width` texels wide: shelves filled left to right,
// tallest glyphs first, each glyph with a one-texel border on every side. `origin` is the
// glyph's first coverage texel (inside its border); glyphs without pixels get no place.
struct AtlasLayout {
    int width = 0;
    int height = 0;
    std::map<char, glm::ivec2> origin;
};
AtlasLayout packAtlas(const std::map<char, glm::ivec2>& sizes, int width);

// The atlas of a glyph set, 2048 texels wide: its layout (`packAtlas`) and its texels, each
// glyph's coverage with a border repeating its edge texels. No texels when no glyph has pixels or
// the layout is larger than `largestTexture` on a side.
struct AtlasImage {
    AtlasLayout layout;
    std::vector<unsigned char> texels;  // layout.width × layout.height, top row first
};
AtlasImage buildAtlas(const std::map<char, GlyphBitmap>& glyphs, int largestTexture);

class TextRenderer {
public:
    // An empty renderer without GL objects, for the process-wide instance before start-up and
    // after shut-down.
    TextRenderer() = default;
    // Rasterises codes 0–127 of "assets/fonts/arial.ttf" at a pixel height of 264 and builds the
    // glyph textures, the atlas and the vertex objects. Needs a current context. Font problems
    // are printed ("ERROR::FREETYPE: …", one line each) and leave those glyphs out; it always
    // returns. Leaves GL_UNPACK_ALIGNMENT at 1.
    explicit TextRenderer(std::shared_ptr<Shader> shader);

    // Draws `text` with the pen starting at (x, y) in window pixels from the bottom-left corner,
    // glyph sizes multiplied by `scale`, in `colour`. A code without a glyph draws nothing and
    // does not move the pen (it gains an empty entry in `characters`). The text is drawn with
    // the depth test off, so its quads never hide one another whatever depth state the frame
    // left. Makes the HUD program current and selects texture unit 0; leaves blending disabled,
    // the depth test enabled (the frame's fixed state), vertex array 0, texture 0 and no array
    // buffer bound.
    void renderText(const std::string& text, float x, float y, float scale,
                    const glm::vec3& colour);

    std::map<char, Character> characters;  // keys 0–127 for the glyphs that loaded
    std::shared_ptr<Shader> shader;        // the HUD program
    std::vector<GlTexture> glyphTextures;  // the textures of `characters`, in code order
    GlVertexArray vertexArray;
    GlBuffer vertexBuffer;  // one quad: 6 vertices of (x, y, u, v), 96 bytes
    bool showHelp = true;   // the help screen is drawn while set; flipped by the H key
    bool useAtlas = true;   // one atlas and one draw per string; false: a texture per glyph

    GlTexture atlasTexture;  // every glyph's coverage in the red channel; 0 without glyphs,
                             // or when they need more than the largest texture
    glm::ivec2 atlasSize{0};
    // Per code 0–127, the glyph's coverage in the atlas: u, v of its top-left and bottom-right
    // corners (v grows downwards, as in a glyph texture of its own). Zero for codes without one.
    std::array<glm::vec4, 128> atlasCoords{};

private:
    void drawGlyphByGlyph(const std::string& text, float x, float y, float scale);
    void drawFromAtlas(const std::string& text, float x, float y, float scale);

    GlVertexArray atlasVertexArray;
    GlBuffer atlasVertexBuffer;  // a whole string's quads; grows to the longest string
    GLsizeiptr atlasBufferBytes = 0;
    std::vector<float> quadVertices;  // scratch for the quads of one draw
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
GlTexture uploadGlyph(const FT_Bitmap_& bitmap);

// The process-wide text renderer; the game start-up assigns the built one.
extern TextRenderer textRenderer;
