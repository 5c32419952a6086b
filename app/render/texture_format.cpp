// The level's textures as loaded (compressed) or as plain RGBA, switched at run time.
#include "app/render/texture_format.h"

#include <set>

namespace {

// Gathers the non-zero texture names of all the models into a set, so a texture shared by several
// models is converted once. An entry without a texture, or with name 0, is skipped.
std::set<GLuint> texturesOf(const std::vector<const ModelList*>& modelLists) {
    std::set<GLuint> names;
    for (const ModelList* models : modelLists) {
        for (const Model* listed : *models) {
            const Model& model = *listed;
            if (model.defaultTexture && *model.defaultTexture != 0)
                names.insert(*model.defaultTexture);
            for (const TextureCacheEntry& entry : model.textureCache) {
                if (entry.texture && *entry.texture != 0) names.insert(*entry.texture);
            }
        }
    }
    return names;
}

}  // namespace

void TextureFormats::set(bool uncompressed, const std::vector<const ModelList*>& modelLists) {
    // Asking for the form already held returns here, before any GL call and without looking at
    // `modelLists`.
    if (uncompressed == isUncompressed) return;
    isUncompressed = uncompressed;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (uncompressed) {
        for (const GLuint name : texturesOf(modelLists)) {
            glBindTexture(GL_TEXTURE_2D, name);
            GLint compressed = 0, format = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
            // A texture that was never compressed gets no entry in `compressedLevels`, so the way
            // back leaves it alone too.
            if (!compressed) continue;
            Stored stored;
            stored.format = GLenum(format);
            // The decoded texels last only for this texture's turn, while the compressed bytes in
            // `stored` are kept for the restore.
            std::vector<std::vector<unsigned char>> texels;
            // The level count is not asked for: the walk ends at the first level that reports a
            // zero width or height. A full chain from 256x256 gives nine levels, 0 to 8.
            for (GLint level = 0;; ++level) {
                Level copy;
                glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &copy.width);
                glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &copy.height);
                if (copy.width == 0 || copy.height == 0) break;
                GLint size = 0;
                glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE,
                                         &size);
                copy.data.resize(size_t(size));
                glGetCompressedTexImage(GL_TEXTURE_2D, level, copy.data.data());
                // Four bytes a texel, so a 64x32 level takes 8192 bytes.
                texels.emplace_back(size_t(copy.width) * size_t(copy.height) * 4);
                glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE,
                              texels.back().data());
                stored.levels.push_back(std::move(copy));
            }
            for (size_t level = 0; level < stored.levels.size(); ++level) {
                const Level& l = stored.levels[level];
                glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, l.width, l.height, 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, texels[level].data());
            }
            compressedLevels[name] = std::move(stored);
        }
    } else {
        // The restore goes by the names kept here, not by `modelLists`, so those textures must
        // still exist under the same names. The kept bytes are uploaded in their first format,
        // with no new compression and so no further loss.
        for (const auto& [name, stored] : compressedLevels) {
            glBindTexture(GL_TEXTURE_2D, name);
            for (size_t level = 0; level < stored.levels.size(); ++level) {
                const Level& l = stored.levels[level];
                glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), stored.format, l.width,
                                       l.height, 0, GLsizei(l.data.size()), l.data.data());
            }
        }
        compressedLevels.clear();
    }
    // Returns both alignments to GL's default of 4, whatever they were before the call.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}
