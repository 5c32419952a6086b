// The text overlay: every string on screen (heads-up display, help screen, end screen) is drawn
// here. At construction the first 128 character codes of one TrueType font are rasterised with
// FreeType at a pixel height of 264; a string is drawn as textured quads in window pixels, with
// alpha blending, through the HUD program. There is no kerning, line breaking or wrapping.
//
// Glyphs for the size they are drawn at: a 264-pixel glyph filtered down to 8 or 14 pixels with
// linear filtering skips whole stems (a texel in twenty is read). A string drawn with glyphs of at
// most `largestSizedGlyphs` pixels is drawn from a glyph set rasterised at that pixel height (the
// scale times 264, rounded) as FreeType renders that size, its quads on whole pixels so that each
// texel is one pixel. The set is made the first time a size is drawn and kept; the least recently
// drawn of more than `keptGlyphSizes` sets goes. The layout stays the 264-pixel set's: the pen
// moves by its advances, so `measureText` tells where the glyphs go at any size, give or take a
// pixel of rounding and hinting. Larger text is drawn from the 264-pixel set, at most halved.
//
// Two ways to draw the same quads, switched at run time by `useAtlas`:
// - the glyph atlas (default): every glyph of a set in one texture, each string's quads uploaded
//   into one buffer and drawn with one call. The software rasterizer keeps command data per
//   change of fragment state, so a bind per glyph costs memory and time there.
// - the reference path: per glyph a bind, a 96-byte buffer update and a six-vertex draw; the
//   264-pixel set from one texture per glyph, a sized set from its atlas.
// Each atlas glyph carries a one-texel border copied from its edge texels, so linear filtering
// at its edges reads what clamping to the edge reads from a glyph texture of its own: both paths
// give the same picture up to the rounding of texture coordinates.
//
// A shadowed string (`renderShadowedText`, the HUD's) is drawn twice from the same quads: first
// in translucent black, moved right and down by about a sixteenth of its pixel height (a pixel
// at least), then in its colour, so light text reads over a light scene. A block of text (a
// panel, the help) may have a faint dark backing under it (`renderBacking`): a translucent black
// rectangle drawn through the same program from a texture of one full texel.
//
// The HUD program's "projection" uniform must already hold the window's orthographic projection
// (left 0, right = width, bottom 0, top = height, depth -1 … 1); the renderer never sets it.
// Glyph textures, the atlases, the open font and the vertex objects belong to the renderer and go
// with it; the process-wide renderer is emptied at shut-down while the context is current.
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
struct FT_LibraryRec_;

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

// The font file read once for rasterising glyph sets of other sizes, with FreeType's library.
struct OpenFont {
    OpenFont() = default;
    OpenFont(const OpenFont&) = delete;
    OpenFont& operator=(const OpenFont&) = delete;
    ~OpenFont();
    std::string bytes;
    FT_LibraryRec_* library = nullptr;
};

// The glyphs of `codes` rasterised at `pixelHeight` from the font, as a fresh face renders them at
// that size. A glyph that does not load, or of more coverage than four squares of the height, is
// left out.
std::map<char, GlyphBitmap> rasteriseSize(const OpenFont& font, int pixelHeight,
                                          const std::string& codes);

// One glyph set rasterised for one pixel height: metrics at that height (texture 0) and each
// glyph's corners in the set's atlas, as in TextRenderer's own atlas.
struct SizedGlyphs {
    int pixelHeight = 0;
    std::array<Character, 128> glyphs{};
    std::array<glm::vec4, 128> atlasCoords{};
    GlTexture atlas;  // 0: no glyph with pixels, or the atlas would not fit one texture
    std::uint64_t lastDrawn = 0;
};

class TextRenderer {
public:
    // The largest pixel height drawn from a set of its own: above it the 264-pixel glyphs are
    // minified at most twice, which linear filtering does without losing a stroke.
    static constexpr int largestSizedGlyphs = 132;
    // Glyph sets of other sizes kept at once; a frame draws a handful of sizes.
    static constexpr std::size_t keptGlyphSizes = 24;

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
    // The same with a translucent black shadow under the text, to the right and below.
    void renderShadowedText(const std::string& text, float x, float y, float scale,
                            const glm::vec3& colour);
    // How far the shadow of text drawn at `scale` lies to the right and below, in pixels.
    static float shadowOffset(float scale);
    // The opacity of the shadow.
    static constexpr float shadowOpacity = 0.75f;
    // A translucent black rectangle from (left, bottom) to (right, top) in window pixels, under
    // text drawn after it; the same state as renderText on return. Nothing without the quad
    // objects (an empty renderer).
    void renderBacking(float left, float bottom, float right, float top, float opacity);

    // The glyph set a string drawn at `scale` comes from, made on first use; null when it comes
    // from the 264-pixel set (large text, no font, or a set that needs more than one texture).
    const SizedGlyphs* glyphsForScale(float scale);

    std::map<char, Character> characters;  // keys 0–127 for the glyphs that loaded
    std::shared_ptr<Shader> shader;        // the HUD program
    std::vector<GlTexture> glyphTextures;  // the textures of `characters`, in code order
    GlVertexArray vertexArray;
    GlBuffer vertexBuffer;  // one quad: 6 vertices of (x, y, u, v), 96 bytes
    bool showHelp = true;   // the help screen is drawn while set; flipped by the H key
    bool useAtlas = true;   // one atlas and one draw per string; false: a texture per glyph

    GlTexture backingTexture;  // one texel of full coverage, for backings
    GlTexture atlasTexture;    // every glyph's coverage in the red channel; 0 without glyphs,
                               // or when they need more than the largest texture
    glm::ivec2 atlasSize{0};
    // Per code 0–127, the glyph's coverage in the atlas: u, v of its top-left and bottom-right
    // corners (v grows downwards, as in a glyph texture of its own). Zero for codes without one.
    std::array<glm::vec4, 128> atlasCoords{};

    // The glyph sets of other sizes made so far, by pixel height.
    std::map<int, SizedGlyphs> sizedGlyphs;

private:
    void draw(const std::string& text, float x, float y, float scale, const glm::vec3& colour,
              bool shadowed);
    // The quads of `text`, each with the texture it reads (0 for the one atlas of the set).
    void buildQuads(const std::string& text, float x, float y, float scale,
                    const SizedGlyphs* sized);
    void drawQuads(GLuint atlas, const glm::vec2& offset, const glm::vec3& colour, float opacity);

    std::unique_ptr<OpenFont> font;
    std::uint64_t drawsSoFar = 0;

    GlVertexArray atlasVertexArray;
    GlBuffer atlasVertexBuffer;  // a whole string's quads; grows to the longest string
    GLsizeiptr atlasBufferBytes = 0;
    std::vector<float> quadVertices;   // scratch for the quads of one draw
    std::vector<GLuint> quadTextures;  // per quad of the reference path, the texture it reads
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
