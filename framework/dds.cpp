#include "framework/dds.h"

#include <cstring>
#include <limits>

#include "io/read_limits.h"
#include "io/readable_file.h"

namespace {

constexpr std::uint32_t fourCC(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

// Little-endian 32-bit field at a byte offset of the 124-byte header (file offset - 4).
std::uint32_t headerField(const unsigned char* header, size_t fileOffset) {
    const unsigned char* p = header + fileOffset - 4;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

constexpr size_t magicBytes = 4;
constexpr size_t headerBytes = 124;

}  // namespace

DDSImage ReadDDS(const char* path) {
    ReadableFile file = ReadableFile::open(path, readLimit::texture);
    if (!file.isOpen()) return {};

    char magic[magicBytes];
    if (file.read(magic, magicBytes) != magicBytes || std::memcmp(magic, "DDS ", magicBytes) != 0) {
        return {};
    }

    unsigned char header[headerBytes];
    if (file.read(header, headerBytes) != headerBytes) return {};

    const std::uint32_t height = headerField(header, 12);
    const std::uint32_t width = headerField(header, 16);
    const std::uint32_t linearSize = headerField(header, 20);
    const std::uint32_t format = headerField(header, 84);

    std::uint64_t blockBytes;
    GLenum glFormat;
    switch (format) {
        case fourCC('D', 'X', 'T', '1'):
            blockBytes = 8;
            glFormat = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;  // the RGBA variant: 1-bit alpha counts
            break;
        case fourCC('D', 'X', 'T', '3'):
            blockBytes = 16;
            glFormat = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
            break;
        case fourCC('D', 'X', 'T', '5'):
            blockBytes = 16;
            glFormat = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
            break;
        default:
            return {};
    }

    // In 64 bits, so that width + 3 and the block count cannot wrap (each factor is at most 2^30);
    // the byte size must then fit the record's 32-bit size and the upload's GLsizei.
    const std::uint64_t blocks =
        ((std::uint64_t(width) + 3) / 4) * ((std::uint64_t(height) + 3) / 4);
    const std::uint64_t maxSize = std::uint64_t(std::numeric_limits<GLsizei>::max());
    if (blocks > maxSize / blockBytes) return {};
    const std::uint64_t size = blocks * blockBytes;

    // The header's declared size and the computed top level must both be present in the file
    // (as large as it was when opened: one that grew meanwhile has no more to give).
    if (file.size() < magicBytes + headerBytes) return {};
    const std::uint64_t available = file.size() - (magicBytes + headerBytes);
    if (available < linearSize || available < size) return {};

    // Only the computed top level is kept: that is what gets uploaded, and it is never more
    // than the file holds.
    DDSImage image;
    image.data.reset(new unsigned char[size > 0 ? size : 1]);
    if (file.read(image.data.get(), std::size_t(size)) != std::size_t(size)) return {};
    image.width = width;
    image.height = height;
    image.size = std::uint32_t(size);
    image.format = glFormat;
    return image;
}
