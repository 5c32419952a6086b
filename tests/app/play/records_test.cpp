// The best-time file through the real reader and writer in scratch folders, and a write killed
// between the flush and the rename in a child process.
#include "app/play/records.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/files/file_jobs.h"
#include "app/files/ini_file.h"
#include "app/files/replace_file.h"
#include "app/play/ghost_file.h"
#include "support/child_case.h"
#include "support/process.h"

using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

// The worker the files written here go to.
FileJobs files;

// The names of the files in `folder`, sorted.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::int64_t> readQuietly(const std::string& path, std::string& printed) {
    ::testing::internal::CaptureStdout();
    const auto best = readBestTime(path);
    printed = ::testing::internal::GetCapturedStdout();
    return best;
}

// Catches: a record not read back exactly (the timer shows seconds, the record keeps
// milliseconds), a missing folder not made, the temporary file left behind.
TEST(BestTimes, AWrittenRecordReadsBackExactlyInAFolderMadeForIt) {
    test::TempDir dir;
    const std::string path = dir.file("data/umbravault/records.ini");
    std::string printed;
    EXPECT_EQ(readQuietly(path, printed), std::nullopt);
    EXPECT_EQ(printed, "") << "a first start has no file and says nothing";
    ASSERT_TRUE(writeBestTime(path, 83'417));
    EXPECT_EQ(readQuietly(path, printed), 83'417);
    ASSERT_TRUE(writeBestTime(path, 61'002));
    EXPECT_EQ(readQuietly(path, printed), 61'002);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(filesIn(dir.file("data/umbravault")), std::vector<std::string>{"records.ini"})
        << "a temporary file left behind";
}

// Catches: a bad file that stops the game or is taken as a time, or that gives no line naming it.
TEST(BestTimes, ABadRecordGivesOneLineAndCountsAsNone) {
    enum class Place { file, directory, pipe, zeroLink };  // what stands at the file's name
    struct Case {
        const char* what;
        const char* content;
        const char* why;
        Place place = Place::file;
        std::uintmax_t grownTo = 0;  // when set, the file is made this long (sparse)
    };
    const Case cases[] = {
        {"garbage", "\x7f\x45LF\x02\x01 binary\n=\n", "malformed at line 1"},
        {"empty", "", "no [best] time_ms"},
        {"negative", "[best]\ntime_ms = -5000\n", "time_ms = -5000 is not"},
        {"not a number", "[best]\ntime_ms = 12 seconds\n", "time_ms = 12 seconds is not"},
        {"too long", "[best]\ntime_ms = 99999999999999999999\n", "is not"},
        {"directory", nullptr, "not a file", Place::directory},
        // Its open used to wait for a writer: the start never came.
        {"named pipe", nullptr, "not a file", Place::pipe},
        {"link to /dev/zero", nullptr, "not a file", Place::zeroLink},
        {"beyond the limit", "[best]\ntime_ms = 1\n", "larger than 1 MiB", Place::file,
         (1 << 20) + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.file("records.ini");
        if (c.place == Place::file) dir.write("records.ini", c.content);
        if (c.grownTo != 0) std::filesystem::resize_file(path, c.grownTo);
        if (c.place == Place::directory) std::filesystem::create_directory(path);
        if (c.place == Place::pipe) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        }
        if (c.place == Place::zeroLink) std::filesystem::create_symlink("/dev/zero", path);
        std::string printed;
        EXPECT_EQ(readQuietly(path, printed), std::nullopt);
        EXPECT_EQ(test::countOf(printed, "\n"), 1) << printed;
        EXPECT_THAT(printed, HasSubstr("Could not read the best time from '" + path + "' ("));
        EXPECT_THAT(printed, HasSubstr(c.why));
        // The next finished run replaces a bad file (a pipe or a link in its place, too); a
        // directory stays and costs a line.
        ::testing::internal::CaptureStdout();
        const bool kept = writeBestTime(path, 70'000);
        printed = ::testing::internal::GetCapturedStdout();
        if (c.place != Place::directory) {
            EXPECT_TRUE(kept);
            EXPECT_EQ(readQuietly(path, printed), 70'000);
        } else {
            EXPECT_FALSE(kept);
            EXPECT_EQ(printed, "Could not keep the best time in '" + path + "' (" +
                                   std::strerror(EISDIR) + ").\n");
        }
    }
}

// Catches: a folder that cannot be made or written ending the game instead of costing a line.
TEST(BestTimes, AnUnwritableFolderCostsOneLine) {
    test::TempDir dir;
    dir.write("file", "x");
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(writeBestTime(dir.file("file/umbravault/records.ini"), 1000));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(printed, HasSubstr("Could not keep the best time in '" + dir.file("file")));
    EXPECT_EQ(test::countOf(printed, "\n"), 1);
}

REGISTER_CHILD_CASE(killedBeforeRename, [] {
    writeBestTime(recordsPath(), 45'000, [] { std::raise(SIGKILL); });
    return 0;
});

// Catches: a write that truncates or overwrites the record in place, so a game killed mid-write
// loses the old best time.
TEST(BestTimes, AGameKilledBetweenWritingAndRenamingKeepsTheOldRecord) {
    test::TempDir dir;
    const std::string path = dir.file("umbravault/records.ini");
    ASSERT_TRUE(writeBestTime(path, 90'000));
    const test::ChildResult child =
        test::runChildCase("killedBeforeRename", dir.path(), {"XDG_DATA_HOME=" + dir.path()});
    EXPECT_EQ(child.exitStatus, -1) << "the child was not killed\n" << child.output;
    const std::vector<std::string> left = filesIn(dir.file("umbravault"));
    ASSERT_EQ(left.size(), 2u) << "the child never reached the rename";
    EXPECT_EQ(test::readFile(dir.file("umbravault/" + left[1])), "[best]\ntime_ms = 45000\n")
        << "flushed whole";
    std::string printed;
    EXPECT_EQ(readQuietly(path, printed), 90'000);
    EXPECT_EQ(printed, "");
    // The leftover temporary file does not stand in the way of the next run's record, and the
    // next start's clean-up removes it: its writer is gone, so its lock can be taken.
    ASSERT_TRUE(writeBestTime(path, 45'000));
    EXPECT_EQ(readQuietly(path, printed), 45'000);
    EXPECT_EQ(filesIn(dir.file("umbravault")).size(), 2u);
    removeStaleStagedFilesOf(path);
    EXPECT_EQ(filesIn(dir.file("umbravault")), std::vector<std::string>{"records.ini"});
}

// Catches: a stale game overwriting a better record another game kept since it started, and a
// record not replaced by a better time.
TEST(BestTimes, ABetterTimeOnTheDiskStays) {
    struct Case {
        const char* what;
        std::optional<std::int64_t> onDisk;
        std::int64_t offered;
        std::int64_t kept;
        RecordOutcome outcome;
    };
    const Case cases[] = {
        {"no file yet", std::nullopt, 55'000, 55'000, RecordOutcome::written},
        {"a worse time", 60'000, 55'000, 55'000, RecordOutcome::written},
        {"a better time", 50'000, 55'000, 50'000, RecordOutcome::betterKept},
        {"the same time", 55'000, 55'000, 55'000, RecordOutcome::betterKept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.file("records.ini");
        if (c.onDisk) {
            ASSERT_TRUE(writeBestTime(path, *c.onDisk));
        }
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(writeBestRun(path, c.offered, "", ""), c.outcome);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        std::string read;
        EXPECT_EQ(readQuietly(path, read), c.kept);
        EXPECT_EQ(printed, c.outcome == RecordOutcome::betterKept
                               ? "Kept the better time another game wrote to '" + path + "' (" +
                                     std::to_string(*c.onDisk) + " ms).\n"
                               : "");
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"records.ini"});
    }
}

// Catches two games racing on one temporary name (the second truncates and renames the first's
// file, whose rename then fails) and the later rename overwriting the better time: a second game
// keeps its record between the first's write and its rename.
TEST(BestTimes, TwoGamesFinishingTogetherKeepTheBetterTime) {
    struct Case {
        std::int64_t first, second, kept;
    };
    for (const Case& c : {Case{50'000, 40'000, 40'000}, Case{50'000, 60'000, 50'000}}) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        test::TempDir dir;
        const std::string path = dir.file("umbravault/records.ini");
        ::testing::internal::CaptureStdout();
        const bool kept =
            writeBestTime(path, c.first, [&] { EXPECT_TRUE(writeBestTime(path, c.second)); });
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(kept) << printed;
        EXPECT_EQ(test::countOf(printed, "Could not"), 0) << printed;
        std::string read;
        EXPECT_EQ(readQuietly(path, read), c.kept);
        EXPECT_EQ(filesIn(dir.file("umbravault")), std::vector<std::string>{"records.ini"});
    }
}

REGISTER_CHILD_CASE(readAsNobody, [] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return 2;
    readBestTime(recordsPath());
    return 0;
});

REGISTER_CHILD_CASE(writeBeyondTheFileSizeLimit, [] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 4;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    return writeBestTime(recordsPath(), 45'000) ? 1 : 0;
});

// Catches: a folder the game may not enter reported as "not a file" (the error was dropped), and
// a failed write reported with a stale reason or leaving its temporary file.
TEST(BestTimes, AFailedReadOrWriteNamesItsCause) {
    test::TempDir dir;
    const std::string data = dir.file("data");
    ASSERT_TRUE(writeBestTime(data + "/umbravault/records.ini", 90'000));
    std::filesystem::permissions(data + "/umbravault", std::filesystem::perms::owner_all);
    test::ChildResult child =
        test::runChildCase("readAsNobody", dir.path(), {"XDG_DATA_HOME=" + data});
    EXPECT_EQ(child.exitStatus, 0) << child.output;
    EXPECT_THAT(child.output, EndsWith("\nCould not read the best time from '" + data +
                                       "/umbravault/records.ini' (" + std::strerror(EACCES) +
                                       "); starting without one.\n"));

    child =
        test::runChildCase("writeBeyondTheFileSizeLimit", dir.path(), {"XDG_DATA_HOME=" + data});
    EXPECT_EQ(child.exitStatus, 0) << child.output;
    EXPECT_THAT(child.output,
                EndsWith("\nCould not keep the best time in '" + data +
                         "/umbravault/records.ini' (" + std::strerror(EFBIG) + ").\n"));
    EXPECT_EQ(filesIn(data + "/umbravault"), std::vector<std::string>{"records.ini"});
    std::string read;
    EXPECT_EQ(readQuietly(data + "/umbravault/records.ini", read), 90'000);
}

REGISTER_CHILD_CASE(lockAsNobody, [] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return 2;
    const int fd = ::open(folderOf(recordsPath()).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return errno == EACCES ? 0 : 3;
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 4;
});

// Catches the data folder made 0755: another account could open it and hold the lock every
// record of this one waits for.
TEST(BestTimes, AnotherAccountCannotOpenTheDataFolderTheGameMade) {
    test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);  // others may pass through, as through a home folder
    const std::string data = dir.file("data");
    ASSERT_TRUE(writeBestTime(data + "/umbravault/records.ini", 90'000));
    test::ChildResult child =
        test::runChildCase("lockAsNobody", dir.path(), {"XDG_DATA_HOME=" + data});
    if (child.exitStatus == 2) GTEST_SKIP() << "cannot become another account here";
    EXPECT_EQ(child.exitStatus, 0) << "the other account opened the folder\n" << child.output;

    // A folder an older game made open to all: the same child holds its lock, so the game
    // cannot count on the mode alone (below).
    ::chmod(data.c_str(), 0755);
    ::chmod((data + "/umbravault").c_str(), 0755);
    child = test::runChildCase("lockAsNobody", dir.path(), {"XDG_DATA_HOME=" + data});
    EXPECT_EQ(child.exitStatus, 1) << child.output;
}

REGISTER_CHILD_CASE(recordWhileTheFolderIsLocked, [] {
    // As the game posts a record at the end of a run, with a screenshot's job behind it, and
    // waits for both at the exit.
    files.post([] { writeBestRun(recordsPath(), 45'000, ghostPath(), "a ghost"); });
    bool later = false;
    files.post([&later] { later = true; });
    files.finish();
    return later ? 0 : 1;
});

// Catches a record waiting for the folder's lock without end while another process holds it:
// the file worker stalls, later screenshots are never written and the exit hangs.
TEST(BestTimes, ALockHeldElsewhereCostsTheRecordAndOneLineNotTheFileWorker) {
    test::TempDir dir;
    const std::string data = dir.file("data");
    const std::string path = data + "/umbravault/records.ini";
    ASSERT_TRUE(writeBestTime(path, 90'000));
    // Held by this process, the child's lock is another's.
    const int holder = ::open((data + "/umbravault").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const test::ChildResult child =
        test::runChildCase("recordWhileTheFolderIsLocked", dir.path(), {"XDG_DATA_HOME=" + data},
                           std::chrono::seconds(20));
    ::close(holder);
    EXPECT_FALSE(child.timedOut) << "the file worker waited for the lock without end";
    EXPECT_EQ(child.exitStatus, 0) << child.output;
    EXPECT_THAT(child.output, EndsWith("\nCould not keep the best time in '" + path +
                                       "' (another program holds its folder's lock).\n"));
    EXPECT_EQ(test::countOf(child.output, "Could not"), 1) << child.output;
    EXPECT_EQ(filesIn(data + "/umbravault"), std::vector<std::string>{"records.ini"})
        << "the staged record and ghost were left behind";
    std::string read;
    EXPECT_EQ(readQuietly(path, read), 90'000);
}

const LevelRecordKey vault;
const LevelRecordKey dungeonA{0x00c0'ffee'0000'0042ull, "dungeon_424242", "Dungeon 424242"};
const LevelRecordKey dungeonB{0xfeed'0000'0000'0007ull, "daily_20270104", "Daily 2027-01-04"};

std::optional<std::int64_t> readQuietly(const std::string& path, const LevelRecordKey& level) {
    ::testing::internal::CaptureStdout();
    const auto best = readBestTime(path, level);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "") << "reading " << level.name;
    return best;
}

// Catches a file from before levels had their own records read as no record (the player loses
// the vault's best time), the vault's time given to another level, and a write of another level
// that drops the vault's [best] or moves it where an older game no longer finds it.
TEST(BestTimesPerLevel, TodaysFileStaysTheVaultsRecord) {
    test::TempDir dir;
    const std::string path = dir.file("umbravault/records.ini");
    dir.write("umbravault/records.ini", "[best]\ntime_ms = 61002\n");
    EXPECT_EQ(readQuietly(path, vault), 61'002);
    std::string printed;
    EXPECT_EQ(readQuietly(path, printed), 61'002) << "the vault's, as its callers read it";
    EXPECT_EQ(readQuietly(path, dungeonA), std::nullopt);
    EXPECT_TRUE(recentLevels(path).empty());

    ASSERT_TRUE(writeBestTime(path, dungeonA, 83'417));
    EXPECT_EQ(readQuietly(path, vault), 61'002);
    EXPECT_EQ(readQuietly(path, dungeonA), 83'417);
    // What an older game reads: [best] time_ms through INIReader, the rest unknown to it.
    const INIReader older = iniFromBytes(test::readFile(path));
    EXPECT_EQ(older.ParseError(), 0);
    EXPECT_EQ(older.Get("best", "time_ms", ""), "61002");
    // A vault-only file keeps the bytes every earlier version wrote.
    test::TempDir other;
    ASSERT_TRUE(writeBestTime(other.file("records.ini"), vault, 45'000));
    EXPECT_EQ(test::readFile(other.file("records.ini")), "[best]\ntime_ms = 45000\n");
}

// Catches a level's record replacing another's (one best time for every level), a level found by
// its name or title instead of its hash, and a worse time of one level kept over another's.
TEST(BestTimesPerLevel, LevelsAreKeptApart) {
    test::TempDir dir;
    const std::string path = dir.file("umbravault/records.ini");
    struct Write {
        const LevelRecordKey* level;
        std::int64_t offered;
        RecordOutcome outcome;
        std::optional<std::int64_t> vault, a, b;  // the file afterwards
    };
    const Write writes[] = {
        {&vault, 60'000, RecordOutcome::written, 60'000, std::nullopt, std::nullopt},
        {&dungeonA, 90'000, RecordOutcome::written, 60'000, 90'000, std::nullopt},
        {&dungeonB, 70'000, RecordOutcome::written, 60'000, 90'000, 70'000},
        {&dungeonA, 50'000, RecordOutcome::written, 60'000, 50'000, 70'000},
        {&dungeonB, 80'000, RecordOutcome::betterKept, 60'000, 50'000, 70'000},
        {&vault, 55'000, RecordOutcome::written, 55'000, 50'000, 70'000},
        {&dungeonB, 65'000, RecordOutcome::written, 55'000, 50'000, 65'000},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.level->name + " " + std::to_string(w.offered));
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(writeBestRun(path, *w.level, w.offered, "", ""), w.outcome);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(readQuietly(path, vault), w.vault);
        EXPECT_EQ(readQuietly(path, dungeonA), w.a);
        EXPECT_EQ(readQuietly(path, dungeonB), w.b);
    }
    // Another hash under the same name is another level (the same seed from another generator).
    LevelRecordKey renamed = dungeonA;
    renamed.hash += 1;
    EXPECT_EQ(readQuietly(path, renamed), std::nullopt);
    EXPECT_EQ(filesIn(dir.file("umbravault")), std::vector<std::string>{"records.ini"});
}

// Catches a write that builds the new file from what it read at its start: another game's better
// time of the same level overwritten, or another level's entry that game wrote meanwhile lost.
TEST(BestTimesPerLevel, WhatAnotherGameWroteMeanwhileStays) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> otherGame;
        RecordOutcome outcome;
        std::optional<std::int64_t> a, b;  // the file afterwards; this game offers A 50 s
        std::size_t recent;                // levels in the list of those played last
    };
    const Case cases[] = {
        {"a better time of the same level",
         [](const std::string& p) { EXPECT_TRUE(writeBestTime(p, dungeonA, 40'000)); },
         RecordOutcome::betterKept, 40'000, std::nullopt, 1},
        {"a worse time of the same level",
         [](const std::string& p) { EXPECT_TRUE(writeBestTime(p, dungeonA, 55'000)); },
         RecordOutcome::written, 50'000, std::nullopt, 1},
        {"a time of another level",
         [](const std::string& p) { EXPECT_TRUE(writeBestTime(p, dungeonB, 70'000)); },
         RecordOutcome::written, 50'000, 70'000, 2},
        {"another level played", [](const std::string& p) { EXPECT_TRUE(notePlayed(p, dungeonB)); },
         RecordOutcome::written, 50'000, std::nullopt, 2},
        {"the vault's time", [](const std::string& p) { EXPECT_TRUE(writeBestTime(p, 30'000)); },
         RecordOutcome::written, 50'000, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.file("umbravault/records.ini");
        ASSERT_TRUE(writeBestTime(path, vault, 60'000));
        ::testing::internal::CaptureStdout();
        const RecordOutcome outcome =
            writeBestRun(path, dungeonA, 50'000, "", "", [&] { c.otherGame(path); });
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(test::countOf(printed, "Could not"), 0) << printed;
        EXPECT_EQ(readQuietly(path, dungeonA), c.a);
        EXPECT_EQ(readQuietly(path, dungeonB), c.b);
        const bool vaultWritten = std::string(c.what) == "the vault's time";
        EXPECT_EQ(readQuietly(path, vault), vaultWritten ? 30'000 : 60'000);
        EXPECT_EQ(recentLevels(path).size(), c.recent);
        EXPECT_EQ(filesIn(dir.file("umbravault")), std::vector<std::string>{"records.ini"});
    }
}

// Catches the list of the levels played last in the wrong order, longer than ten, holding the
// vault, a level played again not moved to the front, a best time lost when its level falls out
// of the list, and the file growing by every dungeon ever opened.
TEST(BestTimesPerLevel, TheLevelsPlayedLastLatestFirstAtMostTen) {
    test::TempDir dir;
    const std::string path = dir.file("umbravault/records.ini");
    const auto level = [](int n) {
        return LevelRecordKey{0x1000u + std::uint64_t(n), "dungeon_" + std::to_string(n),
                              "Dungeon " + std::to_string(n)};
    };
    ASSERT_TRUE(writeBestTime(path, vault, 60'000));
    ASSERT_TRUE(notePlayed(path, vault));
    for (int n = 1; n <= 13; ++n) {
        ASSERT_TRUE(notePlayed(path, level(n)));
        if (n == 1 || n == 5) {
            ASSERT_TRUE(writeBestTime(path, level(n), 1000 * n));
        }
    }
    ASSERT_TRUE(notePlayed(path, level(7)));  // played again
    std::vector<std::string> names;
    for (const RecentLevel& r : recentLevels(path)) names.push_back(r.name);
    const std::vector<std::string> latestFirst = {
        "dungeon_7", "dungeon_13", "dungeon_12", "dungeon_11", "dungeon_10",
        "dungeon_9", "dungeon_8",  "dungeon_6",  "dungeon_5",  "dungeon_4"};
    EXPECT_EQ(names, latestFirst);
    const std::vector<RecentLevel> recent = recentLevels(path);
    EXPECT_EQ(recent[0].title, "Dungeon 7");
    EXPECT_EQ(recent[0].hash, level(7).hash);
    EXPECT_EQ(recent[0].bestTime, std::nullopt);
    EXPECT_EQ(recent[8].bestTime, 5000);
    EXPECT_EQ(recentLevels(path, 3).size(), 3u);
    // Out of the list: the finished level keeps its time, the unfinished ones are forgotten.
    EXPECT_EQ(readQuietly(path, level(1)), 1000);
    EXPECT_EQ(readQuietly(path, vault), 60'000);
    const std::string text = test::readFile(path);
    EXPECT_EQ(test::countOf(text, "[level "), 12) << "two finished, ten played last\n" << text;
    EXPECT_EQ(test::countOf(text, "dungeon_2\n"), 0) << text;
    // A finished level played again comes to the front with its time.
    ASSERT_TRUE(notePlayed(path, level(1)));
    EXPECT_EQ(recentLevels(path).front().name, "dungeon_1");
    EXPECT_EQ(recentLevels(path).front().bestTime, 1000);
}

// Catches a level's name or title written into the file as it came: a line break in it would
// start a section of its own and write over the vault's record.
TEST(BestTimesPerLevel, TextThatWouldNotReadBackIsNotStored) {
    struct Case {
        const char* what;
        std::string title;
        std::string stored;  // what the list shows
    };
    const Case cases[] = {
        {"plain", "Dungeon 424242", "Dungeon 424242"},
        {"a line break", "x\n[best]\ntime_ms = 1", "dungeon_424242"},
        {"a carriage return", "x\r[best]", "dungeon_424242"},
        {"an inline comment", "Dungeon ; of the day", "dungeon_424242"},
        {"spaces at its ends", " Dungeon ", "dungeon_424242"},
        {"semicolon without a space", "Dungeon;1", "Dungeon;1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.file("records.ini");
        ASSERT_TRUE(writeBestTime(path, vault, 60'000));
        LevelRecordKey level = dungeonA;
        level.title = c.title;
        ASSERT_TRUE(writeBestTime(path, level, 70'000));
        EXPECT_EQ(readQuietly(path, vault), 60'000);
        EXPECT_EQ(readQuietly(path, dungeonA), 70'000);
        ASSERT_EQ(recentLevels(path).size(), 1u);
        EXPECT_EQ(recentLevels(path).front().title, c.stored);
    }
}

// Catches one broken entry taking the other levels' records with it, or a broken time of the
// level read without its line.
TEST(BestTimesPerLevel, ABrokenEntryCostsItsLevelOnly) {
    test::TempDir dir;
    const std::string path = dir.file("records.ini");
    dir.write("records.ini",
              "[best]\ntime_ms = 61002\n\n[level 00c0ffee00000042]\nname = dungeon_424242\n"
              "time_ms = soon\n\n[LEVEL FEED000000000007]\nname = daily_20270104\n"
              "time_ms = 70000\nplayed = 3\n\n[level 12]\ntime_ms = 5\n");
    EXPECT_EQ(readQuietly(path, vault), 61'002);
    EXPECT_EQ(readQuietly(path, dungeonB), 70'000) << "a section's name in any case";
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(readBestTime(path, dungeonA), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Could not read the best time from '" + path +
                  "' ([level 00c0ffee00000042] time_ms = soon is not a whole number of "
                  "milliseconds from 0 to 1000000000000); starting without one.\n");
    // The next best of that level replaces it; the others stay.
    ASSERT_TRUE(writeBestTime(path, dungeonA, 80'000));
    EXPECT_EQ(readQuietly(path, dungeonA), 80'000);
    EXPECT_EQ(readQuietly(path, dungeonB), 70'000);
    EXPECT_EQ(readQuietly(path, vault), 61'002);
}

TEST(BestTimes, ThePathFollowsTheXdgBaseDirectoryRules) {
    struct Case {
        const char* data;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/d", "/home/p", "/d/umbravault/records.ini"},
        {nullptr, "/home/p", "/home/p/.local/share/umbravault/records.ini"},
        {"", "/home/p", "/home/p/.local/share/umbravault/records.ini"},
        {"rel", "/home/p", "/home/p/.local/share/umbravault/records.ini"},
        {nullptr, nullptr, ""},
    };
    const std::string oldData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case& c : cases) {
        c.data ? setenv("XDG_DATA_HOME", c.data, 1) : unsetenv("XDG_DATA_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(recordsPath(), c.expected);
    }
    oldData.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", oldData.c_str(), 1);
    oldHome.empty() ? unsetenv("HOME") : setenv("HOME", oldHome.c_str(), 1);
}

}  // namespace
