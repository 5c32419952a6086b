#include "overlay/text_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "io/read_limits.h"
#include "io/readable_file.h"

TextRenderer textRenderer;

namespace {

constexpr const char* fontPath = "assets/fonts/arial.ttf";
constexpr FT_UInt glyphPixelHeight = 264;
// The header spells the bound out with its own 264; this stops the build if the pixel height
// changes here alone.
static_assert(maxGlyphCoverage == 4 * std::size_t(glyphPixelHeight) * glyphPixelHeight);
constexpr int verticesPerQuad = 6;
constexpr int floatsPerVertex = 4;
constexpr GLsizeiptr quadBytes = verticesPerQuad * floatsPerVertex * sizeof(float);
// Wide enough for a few shelves of 264-pixel glyphs; the height follows from the packing.
constexpr int atlasWidth = 2048;
// Room for the quads of a long HUD line before the atlas buffer first has to grow.
constexpr GLsizeiptr initialAtlasBufferBytes = 64 * quadBytes;

// A glyph's quad in window pixels for the pen at (penX, y).
struct GlyphQuad {
    // (x, y) is the lower-left corner, because window y grows upwards.
    float x, y, w, h;
};

// The bottom edge lies below the baseline by the rows that the bearing does not cover. With 100
// rows, a vertical bearing of 80, y = 50 and scale 0.5, the quad runs from 50 - 20 × 0.5 = 40 up
// to 90.
GlyphQuad glyphQuad(const Character& g, float penX, float y, float scale) {
    return {penX + static_cast<float>(g.bearing.x) * scale,
            y - static_cast<float>(g.size.y - g.bearing.y) * scale,
            static_cast<float>(g.size.x) * scale, static_cast<float>(g.size.y) * scale};
}

// Whole pixels of advance, the fraction dropped, then scaled.
float penAdvance(const Character& g, float scale) {
    // An advance of 1000 is 15.625 pixels: the shift gives 15, and scale 0.5 makes the step 7.5.
    return static_cast<float>(g.advance >> 6) * scale;
}

// Appends the quad's two triangles; (u0, v0) is the bitmap's top-left corner, (u1, v1) its
// bottom-right, since the bitmap's first row is its top.
void appendQuad(std::vector<float>& vertices, const GlyphQuad& q, const glm::vec4& uv) {
    const float u0 = uv.x, v0 = uv.y, u1 = uv.z, v1 = uv.w;
    // The top edge (y + h) takes v0 and the bottom edge v1, since y grows upwards while the
    // bitmap's rows run downwards. Both triangles wind counter-clockwise.
    const float quad[verticesPerQuad][floatsPerVertex] = {
        {q.x, q.y + q.h, u0, v0}, {q.x, q.y, u0, v1},       {q.x + q.w, q.y, u1, v1},
        {q.x, q.y + q.h, u0, v0}, {q.x + q.w, q.y, u1, v1}, {q.x + q.w, q.y + q.h, u1, v0}};
    vertices.insert(vertices.end(), &quad[0][0], &quad[0][0] + verticesPerQuad * floatsPerVertex);
}

// `filter`: GL_LINEAR for glyphs drawn at any scale; GL_NEAREST for glyphs drawn texel for pixel,
// where it reads the pixel's own texel wherever in the pixel it is sampled (a multisampled pixel
// may be sampled off its centre).
GlTexture uploadCoverage(int width, int rows, const std::vector<unsigned char>& coverage,
                         GLint filter = GL_LINEAR) {
    GlTexture texture = GlTexture::create();
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, width, rows, 0, GL_RED, GL_UNSIGNED_BYTE,
                 coverage.empty() ? nullptr : coverage.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    return texture;
}

// A vertex array whose attribute 0 reads (x, y, u, v) from `buffer`, allocated `bytes` long.
void buildQuadArrays(GlVertexArray& vertexArray, GlBuffer& buffer, GLsizeiptr bytes) {
    vertexArray = GlVertexArray::create();
    buffer = GlBuffer::create();
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this moment, so the array-buffer binding can be
    // cleared afterwards, and later reallocation of the same buffer needs no new setup.
    glVertexAttribPointer(0, floatsPerVertex, GL_FLOAT, GL_FALSE, floatsPerVertex * sizeof(float),
                          nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

}  // namespace

// Picks the bit depth from the pixel mode, checks that the rows are long enough, then reads pixel
// by pixel and stretches each value to 0–255.
std::vector<unsigned char> glyphCoverage(const FT_Bitmap& bitmap) {
    const std::size_t width = bitmap.width;
    const std::size_t rows = bitmap.rows;
    // Zero-filled at full size up front, so each early return still yields width × rows bytes.
    std::vector<unsigned char> coverage(width * rows, 0);
    if (coverage.empty() || bitmap.buffer == nullptr) return coverage;

    // Bits per pixel of the modes that carry coverage, and the largest value of one pixel.
    unsigned bits = 0;
    unsigned maxValue = 0;
    switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_MONO:
            bits = 1;
            maxValue = 1;
            break;
        case FT_PIXEL_MODE_GRAY2:
            bits = 2;
            maxValue = 3;
            break;
        case FT_PIXEL_MODE_GRAY4:
            bits = 4;
            maxValue = 15;
            break;
        case FT_PIXEL_MODE_GRAY:
            bits = 8;
            // The grey count includes zero, so 256 levels give a largest value of 255; a count of
            // 1 or less falls back to 255 and keeps the later division away from zero.
            maxValue = bitmap.num_grays > 1 ? bitmap.num_grays - 1u : 255u;
            break;
        case FT_PIXEL_MODE_BGRA:
            bits = 32;
            maxValue = 255;
            break;
        default:
            return coverage;
    }
    // Rounds up to whole bytes: 10 pixels at 1 bit need (10 + 7) / 8 = 2 bytes.
    const std::size_t rowBytes = (width * bits + 7) / 8;
    const std::size_t stride = static_cast<std::size_t>(std::abs(bitmap.pitch));
    // A stride shorter than the row's pixels would make the loop read into the next row, or past
    // the buffer on the last one.
    if (stride < rowBytes) return coverage;

    for (std::size_t row = 0; row < rows; ++row) {
        // A negative pitch means the rows run upwards in memory: the top row is the last one.
        const std::size_t memoryRow = bitmap.pitch < 0 ? rows - 1 - row : row;
        const unsigned char* source = bitmap.buffer + memoryRow * stride;
        unsigned char* target = coverage.data() + row * width;
        for (std::size_t x = 0; x < width; ++x) {
            unsigned value;
            if (bits == 32) {
                value = source[4 * x + 3];  // B, G, R, A
            } else if (bits == 8) {
                value = source[x];
            } else {
                // For 2-bit pixels, x = 5 starts at bit 10: byte 1, shifted right by 8 - 2 - 2 =
                // 4, then masked to two bits.
                const std::size_t bit = x * bits;
                // Leftmost pixel in the most significant bits.
                value = (source[bit / 8] >> (8 - bits - bit % 8)) & maxValue;
            }
            // Scales the mode's range to a full byte: a 2-bit value of 2 becomes 2 × 255 / 3 =
            // 170. The clamp keeps a grey value above the declared maximum from exceeding 255.
            target[x] = static_cast<unsigned char>(std::min(value, maxValue) * 255u / maxValue);
        }
    }
    return coverage;
}

GlTexture uploadGlyph(const FT_Bitmap& bitmap) {
    return uploadCoverage(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows),
                          glyphCoverage(bitmap));
}

OpenFont::~OpenFont() {
    if (library != nullptr) FT_Done_FreeType(library);
}

namespace {

// The font at `path`, read for later rasterising; null without a word when it cannot be read or
// opened (rasteriseFont has said so already).
std::unique_ptr<OpenFont> openFont(const std::string& path) {
    std::optional<std::string> bytes = readFileBytes(path, readLimit::font);
    if (!bytes) return nullptr;
    auto font = std::make_unique<OpenFont>();
    font->bytes = std::move(*bytes);
    if (FT_Init_FreeType(&font->library) != 0) {
        font->library = nullptr;
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(font->library, reinterpret_cast<const FT_Byte*>(font->bytes.data()),
                           FT_Long(font->bytes.size()), 0, &face) != 0) {
        return nullptr;
    }
    FT_Done_Face(face);
    return font;
}

}  // namespace

std::map<char, GlyphBitmap> rasteriseSize(const OpenFont& font, int pixelHeight,
                                          const std::string& codes) {
    std::map<char, GlyphBitmap> glyphs;
    // A face of its own for each size: the font's hinting program keeps state from one size to
    // the next, so a shared face would not render a size as a fresh one does.
    FT_Face face = nullptr;
    if (font.library == nullptr || pixelHeight <= 0 ||
        FT_New_Memory_Face(font.library, reinterpret_cast<const FT_Byte*>(font.bytes.data()),
                           FT_Long(font.bytes.size()), 0, &face) != 0) {
        return glyphs;
    }
    const std::size_t bound = 4 * std::size_t(pixelHeight) * std::size_t(pixelHeight);
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelHeight)) == 0) {
        for (const char code : codes) {
            const auto c = static_cast<unsigned char>(code);
            if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot slot = face->glyph;
            if (std::size_t(slot->bitmap.width) * slot->bitmap.rows > bound) continue;
            GlyphBitmap glyph;
            glyph.metrics.size = {static_cast<int>(slot->bitmap.width),
                                  static_cast<int>(slot->bitmap.rows)};
            glyph.metrics.bearing = {slot->bitmap_left, slot->bitmap_top};
            glyph.metrics.advance = static_cast<std::uint32_t>(slot->advance.x);
            glyph.coverage = glyphCoverage(slot->bitmap);
            glyphs.emplace(code, std::move(glyph));
        }
    }
    FT_Done_Face(face);
    return glyphs;
}

std::map<char, GlyphBitmap> rasteriseFont(const std::string& fontPath) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        std::cout << "ERROR::FREETYPE: Could not init FreeType Library" << std::endl;
    }
    // Read through io/readable_file.h rather than by FreeType, so a pipe or a device in the
    // font's place is refused at once; FreeType reads the face from these bytes until
    // FT_Done_Face below.
    const std::optional<std::string> fontBytes = readFileBytes(fontPath, readLimit::font);
    FT_Face face = nullptr;
    if (library == nullptr || !fontBytes ||
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(fontBytes->data()),
                           static_cast<FT_Long>(fontBytes->size()), 0, &face) != 0) {
        face = nullptr;
        std::cout << "ERROR::FREETYPE: Failed to load font" << std::endl;
    }
    if (face != nullptr) FT_Set_Pixel_Sizes(face, 0, glyphPixelHeight);

    std::map<char, GlyphBitmap> glyphs;
    for (int code = 0; code < 128; ++code) {
        // Without a face every load fails, so each code reports its own missing glyph.
        if (face == nullptr ||
            FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0) {
            std::cout << "ERROR::FREETYTPE: Failed to load Glyph" << std::endl;
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        if (std::size_t(slot->bitmap.width) * slot->bitmap.rows > maxGlyphCoverage) {
            std::cout << "ERROR::FREETYPE: Glyph " << code << " is " << slot->bitmap.width << " x "
                      << slot->bitmap.rows << " pixels, far larger than its size of "
                      << glyphPixelHeight << ": left out" << std::endl;
            continue;
        }
        GlyphBitmap glyph;
        glyph.metrics.size = {static_cast<int>(slot->bitmap.width),
                              static_cast<int>(slot->bitmap.rows)};
        glyph.metrics.bearing = {slot->bitmap_left, slot->bitmap_top};
        glyph.metrics.advance = static_cast<std::uint32_t>(slot->advance.x);
        glyph.coverage = glyphCoverage(slot->bitmap);
        glyphs.emplace(static_cast<char>(code), std::move(glyph));
    }

    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
    return glyphs;
}

TextExtent measureText(const std::map<char, Character>& characters, const std::string& text,
                       float x, float y, float scale) {
    // Starts as a point at the pen, so a string without quads has zero height at y.
    TextExtent extent{x, x, y, y, true};
    bool anyQuad = false;
    float pen = x;
    for (const char ch : text) {
        const auto found = characters.find(ch);
        if (found == characters.end()) continue;  // no glyph: nothing drawn, the pen stays
        const Character& g = found->second;
        if (g.size.x > 0 && g.size.y > 0) {
            const GlyphQuad q = glyphQuad(g, pen, y, scale);
            extent.left = std::min(extent.left, q.x);
            extent.right = std::max(extent.right, q.x + q.w);
            // The first quad replaces the starting y instead of extending it, because a glyph such
            // as a quotation mark may lie wholly above the baseline.
            extent.bottom = anyQuad ? std::min(extent.bottom, q.y) : q.y;
            extent.top = anyQuad ? std::max(extent.top, q.y + q.h) : q.y + q.h;
            anyQuad = true;
        }
        pen += penAdvance(g, scale);
    }
    extent.left = std::min(extent.left, pen);
    extent.right = std::max(extent.right, pen);
    // A lone space has no quad but moves the pen, so it is not empty.
    extent.empty = !anyQuad && pen == x;
    return extent;
}

AtlasLayout packAtlas(const std::map<char, glm::ivec2>& sizes, int width) {
    std::vector<std::pair<char, glm::ivec2>> glyphs;
    for (const auto& [code, size] : sizes) {
        if (size.x > 0 && size.y > 0) glyphs.emplace_back(code, size);
    }
    // Tallest first, so each shelf wastes little height above its shorter glyphs.
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const auto& a, const auto& b) { return a.second.y > b.second.y; });

    AtlasLayout layout;
    layout.width = width;
    int shelfY = 0, shelfHeight = 0, cursorX = 0;
    for (const auto& [code, size] : glyphs) {
        const glm::ivec2 cell = size + 2;  // the glyph and its border
        // A cell wider than the requested width widens the atlas, so every glyph fits on some
        // shelf.
        layout.width = std::max(layout.width, cell.x);
        // With the cursor at 1900, a cell of 202 would end at 2102, past 2048, and opens the next
        // shelf; an exact fit stays on this one.
        if (cursorX + cell.x > layout.width) {
            shelfY += shelfHeight;
            cursorX = 0;
            shelfHeight = 0;
        }
        layout.origin[code] = {cursorX + 1, shelfY + 1};
        cursorX += cell.x;
        shelfHeight = std::max(shelfHeight, cell.y);
    }
    // Adds the last, still open shelf. With no glyphs the height is 0, which buildAtlas takes to
    // mean there is no atlas.
    layout.height = shelfY + shelfHeight;
    return layout;
}

AtlasImage buildAtlas(const std::map<char, GlyphBitmap>& glyphs, int largestTexture) {
    std::map<char, glm::ivec2> sizes;
    for (const auto& [code, glyph] : glyphs) sizes.emplace(code, glyph.metrics.size);
    AtlasImage atlas;
    atlas.layout = packAtlas(sizes, atlasWidth);
    const AtlasLayout& layout = atlas.layout;
    // A font whose glyphs are huge (a broken bounding box) packs into more than one texture can
    // hold; its text is then drawn glyph by glyph, each glyph its own texture.
    if (layout.height == 0 || layout.width > largestTexture || layout.height > largestTexture) {
        return atlas;
    }
    atlas.texels.assign(std::size_t(layout.width) * std::size_t(layout.height), 0);
    for (const auto& [code, origin] : layout.origin) {
        const GlyphBitmap& glyph = glyphs.at(code);
        const glm::ivec2 size = glyph.metrics.size;
        // The border repeats the nearest edge texel: what clamping to the edge reads.
        for (int y = -1; y <= size.y; ++y) {
            const int sourceY = std::clamp(y, 0, size.y - 1);
            for (int x = -1; x <= size.x; ++x) {
                const int sourceX = std::clamp(x, 0, size.x - 1);
                atlas.texels[std::size_t(origin.y + y) * std::size_t(layout.width) +
                             std::size_t(origin.x + x)] =
                    glyph.coverage[std::size_t(sourceY) * std::size_t(size.x) +
                                   std::size_t(sourceX)];
            }
        }
    }
    return atlas;
}

TextRenderer::TextRenderer(std::shared_ptr<Shader> shader) : shader(std::move(shader)) {
    const std::map<char, GlyphBitmap> glyphs = rasteriseFont(fontPath);

    // Glyph rows are tightly packed bytes of any width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    for (const auto& [code, glyph] : glyphs) {
        Character character = glyph.metrics;
        glyphTextures.push_back(uploadCoverage(character.size.x, character.size.y, glyph.coverage));
        character.textureId = glyphTextures.back();
        characters.emplace(code, character);
    }

    GLint largestTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestTexture);
    const AtlasImage atlas = buildAtlas(glyphs, largestTexture);
    if (!atlas.texels.empty()) {
        atlasSize = {atlas.layout.width, atlas.layout.height};
        const glm::vec2 texel = 1.0f / glm::vec2(atlasSize);
        for (const auto& [code, origin] : atlas.layout.origin) {
            const glm::ivec2 size = glyphs.at(code).metrics.size;
            atlasCoords[static_cast<unsigned char>(code)] = {glm::vec2(origin) * texel,
                                                             glm::vec2(origin + size) * texel};
        }
        atlasTexture = uploadCoverage(atlas.layout.width, atlas.layout.height, atlas.texels);
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    backingTexture = uploadCoverage(1, 1, {255});
    glBindTexture(GL_TEXTURE_2D, 0);
    buildQuadArrays(vertexArray, vertexBuffer, quadBytes);
    buildQuadArrays(atlasVertexArray, atlasVertexBuffer, initialAtlasBufferBytes);
    atlasBufferBytes = initialAtlasBufferBytes;
    if (!glyphs.empty()) font = openFont(fontPath);
}

float TextRenderer::shadowOffset(float scale) {
    return std::max(1.0f, std::round(float(glyphPixelHeight) * scale / 16.0f));
}

const SizedGlyphs* TextRenderer::glyphsForScale(float scale) {
    const float height = float(glyphPixelHeight) * scale;
    // Also false for a scale that is not a number.
    if (font == nullptr || !(height >= 0.5f && height < float(largestSizedGlyphs) + 0.5f)) {
        return nullptr;
    }
    const int pixelHeight = static_cast<int>(std::lround(height));
    auto found = sizedGlyphs.find(pixelHeight);
    if (found == sizedGlyphs.end()) {
        if (sizedGlyphs.size() >= keptGlyphSizes) {
            sizedGlyphs.erase(std::min_element(sizedGlyphs.begin(), sizedGlyphs.end(),
                                               [](const auto& a, const auto& b) {
                                                   return a.second.lastDrawn < b.second.lastDrawn;
                                               }));
        }
        // The codes the 264-pixel set holds, so a glyph left out there stays out at every size.
        std::string codes;
        for (const auto& [code, g] : characters) {
            if (g.size.x > 0 && g.size.y > 0) codes += code;
        }
        const std::map<char, GlyphBitmap> glyphs = rasteriseSize(*font, pixelHeight, codes);
        SizedGlyphs set;
        set.pixelHeight = pixelHeight;
        GLint largestTexture = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestTexture);
        const AtlasImage image = buildAtlas(glyphs, largestTexture);
        if (!image.texels.empty()) {
            const glm::vec2 texel = 1.0f / glm::vec2(image.layout.width, image.layout.height);
            for (const auto& [code, origin] : image.layout.origin) {
                const Character& metrics = glyphs.at(code).metrics;
                const auto c = static_cast<unsigned char>(code);
                set.glyphs[c] = metrics;
                set.atlasCoords[c] = {glm::vec2(origin) * texel,
                                      glm::vec2(origin + metrics.size) * texel};
            }
            GLint alignment = 4;
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            set.atlas =
                uploadCoverage(image.layout.width, image.layout.height, image.texels, GL_NEAREST);
            glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        }
        found = sizedGlyphs.emplace(pixelHeight, std::move(set)).first;
    }
    found->second.lastDrawn = ++drawsSoFar;
    return found->second.atlas != 0 ? &found->second : nullptr;
}

void TextRenderer::renderBacking(float left, float bottom, float right, float top, float opacity) {
    if (vertexArray == 0 || backingTexture == 0 || !shader) return;
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    shader->use();
    quadVertices.clear();
    quadTextures.assign(1, backingTexture);
    appendQuad(quadVertices, {left, bottom, right - left, top - bottom}, {0.5f, 0.5f, 0.5f, 0.5f});
    glBindVertexArray(vertexArray);
    drawQuads(0, {0.0f, 0.0f}, glm::vec3(0.0f), opacity);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void TextRenderer::renderText(const std::string& text, float x, float y, float scale,
                              const glm::vec3& colour) {
    draw(text, x, y, scale, colour, false);
}

void TextRenderer::renderShadowedText(const std::string& text, float x, float y, float scale,
                                      const glm::vec3& colour) {
    draw(text, x, y, scale, colour, true);
}

void TextRenderer::draw(const std::string& text, float x, float y, float scale,
                        const glm::vec3& colour, bool shadowed) {
    glActiveTexture(GL_TEXTURE0);
    const SizedGlyphs* sized = glyphsForScale(scale);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Glyph quads overlap and share one depth; a depth test would let a quad's transparent
    // corner hide the next glyph.
    glDisable(GL_DEPTH_TEST);
    shader->use();

    buildQuads(text, x, y, scale, sized);
    if (!quadVertices.empty()) {
        const GLuint atlas = sized != nullptr ? GLuint(sized->atlas) : GLuint(atlasTexture);
        const bool oneDraw = useAtlas && atlas != 0;
        if (oneDraw) {
            const auto bytes = static_cast<GLsizeiptr>(quadVertices.size() * sizeof(float));
            glBindVertexArray(atlasVertexArray);
            glBindBuffer(GL_ARRAY_BUFFER, atlasVertexBuffer);
            if (bytes > atlasBufferBytes) {
                atlasBufferBytes = std::max(bytes, 2 * atlasBufferBytes);
                glBufferData(GL_ARRAY_BUFFER, atlasBufferBytes, nullptr, GL_DYNAMIC_DRAW);
            }
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, quadVertices.data());
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        } else {
            glBindVertexArray(vertexArray);
        }
        const GLuint drawnAtlas = oneDraw ? atlas : 0;
        if (shadowed) {
            const float d = shadowOffset(scale);
            drawQuads(drawnAtlas, {d, -d}, glm::vec3(0.0f), shadowOpacity);
        }
        drawQuads(drawnAtlas, {0.0f, 0.0f}, colour, 1.0f);
    }

    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void TextRenderer::buildQuads(const std::string& text, float x, float y, float scale,
                              const SizedGlyphs* sized) {
    quadVertices.clear();
    quadTextures.clear();
    // A sized set's glyphs go on whole pixels, one texel a pixel.
    const float baseline = sized != nullptr ? std::round(y) : y;
    for (const char ch : text) {
        // An unknown code gets an all-zero entry: no quad and no advance.
        const Character& g = characters[ch];
        const auto code = static_cast<unsigned char>(ch);
        if (sized != nullptr) {
            const Character& s = code < 128 ? sized->glyphs[code] : Character{};
            if (s.size.x > 0 && s.size.y > 0) {
                appendQuad(quadVertices, glyphQuad(s, std::round(x), baseline, 1.0f),
                           sized->atlasCoords[code]);
                quadTextures.push_back(sized->atlas);
            }
        } else if (g.size.x > 0 && g.size.y > 0) {
            const bool inAtlas = code < atlasCoords.size() && atlasTexture != 0;
            const glm::vec4 uv =
                useAtlas && inAtlas ? atlasCoords[code] : glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
            appendQuad(quadVertices, glyphQuad(g, x, baseline, scale), uv);
            quadTextures.push_back(useAtlas && inAtlas ? GLuint(atlasTexture) : g.textureId);
        }
        x += penAdvance(g, scale);
    }
}

void TextRenderer::drawQuads(GLuint atlas, const glm::vec2& offset, const glm::vec3& colour,
                             float opacity) {
    shader->setUniform("textColor", colour);
    shader->setUniform("textOpacity", opacity);
    glUniform2f(shader->getUniformLocation("offset"), offset.x, offset.y);
    const auto quads = static_cast<GLsizei>(quadTextures.size());
    if (atlas != 0) {
        glBindTexture(GL_TEXTURE_2D, atlas);
        glDrawArrays(GL_TRIANGLES, 0, quads * verticesPerQuad);
        return;
    }
    constexpr std::size_t quadFloats = verticesPerQuad * floatsPerVertex;
    for (GLsizei i = 0; i < quads; ++i) {
        glBindTexture(GL_TEXTURE_2D, quadTextures[std::size_t(i)]);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, quadBytes,
                        quadVertices.data() + std::size_t(i) * quadFloats);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDrawArrays(GL_TRIANGLES, 0, verticesPerQuad);
    }
}
