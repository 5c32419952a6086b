// A whole file comes back byte for byte; what cannot be read comes back as nothing, not as an
// empty file.
#include "framework/file_bytes.h"

#include <gtest/gtest.h>

#include "support/process.h"

namespace {

TEST(FileBytes, ReadsEveryByteAndRefusesWhatIsNoFile) {
    test::TempDir dir;
    const std::string bytes("line\r\nnul \0 inside\n\xff no last newline", 35);
    dir.write("data.bin", bytes);
    dir.write("empty.txt", "");
    dir.write("folder/inner.txt", "x");

    EXPECT_EQ(readFileBytes(dir.file("data.bin")), bytes);
    EXPECT_EQ(readFileBytes(dir.file("empty.txt")), std::string());
    EXPECT_EQ(readFileBytes(dir.file("missing.txt")), std::nullopt);
    EXPECT_EQ(readFileBytes(dir.file("folder")), std::nullopt);
}

}  // namespace
