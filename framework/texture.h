// A mipmapped 2D texture made from one block-compressed DDS file below "assets/textures/". The top
// level is uploaded still compressed; OpenGL generates the lower levels. A file that cannot be
// read leaves the texture invalid: nothing is created, nothing is printed, `bind` does nothing.
#pragma once

#include <GL/glew.h>

#include <string>

class Texture {
public:
    // Loads "assets/textures/" + fileName. Needs a current context. Leaves the new texture bound
    // to GL_TEXTURE_2D on the active unit.
    explicit Texture(std::string fileName);
    // Deletes the texture object when there is one.
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Binds the texture to GL_TEXTURE_2D on unit 0 (selecting that unit); nothing if invalid.
    void bind() const;

    GLuint handle = 0;
    bool valid = false;
};
