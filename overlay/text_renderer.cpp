#include "overlay/text_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <iostream>

TextRenderer textRenderer;

namespace {

constexpr const char* fontPath = "assets/fonts/arial.ttf";
constexpr FT_UInt glyphPixelHeight = 264;
constexpr int verticesPerQuad = 6;
constexpr int floatsPerVertex = 4;
constexpr GLsizeiptr quadBytes = verticesPerQuad * floatsPerVertex * sizeof(float);

}  // namespace

std::vector<unsigned char> glyphCoverage(const FT_Bitmap& bitmap) {
    const std::size_t width = bitmap.width;
    const std::size_t rows = bitmap.rows;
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
            maxValue = bitmap.num_grays > 1 ? bitmap.num_grays - 1u : 255u;
            break;
        case FT_PIXEL_MODE_BGRA:
            bits = 32;
            maxValue = 255;
            break;
        default:
            return coverage;
    }
    const std::size_t rowBytes = (width * bits + 7) / 8;
    const std::size_t stride = static_cast<std::size_t>(std::abs(bitmap.pitch));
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
                const std::size_t bit = x * bits;
                // Leftmost pixel in the most significant bits.
                value = (source[bit / 8] >> (8 - bits - bit % 8)) & maxValue;
            }
            target[x] = static_cast<unsigned char>(std::min(value, maxValue) * 255u / maxValue);
        }
    }
    return coverage;
}

GLuint uploadGlyph(const FT_Bitmap& bitmap) {
    const std::vector<unsigned char> coverage = glyphCoverage(bitmap);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, static_cast<GLsizei>(bitmap.width),
                 static_cast<GLsizei>(bitmap.rows), 0, GL_RED, GL_UNSIGNED_BYTE,
                 coverage.empty() ? nullptr : coverage.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

TextRenderer::TextRenderer(std::shared_ptr<Shader> shader) : shader(std::move(shader)) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        std::cout << "ERROR::FREETYPE: Could not init FreeType Library" << std::endl;
    }
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, fontPath, 0, &face) != 0) {
        face = nullptr;
        std::cout << "ERROR::FREETYPE: Failed to load font" << std::endl;
    }
    if (face != nullptr) FT_Set_Pixel_Sizes(face, 0, glyphPixelHeight);

    // Glyph rows are tightly packed bytes of any width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    for (int code = 0; code < 128; ++code) {
        // Without a face every load fails, so each code reports its own missing glyph.
        if (face == nullptr ||
            FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0) {
            std::cout << "ERROR::FREETYTPE: Failed to load Glyph" << std::endl;
            continue;
        }
        const FT_GlyphSlot glyph = face->glyph;
        Character character;
        character.textureId = uploadGlyph(glyph->bitmap);
        character.size = {static_cast<int>(glyph->bitmap.width),
                          static_cast<int>(glyph->bitmap.rows)};
        character.bearing = {glyph->bitmap_left, glyph->bitmap_top};
        character.advance = static_cast<std::uint32_t>(glyph->advance.x);
        characters.emplace(static_cast<char>(code), character);
    }

    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);

    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, quadBytes, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, floatsPerVertex, GL_FLOAT, GL_FALSE, floatsPerVertex * sizeof(float),
                          nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

void TextRenderer::renderText(const std::string& text, float x, float y, float scale,
                              const glm::vec3& colour) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    shader->use();
    shader->setUniform("textColor", colour);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertexArray);

    for (const char ch : text) {
        // An unknown code gets an all-zero entry: an empty quad and no advance.
        const Character& g = characters[ch];
        const float xpos = x + static_cast<float>(g.bearing.x) * scale;
        const float ypos = y - static_cast<float>(g.size.y - g.bearing.y) * scale;
        const float w = static_cast<float>(g.size.x) * scale;
        const float h = static_cast<float>(g.size.y) * scale;
        // The bitmap's first row is its top, hence v = 0 along the top edge.
        const float vertices[verticesPerQuad][floatsPerVertex] = {
            {xpos, ypos + h, 0.0f, 0.0f}, {xpos, ypos, 0.0f, 1.0f},
            {xpos + w, ypos, 1.0f, 1.0f}, {xpos, ypos + h, 0.0f, 0.0f},
            {xpos + w, ypos, 1.0f, 1.0f}, {xpos + w, ypos + h, 1.0f, 0.0f}};

        glBindTexture(GL_TEXTURE_2D, g.textureId);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, quadBytes, vertices);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDrawArrays(GL_TRIANGLES, 0, verticesPerQuad);

        // Whole pixels of advance, the fraction dropped, then scaled.
        x += static_cast<float>(g.advance >> 6) * scale;
    }

    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
}
