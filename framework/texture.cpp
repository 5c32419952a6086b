// Texture objects from DDS files: the shared upload and the framework's `Texture`.
#include "framework/texture.h"

void uploadDDS(const DDSImage& image, const DDSUpload& how) {
    if (image.data || how.uploadEmpty) {
        // An override changes only how the driver reads the bytes. The size still comes from the
        // file, so the override must use blocks of the same size as the data, or OpenGL refuses
        // the upload.
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, how.format != 0 ? how.format : image.format,
                               GLsizei(image.width), GLsizei(image.height), 0, GLsizei(image.size),
                               image.data.get());
        if (how.mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
    }
    if (how.mipmapped) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
}

Texture::Texture(std::string fileName) {
    const DDSImage image = ReadDDS(("assets/textures/" + fileName).c_str());
    if (!image.data) return;

    handle = GlTexture::create();
    glBindTexture(GL_TEXTURE_2D, handle);
    uploadDDS(image);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);  // T repeats by default
    valid = true;
}

void Texture::bind() const {
    // An invalid texture leaves the active unit and its binding as they were, so a draw that
    // samples unit 0 sees whatever was bound there before.
    if (!valid) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, handle);
}
