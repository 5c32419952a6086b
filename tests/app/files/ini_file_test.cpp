// The settings and the best times are parsed from bytes read through the checked reader; they
// must read exactly as inih's own file reader reads the same file, zero bytes and overlong lines
// included (inih's string reader alone ends the whole text at a zero byte), and a file that is
// no regular file is refused without being opened for the parser.
#include "app/files/ini_file.h"

#include <gtest/gtest.h>
#include <ini.h>
#include <sys/stat.h>

#include <random>
#include <set>
#include <utility>

#include "support/process.h"

namespace {

using Names = std::set<std::pair<std::string, std::string>>;

int collectName(void* user, const char* section, const char* name, const char*) {
    static_cast<Names*>(user)->insert({section, name});
    return 1;
}

// Every value the file reader finds in the file at `path` is the same in `fromBytes`, which
// finds no other, and the first line with an error is the same.
void expectSameAsFileReader(const std::string& path, const INIReader& fromBytes) {
    const INIReader fromFile(path);
    Names names;
    ini_parse(path.c_str(), collectName, &names);
    EXPECT_EQ(fromBytes.ParseError(), fromFile.ParseError());
    for (const auto& [section, name] : names) {
        EXPECT_TRUE(fromBytes.HasValue(section, name)) << "[" << section << "] " << name;
        EXPECT_EQ(fromBytes.Get(section, name, "<none>"), fromFile.Get(section, name, "<none>"))
            << "[" << section << "] " << name;
    }
    // A value the file reader never saw: every section and name it knows, and the ones the
    // cases below use.
    for (const char* section : {"", "window", "s", "t"}) {
        for (const char* name : {"width", "a", "b", "c", "k", "after"}) {
            if (names.count({section, name}) == 0) {
                EXPECT_FALSE(fromBytes.HasValue(section, name)) << "[" << section << "] " << name;
            }
        }
    }
}

std::string longLine(std::size_t length, char fill) {
    return std::string(length, fill);
}

TEST(IniFile, ReadsBytesAsTheFileReaderReadsTheFile) {
    const std::string z(1, '\0');
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"plain", "[window]\nwidth = 800\n; note\n[s]\na = 1\n"},
        {"no last line break, CR line ends", "[s]\r\na = 1\r\nb=2"},
        {"a byte-order mark", "\xEF\xBB\xBF[s]\na = 1\n"},
        {"a zero byte ends only its line", "[s]\na = 1" + z + "junk\nb = 2\n"},
        {"a zero byte in a section name", "[s" + z + "x]\na = 1\n[t]\nb = 2\n"},
        {"a zero byte first on a line", "[s]\n" + z + "a = 1\nb = 2\n"},
        {"zero bytes only", std::string(5, '\0')},
        {"a syntax error after a zero byte", "[s]\na = 1" + z + "\nnot a pair\nb = 2\n"},
        {"a line of 198 bytes", "[s]\na = " + longLine(194, 'v') + "\nb = 2\n"},
        {"a line of 199 bytes", "[s]\na = " + longLine(195, 'v') + "\nb = 2\n"},
        {"an overlong line goes on as lines", "[s]\na = " + longLine(196, 'v') + "c = 3\nb = 2\n"},
        {"a zero byte past a piece", "[s]\na = " + longLine(300, 'v') + z + "c = 3\nb = 2\n"},
        {"a zero byte in an overlong line's second piece",
         "[s]\na = " + longLine(200, 'v') + "k = 4" + z + "zz\nb = 2\n"},
        {"a zero byte in the first piece of an overlong line",
         "[s]\na = 1" + z + longLine(250, 'v') + "k = 4\nb = 2\n"},
        {"continued values", "[s]\na = 1\n  more\nb = 2\n"},
        {"empty", ""},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("case.ini", c.bytes);
        expectSameAsFileReader(dir.file("case.ini"), iniFromBytes(c.bytes));
    }
    // The string reader alone stops at the first zero byte: the case the conversion is for.
    const std::string zeroThenValue = "[s]\na = 1" + z + "\nb = 2\n";
    EXPECT_FALSE(INIReader(zeroThenValue.data(), zeroThenValue.size()).HasValue("s", "b"));
    EXPECT_TRUE(iniFromBytes(zeroThenValue).HasValue("s", "b"));
}

// Texts built from the bytes that steer the parser, with lines around the length of its pieces.
TEST(IniFile, ReadsMixedTextsAsTheFileReaderDoes) {
    std::mt19937 random(34u);
    const std::string alphabet("[]=:;# \t\r\n\0abck", 16);
    test::TempDir dir;
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const std::size_t length = random() % 900;
        for (std::size_t i = 0; i < length; ++i) {
            // Runs of one letter make lines long enough to be cut into pieces.
            if (random() % 40 == 0) bytes += longLine(150 + random() % 100, 'a');
            bytes += alphabet[random() % alphabet.size()];
        }
        SCOPED_TRACE(round);
        dir.write("mixed.ini", bytes);
        expectSameAsFileReader(dir.file("mixed.ini"), iniFromBytes(bytes));
    }
}

TEST(IniFile, RefusesWhatIsNoRegularFile) {
    test::TempDir dir;
    dir.write("good.ini", "[s]\na = 1\n");
    dir.write("big.ini", "[s]\na = 12345\n");
    ASSERT_EQ(mkfifo(dir.file("pipe.ini").c_str(), 0600), 0);
    const struct {
        std::string path;
        ReadableFile::Refusal refusal;
    } cases[] = {
        {dir.file("missing.ini"), ReadableFile::Refusal::missing},
        {dir.file("pipe.ini"), ReadableFile::Refusal::notRegular},
        {"/dev/zero", ReadableFile::Refusal::notRegular},
        {dir.file("big.ini"), ReadableFile::Refusal::tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ReadableFile::Refusal refusal = ReadableFile::Refusal::none;
        std::string reason;
        EXPECT_EQ(readIniFile(c.path, 12, &refusal, &reason).has_value(), false);
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_FALSE(reason.empty());
    }
    const std::optional<INIReader> good = readIniFile(dir.file("good.ini"), 12);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->Get("s", "a", ""), "1");
}

}  // namespace
