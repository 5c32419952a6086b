// The best run's ghost file through the real writer and reader in scratch folders: a round trip,
// a write killed between the flush and the renames in a child process, and a table of broken
// files.
#include "app/play/ghost_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "app/play/records.h"
#include "support/child_case.h"
#include "support/process.h"

namespace {

constexpr std::uint64_t level = 0x5eed'1e7e'1000'0001ull;
constexpr double step = 1.0 / 60.0;

// A run of `count` steps whose samples differ in every field, with the key taken at step 3.
GhostRun madeRun(std::uint32_t count, std::int64_t timeMs) {
    GhostRun run;
    run.timeMs = timeMs;
    for (std::uint32_t i = 0; i < count; ++i) {
        const float f = float(i);
        run.samples.push_back({{-12.5f + f * 0.25f, 6.75f + f, 20.0f - f * 1.5f},
                               0.125f * f - 3.0f,
                               -1.5f + f * 0.01f,
                               i + 1 >= 3});
    }
    run.keyStep = 3;
    run.doorStep = count;
    return run;
}

void expectSameRun(const GhostRun& a, const GhostRun& b) {
    EXPECT_EQ(a.timeMs, b.timeMs);
    EXPECT_EQ(a.stepLength, b.stepLength);
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_EQ(a.keyStep, b.keyStep);
    EXPECT_EQ(a.doorStep, b.doorStep);
}

std::optional<GhostRun> readQuietly(const std::string& path, std::optional<std::int64_t> best,
                                    std::string& printed) {
    ::testing::internal::CaptureStdout();
    std::optional<GhostRun> run = readGhost(path, level, step, best);
    printed = ::testing::internal::GetCapturedStdout();
    return run;
}

// Catches: a field written in the machine's order or width instead of the file's, a sample or a
// split lost or shifted, the ghost not written with the record or a second best not replacing it.
TEST(GhostFile, ARunWrittenWithItsRecordReadsBackTheSame) {
    test::TempDir dir;
    const std::string records = dir.file("umbravault/records.ini");
    const std::string ghost = dir.file("umbravault/best-run.ghost");
    std::string printed;
    EXPECT_EQ(readQuietly(ghost, std::nullopt, printed), std::nullopt);
    EXPECT_EQ(printed, "") << "no ghost yet says nothing";

    for (const GhostRun& run : {madeRun(400, 83'417), madeRun(7, 61'002)}) {
        SCOPED_TRACE(run.samples.size());
        ASSERT_EQ(writeBestRun(records, run.timeMs, ghost, encodeGhost(run, level)),
                  RecordOutcome::written);
        EXPECT_EQ(test::readFile(ghost).size(), 56 + 24 * run.samples.size());
        const std::optional<GhostRun> read = readQuietly(ghost, readBestTime(records), printed);
        EXPECT_EQ(printed, "");
        ASSERT_TRUE(read.has_value());
        expectSameRun(*read, run);
    }
    // The fixed fields where the format puts them, little-endian.
    const std::string bytes = test::readFile(ghost);
    EXPECT_EQ(bytes.substr(0, 8), std::string("UVGH\x01\x00\x00\x00", 8));
    EXPECT_EQ(bytes.substr(12, 8), std::string("\x01\x00\x00\x10\x7e\x1e\xed\x5e", 8));
    EXPECT_EQ(bytes.substr(36, 4), std::string("\x07\x00\x00\x00", 4));
    float x = 0.0f;
    std::memcpy(&x, bytes.data() + 40, 4);
    EXPECT_EQ(x, -12.5f);
}

REGISTER_CHILD_CASE(ghostKilledBeforeRename, [] {
    const GhostRun run = madeRun(50, 45'000);
    writeBestRun(recordsPath(), run.timeMs, ghostPath(), encodeGhost(run, level),
                 [] { std::raise(SIGKILL); });
    return 0;
});

// Catches: the ghost or the record replaced in place or renamed before both are whole, so a game
// killed while keeping a best run loses the old one or leaves the two disagreeing.
TEST(GhostFile, AGameKilledBetweenWritingAndRenamingKeepsTheOldGhostAndRecord) {
    test::TempDir dir;
    const test::ScopedEnv data("XDG_DATA_HOME", dir.path().c_str());
    const GhostRun old = madeRun(90, 90'000);
    ASSERT_EQ(writeBestRun(recordsPath(), old.timeMs, ghostPath(), encodeGhost(old, level)),
              RecordOutcome::written);
    const test::ChildResult child =
        test::runChildCase("ghostKilledBeforeRename", dir.path(), {"XDG_DATA_HOME=" + dir.path()});
    EXPECT_EQ(child.exitStatus, -1) << "the child was not killed\n" << child.output;
    std::string printed;
    const std::optional<std::int64_t> best = readBestTime(recordsPath());
    EXPECT_EQ(best, 90'000);
    const std::optional<GhostRun> read = readQuietly(ghostPath(), best, printed);
    EXPECT_EQ(printed, "");
    ASSERT_TRUE(read.has_value());
    expectSameRun(*read, old);
}

// `bytes` with the checksum made right again, so a case reaches the check after it.
std::string resealed(std::string bytes) {
    const std::uint64_t sum = fnv1a(bytes.data(), bytes.size() - 8);
    for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + size_t(i)] = char((sum >> (8 * i)) & 0xff);
    return bytes;
}

std::string withU32(std::string bytes, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
    return bytes;
}

// Catches a broken ghost file that stops the game, is raced, is rewritten or removed by the
// reader, or gives no line naming the file and the fault.
TEST(GhostFile, ABrokenGhostGivesOneLineAndNoGhost) {
    const GhostRun run = madeRun(20, 30'000);
    const std::string good = encodeGhost(run, level);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto sampleField = [&](size_t sample, size_t field, float v) {
        std::string bytes = good;
        std::memcpy(&bytes[40 + 24 * sample + 4 * field], &v, 4);
        return resealed(bytes);
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* why;
        std::int64_t best = 30'000;
    };
    std::string badSum = good;
    badSum[50] ^= 0x20;
    const Case cases[] = {
        {"wrong magic", resealed("UVGX" + good.substr(4)), "not a ghost file"},
        {"a text file", "[best]\ntime_ms = 30000\n; the best time, in the ghost's place\n",
         "not a ghost file"},
        {"newer format", resealed(withU32(good, 4, 2)), "format version 2, this game reads 1"},
        {"another level", encodeGhost(run, level + 1), "recorded on another level"},
        {"bad checksum", badSum, "bad checksum"},
        {"truncated header", good.substr(0, 30), "truncated"},
        {"truncated samples", good.substr(0, good.size() - 30), "truncated"},
        {"empty", "", "truncated"},
        {"bytes after the checksum", good + "x", "oversized: bytes after the checksum"},
        {"more than an hour", resealed(withU32(good, 36, longestGhostSamples + 1)),
         "oversized: more than an hour of steps"},
        {"larger than an hour's file", good + std::string(largestGhostBytes, '\0'),
         "oversized: more than an hour of steps"},
        {"NaN eye", sampleField(4, 1, nan), "sample 4 is not finite"},
        {"infinite yaw", sampleField(19, 3, inf), "sample 19 is not finite"},
        {"unknown flags", resealed(withU32(good, 40 + 24 * 2 + 20, 6)), "sample 2 has unknown"},
        {"door split not at the end", resealed(withU32(good, good.size() - 12, 19)),
         "its splits do not fit its samples"},
        {"key split after the door", resealed(withU32(good, good.size() - 16, 21)),
         "its splits do not fit its samples"},
        {"another best time's ghost", good, "its time is not the best time", 29'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.file("best-run.ghost");
        dir.write("best-run.ghost", c.bytes);
        std::string printed;
        EXPECT_EQ(readQuietly(path, c.best, printed), std::nullopt);
        EXPECT_EQ(test::countOf(printed, "\n"), 1) << printed;
        EXPECT_EQ(printed.rfind("Could not use the ghost in '" + path + "' (", 0), 0u) << printed;
        EXPECT_NE(printed.find(c.why), std::string::npos) << printed;
        EXPECT_EQ(test::readFile(path), c.bytes) << "the file was changed";
    }
}

// Catches a ghost recorded under an earlier hash of the same level refused (every player would
// lose the ghost when the level's files are written anew), or one of a third hash raced.
TEST(GhostFile, ALevelKnownByEarlierHashesKeepsTheirGhosts) {
    const GhostRun run = madeRun(20, 30'000);
    const LevelIdentity identity(level, {level ^ 0xa5, level ^ 0x5a00});
    for (const std::uint64_t hash : {level, level ^ 0xa5, level ^ 0x5a00}) {
        SCOPED_TRACE(hash);
        const GhostDecode decoded = decodeGhost(encodeGhost(run, hash), identity, step);
        ASSERT_TRUE(decoded.run) << decoded.why;
        expectSameRun(*decoded.run, run);
    }
    for (const std::uint64_t hash : {level + 1, std::uint64_t(0)}) {
        SCOPED_TRACE(hash);
        EXPECT_EQ(decodeGhost(encodeGhost(run, hash), identity, step).why,
                  "recorded on another level");
    }
    EXPECT_EQ(decodeGhost(encodeGhost(run, level ^ 0xa5), level, step).why,
              "recorded on another level")
        << "a bare hash knows the level by that one alone";
}

// Catches one ghost file for every level (a dungeon's best run replacing the vault's), the
// vault's moved from where every earlier version kept it, and a file name made from the level's
// name or title, which come from outside: only the hash names it.
TEST(GhostFile, EachLevelHasAGhostFileOfItsOwn) {
    test::TempDir dir;
    const test::ScopedEnv data("XDG_DATA_HOME", dir.path().c_str());
    const LevelRecordKey vault;
    const LevelRecordKey dungeon{0x00c0'ffee'0000'0042ull, "../../x", "/etc/passwd"};
    EXPECT_EQ(ghostPathFor(vault), dir.file("umbravault/best-run.ghost"));
    EXPECT_EQ(ghostPathFor(vault), ghostPath());
    EXPECT_EQ(ghostPathFor(dungeon), dir.file("umbravault/best-run-00c0ffee00000042.ghost"));
    EXPECT_EQ(ghostPathFor({0, "a", "b"}), dir.file("umbravault/best-run-0000000000000000.ghost"));

    const GhostRun vaultRun = madeRun(30, 60'000), dungeonRun = madeRun(12, 40'000);
    const std::uint64_t dungeonHash = dungeon.hash;
    ASSERT_EQ(writeBestRun(recordsPath(), vault, vaultRun.timeMs, ghostPathFor(vault),
                           encodeGhost(vaultRun, level)),
              RecordOutcome::written);
    ASSERT_EQ(writeBestRun(recordsPath(), dungeon, dungeonRun.timeMs, ghostPathFor(dungeon),
                           encodeGhost(dungeonRun, dungeonHash)),
              RecordOutcome::written);
    std::string printed;
    const std::optional<GhostRun> vaultRead =
        readQuietly(ghostPathFor(vault), readBestTime(recordsPath(), vault), printed);
    ASSERT_TRUE(vaultRead.has_value()) << printed;
    expectSameRun(*vaultRead, vaultRun);
    ::testing::internal::CaptureStdout();
    const std::optional<GhostRun> dungeonRead =
        readGhost(ghostPathFor(dungeon), dungeonHash, step, readBestTime(recordsPath(), dungeon));
    printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(dungeonRead.has_value()) << printed;
    expectSameRun(*dungeonRead, dungeonRun);

    // The names the start-up's clean-up takes for ghosts: those ghostPathFor gives, no other.
    const struct {
        const char* name;
        bool ghost;
    } names[] = {
        {"best-run.ghost", true},
        {"best-run-00c0ffee00000042.ghost", true},
        {"best-run-00C0FFEE00000042.ghost", false},
        {"best-run-00c0ffee0000004.ghost", false},
        {"best-run-00c0ffee000000420.ghost", false},
        {"best-run-00c0ffee0000004g.ghost", false},
        {"best-run-00c0ffee00000042.ghost.new-abcdef", false},
        {"records.ini", false},
    };
    for (const auto& n : names) EXPECT_EQ(isGhostFileName(n.name), n.ghost) << n.name;
    EXPECT_TRUE(isGhostFileName(std::filesystem::path(ghostPathFor(dungeon)).filename().string()));

    const test::ScopedEnv noData("XDG_DATA_HOME", nullptr);
    const test::ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(ghostPathFor(dungeon), "");
    EXPECT_EQ(ghostPathFor(vault), "");
}

// Catches: a pipe in the ghost's place whose open waits for a writer (the start never came), or
// /dev/zero read for ever; each is no file, with one line, as a folder is.
TEST(GhostFile, WhatIsNoRegularFileIsRefusedAtOnce) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a link to /dev/zero",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.file("best-run.ghost");
        c.make(path);
        std::string printed;
        EXPECT_EQ(readQuietly(path, 30'000, printed), std::nullopt);
        EXPECT_EQ(printed,
                  "Could not use the ghost in '" + path + "' (not a file); racing without one.\n");
    }
}

}  // namespace
