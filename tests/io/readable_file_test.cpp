// A file the game reads comes back byte for byte when it is a regular file within its limit;
// anything else is refused at once with its kind and a reason, never waited on and never read
// without end: a pipe without a writer (its open used to wait for one), /dev/zero (read for
// ever), a folder, a file beyond the limit, one that grows past it after the open.
#include "io/readable_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/process.h"

namespace {

using Refusal = ReadableFile::Refusal;

TEST(ReadableFile, ReadsEveryByteOfARegularFile) {
    test::TempDir dir;
    const std::string bytes("line\r\nnul \0 inside\n\xff no last newline", 35);
    dir.write("data.bin", bytes);
    dir.write("empty.txt", "");
    dir.write("limit.txt", std::string(64, 'x'));

    EXPECT_EQ(readFileBytes(dir.file("data.bin"), 1 << 20), bytes);
    EXPECT_EQ(readFileBytes(dir.file("empty.txt"), 1 << 20), std::string());
    EXPECT_EQ(readFileBytes(dir.file("limit.txt"), 64), std::string(64, 'x'));
    // Through a link, as a player's folder may hold one.
    ASSERT_EQ(symlink(dir.file("data.bin").c_str(), dir.file("link").c_str()), 0);
    EXPECT_EQ(readFileBytes(dir.file("link"), 1 << 20), bytes);
}

struct RefusedCase {
    const char* what;
    std::string path;  // below the scratch folder, or absolute
    std::uint64_t largest;
    Refusal refusal;
    const char* reason;
};

TEST(ReadableFile, RefusesWhatIsNoRegularFileWithinItsLimitAtOnce) {
    test::TempDir dir;
    dir.write("folder/inner.txt", "x");
    dir.write("big.txt", std::string(65, 'x'));
    dir.write("plain.txt", "x");
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.file("zero-link").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("pipe").c_str(), dir.file("pipe-link").c_str()), 0);

    const RefusedCase cases[] = {
        {"nothing there", dir.file("missing.txt"), 1 << 20, Refusal::missing,
         "No such file or directory"},
        {"a file where a folder should be", dir.file("plain.txt/inner"), 1 << 20, Refusal::missing,
         "Not a directory"},
        {"a folder", dir.file("folder"), 1 << 20, Refusal::notRegular, "not a regular file"},
        {"a pipe without a writer", dir.file("pipe"), 1 << 20, Refusal::notRegular,
         "not a regular file"},
        {"a link to a pipe", dir.file("pipe-link"), 1 << 20, Refusal::notRegular,
         "not a regular file"},
        {"/dev/zero", "/dev/zero", 1 << 20, Refusal::notRegular, "not a regular file"},
        {"a link to /dev/zero", dir.file("zero-link"), 1 << 20, Refusal::notRegular,
         "not a regular file"},
        {"a byte beyond the limit", dir.file("big.txt"), 64, Refusal::tooLarge,
         "larger than 64 bytes"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string reason;
        EXPECT_EQ(readFileBytes(c.path, c.largest, &reason), std::nullopt);
        EXPECT_EQ(reason, c.reason);
        const ReadableFile file = ReadableFile::open(c.path, c.largest);
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.descriptor(), -1);
        EXPECT_EQ(file.refusal(), c.refusal);
    }
}

TEST(ReadableFile, RefusesAFileThatGrowsPastItsLimitAfterTheOpen) {
    test::TempDir dir;
    dir.write("growing.txt", std::string(10, 'a'));
    ReadableFile file = ReadableFile::open(dir.file("growing.txt"), 20);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), 10u);
    std::ofstream(dir.file("growing.txt"), std::ios::app) << std::string(11, 'b');
    EXPECT_EQ(file.readAll(), std::nullopt);
    EXPECT_EQ(file.refusal(), Refusal::tooLarge);
    EXPECT_EQ(file.reason(), "larger than 20 bytes");
    EXPECT_FALSE(file.isOpen());
}

TEST(ReadableFile, NamesLimitsInWholeUnits) {
    EXPECT_EQ(byteCount(0), "0 bytes");
    EXPECT_EQ(byteCount(1000), "1000 bytes");
    EXPECT_EQ(byteCount(std::uint64_t(1) << 20), "1 MiB");
    EXPECT_EQ(byteCount(std::uint64_t(512) << 20), "512 MiB");
    EXPECT_EQ(byteCount((std::uint64_t(1) << 20) + 1), "1048577 bytes");
    EXPECT_EQ(byteCount(std::uint64_t(1) << 30), "1 GiB");
}

}  // namespace
