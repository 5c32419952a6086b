// Fuzz target of the DDS reader: every input is written to a file and read with ReadDDS, as the
// texture loaders do. Beyond the sanitizers' checks, the record must keep its promise: either the
// all-zero record, or a DXT image whose size is the block size times the block count and whose
// data is that many bytes copied from the file right after the header.
#include "framework/dds.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/fuzz/fuzz_input.h"

namespace {

const fuzz::InputFile input("dds");

void check(bool condition, const char* what) {
    fuzz::expect(condition, "ReadDDS", what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    input.write(data, size);

    const DDSImage image = ReadDDS(input.path().c_str());
    if (!image.data) {
        check(image.width == 0 && image.height == 0 && image.size == 0 && image.format == 0,
              "a failed read left fields set");
        return 0;
    }

    std::uint64_t blockBytes = 0;
    if (image.format == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT) blockBytes = 8;
    if (image.format == GL_COMPRESSED_RGBA_S3TC_DXT3_EXT ||
        image.format == GL_COMPRESSED_RGBA_S3TC_DXT5_EXT) {
        blockBytes = 16;
    }
    check(blockBytes != 0, "unknown format");
    const std::uint64_t blocks =
        ((std::uint64_t(image.width) + 3) / 4) * ((std::uint64_t(image.height) + 3) / 4);
    check(image.size == blocks * blockBytes, "size is not the top level's byte count");
    check(std::uint64_t(image.size) + 128 <= size, "more data than the file holds");
    // The data is the bytes after the header; reading them all also lets AddressSanitizer check
    // that the block really holds `size` bytes.
    check(std::memcmp(image.data.get(), data + 128, image.size) == 0, "data is not the file's");
    return 0;
}
