// The level's textures held either as loaded (DXT-compressed) or as plain 8-bit RGBA texels,
// switched at run time. Sampling a compressed texture costs Mesa's software rasteriser a
// decompression per texel fetch; a graphics card decodes it for free and gains from the smaller
// size. Uncompressing keeps the texture names, sizes, mipmap levels and filtering and the texels'
// values (the driver decodes each level once), so the picture stays the same.
#pragma once

#include <GL/glew.h>

#include <map>
#include <vector>

#include "scene/model.h"

class TextureFormats {
public:
    // The frame's switch of the textures' form (one of app/render/render_switches.h): the level's
    // textures sampled as plain RGBA texels instead of DXT blocks, decoded once when it changes.
    struct Switch {
        bool uncompressed = true;
    };

    // Brings every texture of the models (their material textures and default texture) into the
    // asked form: uncompressed re-specifies each compressed texture's levels
    // as GL_RGBA8 and keeps the compressed levels to restore them; compressed restores them.
    // Leaves texture 0 bound to GL_TEXTURE_2D on the active unit.
    void set(bool uncompressed, const std::vector<const ModelList*>& modelLists);
    bool uncompressed() const { return isUncompressed; }

private:
    struct Level {
        GLsizei width = 0, height = 0;
        std::vector<char> data;
    };
    struct Stored {
        GLenum format = 0;
        std::vector<Level> levels;
    };
    std::map<GLuint, Stored> compressedLevels;
    bool isUncompressed = false;
};
