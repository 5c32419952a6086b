// Reader of the DDS subset the game's textures use: the "DDS " magic, the 124-byte header, and the
// top mipmap level of a DXT1, DXT3 or DXT5 image, still block-compressed, ready to hand to
// glCompressedTexImage2D. Lower mipmap levels in the file are ignored (OpenGL generates them).
//
// Anything the reader cannot use gives the all-zero record: a missing file, one that is not a
// regular file or holds more than a texture may (io/read_limits.h), a wrong magic, an
// unsupported FourCC, a truncated header, a header whose top-level size does not fit a GLsizei,
// or a file that holds fewer data bytes than its header declares or than the top level
// needs. The size is checked against the file's length before anything is allocated, so a tiny
// file cannot ask for a huge block, and `data` always holds at least `size` bytes.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <memory>

struct DDSImage {
    std::unique_ptr<unsigned char[]> data;  // the compressed top level; null when reading failed
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t size = 0;  // bytes of the top level: block bytes x ceil(w / 4) x ceil(h / 4)
    GLenum format = 0;       // GL_COMPRESSED_RGBA_S3TC_DXT{1,3,5}_EXT
};

// Reads the file at exactly `path`. Prints nothing.
DDSImage ReadDDS(const char* path);
