// A mipmapped 2D texture made from one block-compressed DDS file below "assets/textures/". The top
// level is uploaded still compressed; OpenGL generates the lower levels. A file that cannot be
// read leaves the texture invalid: nothing is created, nothing is printed, `bind` does nothing.
//
// `uploadDDS` is the one upload of a DDS image, used here, by the scene models and by the flame
// particles.
#pragma once

#include <GL/glew.h>

#include <string>

#include "framework/dds.h"
#include "framework/gl_name.h"

// How `uploadDDS` fills a texture.
struct DDSUpload {
    GLenum format = 0;        // internal format of the upload; 0 takes the image's own
    bool mipmapped = true;    // generate the lower levels and filter trilinearly
    bool uploadEmpty = true;  // hand an image that failed to read to the driver all the same
};

// Uploads the top level of `image`, still compressed, as level 0 of the texture bound to
// GL_TEXTURE_2D. With `mipmapped`, generates the lower levels and sets the minifying filter to
// GL_LINEAR_MIPMAP_LINEAR and the magnifying one to GL_LINEAR. An image that failed to read is
// uploaded anyway with `uploadEmpty` (the driver rejects it through the debug output and the
// texture stays empty); without it, the texture is left empty and only the filters are set.
// Wrap modes are not touched.
void uploadDDS(const DDSImage& image, const DDSUpload& how = {});

class Texture {
public:
    // Loads "assets/textures/" + fileName. Needs a current context. Leaves the new texture bound
    // to GL_TEXTURE_2D on the active unit.
    explicit Texture(std::string fileName);
    // Deletes the texture object when there is one.
    ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Binds the texture to GL_TEXTURE_2D on unit 0 (selecting that unit); nothing if invalid.
    void bind() const;

    GlTexture handle;  // empty when invalid
    bool valid = false;
};
