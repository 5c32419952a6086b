// The DDS reader on small files made here byte by byte, and Texture on a real context.
#include "framework/dds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/texture.h"
#include "support/gl_context.h"
#include "support/process.h"

namespace {

// Stores a 32-bit value in four bytes, lowest byte first, as DDS headers and DXT blocks hold it on
// any host: 124 becomes 7C 00 00 00. It overwrites in place and never grows the string, so offset
// + 4 must not pass its end.
void put32(std::string& bytes, size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// A DDS file: magic, a 124-byte header with the given fields, then the data bytes.
std::string ddsFile(std::uint32_t width, std::uint32_t height, const char* fourCC,
                    std::uint32_t linearSize, const std::string& data,
                    std::uint32_t mipmapCount = 0, const char* magic = "DDS ") {
    // 4 bytes of magic and 124 of header, zeroed first so that a field not set below reads as 0.
    std::string bytes(128, '\0');
    // The explicit count of 4 keeps the string at 128 bytes and the later offsets valid; the magic
    // and the FourCC must each supply four characters.
    bytes.replace(0, 4, magic, 4);
    put32(bytes, 4, 124);  // header size
    put32(bytes, 12, height);
    put32(bytes, 16, width);
    put32(bytes, 20, linearSize);
    put32(bytes, 28, mipmapCount);
    put32(bytes, 76, 32);  // pixel format size
    // Copied by count, not up to a terminator, so a FourCC of four zero bytes can be written too.
    bytes.replace(84, 4, fourCC, 4);
    // The data is not checked against the linear size or the dimensions, which lets a case declare
    // more than it holds.
    return bytes + data;
}

// DXT1 blocks: colour0, colour1 (RGB 5:6:5), then sixteen 2-bit indices.
std::string dxt1Block(std::uint16_t colour0, std::uint16_t colour1, std::uint32_t indices) {
    std::string block(8, '\0');
    block[0] = char(colour0 & 0xFF);
    block[1] = char(colour0 >> 8);
    block[2] = char(colour1 & 0xFF);
    block[3] = char(colour1 >> 8);
    // Two bits for each texel of the 4x4 block: 0 gives index 0 throughout, 0xFFFFFFFF gives index
    // 3 throughout.
    put32(block, 4, indices);
    return block;
}
// Here colour0 is the larger, which selects the four-colour mode, and index 0 picks colour0: full
// red, opaque.
const std::string opaqueRed = dxt1Block(0xF800, 0x0000, 0x00000000);
// colour0 <= colour1 selects the three-colour mode, where index 3 is transparent black.
const std::string transparent = dxt1Block(0x0000, 0xF800, 0xFFFFFFFF);

// The expected size counts whole 4x4 blocks, rounding up: 5x3 in DXT5 is 2 x 1 blocks of 16 bytes,
// 32 in all, and 8x8 in DXT1 is 2 x 2 blocks of 8, also 32.
TEST(ReadDDS, AcceptedFilesGiveTheTopLevel) {
    struct Case {
        const char* what;
        std::string file;
        std::uint32_t width, height, size;
        GLenum format;
    };
    const std::vector<Case> cases = {
        {"1x1 DXT1", ddsFile(1, 1, "DXT1", 8, opaqueRed), 1, 1, 8, 0x83F1},
        {"5x3 DXT5: 16 x 2 x 1", ddsFile(5, 3, "DXT5", 32, std::string(32, 'x')), 5, 3, 32, 0x83F3},
        {"8x4 DXT3", ddsFile(8, 4, "DXT3", 32, std::string(32, 'x')), 8, 4, 32, 0x83F2},
        {"mipmaps after the top level are ignored",
         ddsFile(8, 8, "DXT1", 32, std::string(32, 'a') + std::string(8, 'b') + opaqueRed, 3), 8, 8,
         32, 0x83F1},
        {"linear size left 0 by the writer: the computed size is read",
         ddsFile(4, 4, "DXT1", 0, opaqueRed), 4, 4, 8, 0x83F1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        dir.write("t.dds", c.file);
        const DDSImage image = ReadDDS(dir.file("t.dds").c_str());
        // Fatal, since the comparison of bytes below reads through this pointer.
        ASSERT_NE(image.data, nullptr);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.size, c.size);
        EXPECT_EQ(image.format, c.format);
        // The data starts right after the 128 header bytes. In the mipmap case this expects the 32
        // 'a' bytes and none of the smaller levels behind them.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data.get()), image.size),
                  c.file.substr(128, c.size));
    }
}

TEST(ReadDDS, RejectedFilesGiveTheAllZeroRecord) {
    // A complete, acceptable file; one case keeps only its first 60 bytes, less than a whole
    // header.
    const std::string header = ddsFile(4, 4, "DXT1", 8, opaqueRed);
    struct Case {
        const char* what;
        std::string file;     // empty: no file at all, or the special file below
        std::string special;  // "pipe": a named pipe; "zero": a link to /dev/zero
    };
    // The wrapping case: 0x40000000 x 16 is 0x10000000 x 4 blocks of 8 bytes, 0x200000000 in all,
    // which is 0 in 32 bits. A size computed that narrowly would fit the 8 bytes present.
    const std::vector<Case> cases = {
        {"missing file", ""},
        {"DDSx magic", ddsFile(4, 4, "DXT1", 8, opaqueRed, 0, "DDSx")},
        {"lower-case magic", ddsFile(4, 4, "DXT1", 8, opaqueRed, 0, "dds ")},
        {"unknown FourCC", ddsFile(4, 4, "ATI2", 16, std::string(16, 'x'))},
        {"uncompressed (no FourCC)", ddsFile(4, 4, "\0\0\0\0", 64, std::string(64, 'x'))},
        {"header cut short", header.substr(0, 60)},
        {"data shorter than the top level", ddsFile(8, 8, "DXT1", 32, std::string(24, 'x'))},
        {"data shorter than declared", ddsFile(4, 4, "DXT1", 4096, opaqueRed)},
        {"declared size far beyond the file", ddsFile(4, 4, "DXT1", 0xFFFFFFF0u, opaqueRed)},
        {"dimensions whose size overflows",
         ddsFile(0xFFFFFFFFu, 0xFFFFFFFFu, "DXT5", 16, std::string(16, 'x'))},
        {"size that wraps to a small 32-bit value", ddsFile(0x40000000u, 16, "DXT1", 8, opaqueRed)},
        // The stream's open waited for a pipe's writer; /dev/zero was read for ever.
        {"named pipe", "", "pipe"},
        {"link to /dev/zero", "", "zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        // Left unwritten when empty, so the name is either missing or free for mkfifo and symlink,
        // which fail on an existing one.
        if (!c.file.empty()) dir.write("t.dds", c.file);
        if (c.special == "pipe") {
            ASSERT_EQ(mkfifo(dir.file("t.dds").c_str(), 0600), 0);
        }
        if (c.special == "zero") {
            ASSERT_EQ(symlink("/dev/zero", dir.file("t.dds").c_str()), 0);
        }
        const DDSImage image = ReadDDS(dir.file("t.dds").c_str());
        EXPECT_EQ(image.data, nullptr);
        EXPECT_EQ(image.width, 0u);
        EXPECT_EQ(image.height, 0u);
        EXPECT_EQ(image.size, 0u);
        EXPECT_EQ(image.format, 0u);
    }
}

// The order of the members matters: cwd is built from dir's path, and textures are then found
// under assets/textures relative to it. The context outlives the textures made in a test body.
class TextureTest : public ::testing::Test {
protected:
    test::TempDir dir;
    test::ScopedCwd cwd{dir.path()};
    test::GlContext gl;
};

TEST_F(TextureTest, AValidFileBecomesAMipmappedRepeatingTexture) {
    // 8x8 of four blocks: transparent top-left, red elsewhere; DXT1 keeps the one-bit alpha.
    dir.write("assets/textures/t.dds",
              ddsFile(8, 8, "DXT1", 32, transparent + opaqueRed + opaqueRed + opaqueRed, 1));
    // Declared outside the block so that the name can still be queried after the texture's
    // destructor has run.
    GLuint handle = 0;
    {
        Texture texture("t.dds");
        ASSERT_TRUE(texture.valid);
        handle = texture.handle;
        EXPECT_TRUE(glIsTexture(handle));

        GLint bound = 0, value = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        // Nothing here calls bind(): the constructor leaves its texture bound, and the parameter
        // queries below read whichever texture is bound.
        EXPECT_EQ(GLuint(bound), handle);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
        EXPECT_EQ(value, GL_LINEAR_MIPMAP_LINEAR);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
        EXPECT_EQ(value, GL_LINEAR);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
        EXPECT_EQ(value, GL_REPEAT);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
        EXPECT_EQ(value, GL_REPEAT);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
        EXPECT_EQ(value, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT);
        // Level 3 of an 8x8 texture is 8, 4, 2, 1. The file holds the top level alone, so this
        // width cannot come from its data.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &value);
        EXPECT_EQ(value, 1);  // the chain down to 1x1 was generated

        std::vector<std::uint8_t> rgba(8 * 8 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // Four bytes a texel, eight texels a row: (6, 1) starts at byte 56. The points tested fall
        // in the first, second and fourth blocks of the file.
        const auto pixel = [&](int x, int y) { return &rgba[(y * 8 + x) * 4]; };
        EXPECT_EQ(pixel(1, 1)[3], 0);  // transparent block
        EXPECT_EQ(pixel(6, 1)[0], 255);
        EXPECT_EQ(pixel(6, 1)[3], 255);
        EXPECT_EQ(pixel(6, 6)[0], 255);
    }
    EXPECT_FALSE(glIsTexture(handle));
    EXPECT_THAT(gl.debugMessages, ::testing::IsEmpty());
}

TEST_F(TextureTest, AnUnreadableFileLeavesAnInvalidTextureThatBindsNothing) {
    // 8x8 in DXT1 needs four blocks, 32 bytes; the file holds one, 8 bytes.
    dir.write("assets/textures/short.dds", ddsFile(8, 8, "DXT1", 32, opaqueRed));
    GLuint other = 0;
    glGenTextures(1, &other);
    // A generated name becomes a texture only once bound, so the glIsTexture check below depends
    // on this line as much as the binding check does.
    glBindTexture(GL_TEXTURE_2D, other);
    for (const char* name : {"missing.dds", "short.dds"}) {
        SCOPED_TRACE(name);
        {
            Texture texture(name);
            EXPECT_FALSE(texture.valid);
            EXPECT_EQ(texture.handle, 0u);
            // Must leave the binding alone: binding the handle 0 would unbind the other texture.
            texture.bind();
        }
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), other);
        EXPECT_TRUE(glIsTexture(other));  // destroying the invalid one deleted nothing
    }
    glDeleteTextures(1, &other);
    EXPECT_THAT(gl.debugMessages, ::testing::IsEmpty());
}

}  // namespace
