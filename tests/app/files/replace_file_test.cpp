// The player's files as every writer of the game makes them (the records and the ghost, the
// settings, screenshots): their permissions under several umasks, the folders they make, the
// folder lock's bounded wait, and the start-up's removal of temporary files killed games left,
// in scratch folders on the real file system.
#include "app/files/replace_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/files/screenshot.h"
#include "app/files/settings_writer.h"
#include "app/play/records.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

// Sets the process's umask for the lifetime of the object.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous;
};

unsigned modeOf(const std::string& path) {
    struct stat s {};
    EXPECT_EQ(::lstat(path.c_str(), &s), 0) << path;
    return s.st_mode & 07777;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each writer of the game, making the file at `path` (its folder may be missing): true when
// written. Quiet: what they print is checked by their own tests.
struct Writer {
    const char* what;
    std::function<bool(const std::string& path)> write;
};

const std::vector<Writer>& writers() {
    static const std::vector<Writer> all = {
        {"records.ini", [](const std::string& path) { return writeBestTime(path, 61'000); }},
        {"best-run.ghost",
         [](const std::string& path) {
             // The ghost goes beside a record, in the same step.
             return writeBestRun(folderOf(path) + "/records.ini", 60'000, path, "ghost bytes") ==
                    RecordOutcome::written;
         }},
        {"settings.ini",
         [](const std::string& path) {
             Settings values;
             values.width = 1234;
             std::string error;
             return saveSettings(path, values, Settings{}, error);
         }},
        {"umbravault-shot.png",
         [](const std::string& path) {
             const std::vector<std::uint8_t> rgb(4 * 3 * 3, 128);
             return writeScreenshot(folderOf(path), fs::path(path).filename().string(), 4, 3,
                                    rgb) == path;
         }},
    };
    return all;
}

// Catches files written 0644 whatever the umask (readable by every account under umask 077), and
// a replaced file losing the permissions its player gave it.
TEST(PlayersFiles, ANewFileGetsWhatTheUmaskLeavesAndAReplacedOneKeepsItsPermissions) {
    struct Case {
        mode_t umask;
        unsigned expected;
    };
    const Case cases[] = {{022, 0644}, {077, 0600}, {002, 0664}, {027, 0640}};
    for (const Writer& writer : writers()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.what) + " under umask 0" + std::to_string(c.umask));
            test::TempDir dir;
            const std::string path = dir.file(writer.what);
            const ScopedUmask mask(c.umask);
            ::testing::internal::CaptureStdout();
            const bool written = writer.write(path);
            ::testing::internal::GetCapturedStdout();
            ASSERT_TRUE(written);
            EXPECT_EQ(modeOf(path), c.expected);
        }
    }
    // A file the player made private (or opened up) stays so: replacing it is no reason to
    // change who may read it. A screenshot never replaces a file.
    for (const Writer& writer : writers()) {
        if (std::string(writer.what).find(".png") != std::string::npos) continue;
        SCOPED_TRACE(writer.what);
        test::TempDir dir;
        const std::string path = dir.file(writer.what);
        dir.write(writer.what, "");
        ::chmod(path.c_str(), 0640);
        const ScopedUmask mask(077);
        ::testing::internal::CaptureStdout();
        const bool written = writer.write(path);
        ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(written);
        EXPECT_EQ(modeOf(path), 0640u);
    }
}

// Catches the game's folders made as mkdir's default allows (0755 under the usual umask): any
// account could then open the data folder and hold the lock the game waits for.
TEST(PlayersFiles, TheFoldersTheGameMakesAreItsOwnerOnly) {
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.what);
        test::TempDir dir;
        fs::create_directory(dir.file("home"));
        ::chmod(dir.file("home").c_str(), 0755);
        const std::string path =
            dir.file(std::string("home/.local/share/umbravault/") + writer.what);
        // No umask at all: only the mode the game asks for keeps the others out.
        const ScopedUmask mask(0);
        ::testing::internal::CaptureStdout();
        const bool written = writer.write(path);
        ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(written);
        for (const char* folder :
             {"home/.local", "home/.local/share", "home/.local/share/umbravault"}) {
            EXPECT_EQ(modeOf(dir.file(folder)), 0700u) << folder;
        }
        EXPECT_EQ(modeOf(dir.file("home")), 0755u) << "a folder that was there is left as it was";
    }
    test::TempDir dir;
    dir.write("file", "x");
    EXPECT_EQ(makeFolders(dir.file("file/below")), std::strerror(ENOTDIR));
    EXPECT_EQ(makeFolders(dir.file("a/b/")), "");
    EXPECT_EQ(modeOf(dir.file("a/b")), 0700u);
}

// Catches a lock waited for without end (another account holding the data folder's lock stalls
// the file worker, every write queued behind it and the exit that waits for them), and a lock
// not taken when it is free.
TEST(FolderLock, AHeldLockIsWaitedForABoundedTimeThenGivenUp) {
    test::TempDir dir;
    const int other = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);  // another open of the folder, as another process's
    {
        const FolderLock lock(dir.path(), std::chrono::milliseconds(30));
        EXPECT_TRUE(lock.busy());
    }
    ::close(other);
    const FolderLock lock(dir.path(), std::chrono::milliseconds(30));
    EXPECT_FALSE(lock.busy());
    const int again = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_NE(::flock(again, LOCK_EX | LOCK_NB), 0) << "the free lock was not taken";
    ::close(again);
}

// Catches: leftovers never removed (150 kills left 54 MB), a file another game is writing
// removed under it, and the clean-up reaching past the game's own temporary files (other names,
// links, folders, pipes, names of another form).
TEST(StagedFiles, TheStartUpRemovesOnlyTheGamesOwnLeftoversNoGameIsWriting) {
    test::TempDir dir;
    const std::string folder = dir.file("umbravault");
    StagedFile writing;  // a game at work: staged, not yet renamed
    ASSERT_EQ(writing.stage(folder + "/records.ini", "[best]\ntime_ms = 1\n"), "");
    const std::string busy = fs::path(writing.temporaryPath()).filename().string();
    const std::vector<std::string> leftovers = {
        "records.ini.new-AbC123", "best-run.ghost.new-x9Y8z7", "records.ini.new-000000"};
    for (const std::string& name : leftovers) dir.write("umbravault/" + name, "left by a kill");
    std::vector<std::string> kept = {"records.ini",
                                     "records.ini.new-AbC12",
                                     "records.ini.new-AbC1234",
                                     "records.ini.new-AbC!23",
                                     "notes.txt.new-AbC123",
                                     "records.ini.new-",
                                     "records.ini.old-AbC123",
                                     busy};
    for (const std::string& name : kept) {
        if (name != busy) dir.write("umbravault/" + name, "not the game's leftover");
    }
    fs::create_directory(folder + "/records.ini.new-Dir123");
    dir.write("target", "a link's target");
    fs::create_symlink(dir.file("target"), folder + "/records.ini.new-Lnk123");
    ASSERT_EQ(::mkfifo((folder + "/records.ini.new-Fifo12").c_str(), 0644), 0);
    kept.insert(kept.end(),
                {"records.ini.new-Dir123", "records.ini.new-Lnk123", "records.ini.new-Fifo12"});
    std::sort(kept.begin(), kept.end());

    removeStaleStagedFiles(folder, [](const std::string& name) {
        return name == "records.ini" || name == "best-run.ghost";
    });
    EXPECT_EQ(namesIn(folder), kept);
    EXPECT_EQ(test::readFile(dir.file("target")), "a link's target");
    EXPECT_EQ(writing.commit(), "") << "the file being written was taken from its game";

    // The one-file form, as the start-up runs it for the settings: through a link to the file
    // kept elsewhere.
    dir.write("dotfiles/settings.ini", "");
    dir.write("dotfiles/settings.ini.new-Q1w2E3", "left by a kill");
    fs::create_directory(dir.file("config"));
    fs::create_symlink(dir.file("dotfiles/settings.ini"), dir.file("config/settings.ini"));
    removeStaleStagedFilesOf(dir.file("config/settings.ini"));
    EXPECT_EQ(namesIn(dir.file("dotfiles")), std::vector<std::string>{"settings.ini"});
}

}  // namespace
