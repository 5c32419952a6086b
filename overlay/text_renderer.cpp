#include "overlay/text_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <iostream>

TextRenderer textRenderer;

namespace {

constexpr const char* fontPath = "assets/fonts/arial.ttf";
constexpr FT_UInt glyphPixelHeight = 264;
constexpr int verticesPerQuad = 6;
constexpr int floatsPerVertex = 4;
constexpr GLsizeiptr quadBytes = verticesPerQuad * floatsPerVertex * sizeof(float);

// Uploads the glyph FreeType just rendered into a new single-channel texture.
GLuint uploadGlyph(const FT_Bitmap& bitmap) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, static_cast<GLsizei>(bitmap.width),
                 static_cast<GLsizei>(bitmap.rows), 0, GL_RED, GL_UNSIGNED_BYTE, bitmap.buffer);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

}  // namespace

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
