// The dungeon cache and the build beside the frames: a folder that holds is reused as it lies,
// a broken one is made again, a cache that cannot be written costs one line; a build on its own
// thread reports its stages and gives the proven dungeon, and the proof's player sounds never
// reach the game's sound output.
#include "level/dungeon_cache.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "level/dungeon_build.h"
#include "level/dungeon_generator.h"
#include "physics/camera.h"
#include "physics/player.h"
#include "physics/player_sound.h"
#include "support/process.h"

namespace {

const std::string assetsRoot = std::string(UMBRA_SOURCE_DIR) + "/assets/";
constexpr std::uint64_t seed = 424242;

ino_t inodeOf(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 ? s.st_ino : 0;
}

unsigned modeOf(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 ? unsigned(s.st_mode & 0777) : 0u;
}

int lines(const std::string& text) {
    int n = 0;
    for (const char c : text) n += c == '\n' ? 1 : 0;
    return n;
}

// Catches a cache that regenerates a folder that holds (new files, new inodes), one that does not
// write its manifest, or a reused dungeon that differs from the one built.
TEST(DungeonCache, AFolderThatHoldsIsReusedAsItLies) {
    test::TempDir home;
    const std::string folder = dungeonFolder(seed, home.path());
    EXPECT_EQ(folder, home.path() + "/umbravault/levels/424242/");
    std::ostringstream log;
    const std::optional<ProvenDungeon> built = cachedDungeon(seed, home.path(), assetsRoot, log);
    ASSERT_TRUE(built.has_value()) << log.str();
    EXPECT_EQ(log.str(), "");
    EXPECT_EQ(cachedDungeonCandidate(seed, home.path()), built->candidates);
    for (const char* part : {"/umbravault", "/umbravault/levels", "/umbravault/levels/424242"}) {
        EXPECT_EQ(modeOf(home.path() + part), 0700u) << part;
    }
    const ino_t main = inodeOf(folder + "main.fbx"), manifest = inodeOf(folder + "manifest.ini");
    const std::optional<ProvenDungeon> again = cachedDungeon(seed, home.path(), assetsRoot, log);
    ASSERT_TRUE(again.has_value()) << log.str();
    EXPECT_EQ(inodeOf(folder + "main.fbx"), main);
    EXPECT_EQ(inodeOf(folder + "manifest.ini"), manifest);
    EXPECT_EQ(again->candidates, built->candidates);
    EXPECT_EQ(again->proof.doorStep, built->proof.doorStep);
    EXPECT_EQ(again->level.description.files.main, "424242/main.fbx");
    EXPECT_EQ(log.str(), "");
}

// Catches a cache that trusts a folder with a missing file, a changed byte, no manifest or a
// manifest of another generator: each is made again, byte for byte the seed's own files.
TEST(DungeonCache, ABrokenFolderIsMadeAgain) {
    test::TempDir home;
    std::ostringstream log;
    ASSERT_TRUE(cachedDungeon(seed, home.path(), assetsRoot, log).has_value()) << log.str();
    const std::string folder = dungeonFolder(seed, home.path());
    const std::string lights = test::readFile(folder + "lights.fbx");
    const std::string manifest = test::readFile(folder + "manifest.ini");
    const std::vector<std::pair<std::string, std::function<void()>>> breaks = {
        {"a missing scene file", [&] { std::filesystem::remove(folder + "main.fbx"); }},
        {"a changed byte",
         [&] {
             std::string bytes = lights;
             bytes[bytes.size() / 2] ^= 1;
             home.write("umbravault/levels/424242/lights.fbx", bytes);
         }},
        {"a missing manifest", [&] { std::filesystem::remove(folder + "manifest.ini"); }},
        {"another generator's manifest",
         [&] {
             std::string text = manifest;
             const std::string version = "generator = " + std::to_string(dungeonGeneratorVersion);
             text.replace(text.find(version), version.size(), "generator = 1");
             home.write("umbravault/levels/424242/manifest.ini", text);
         }},
        {"a missing description", [&] { std::filesystem::remove(folder + "level.ini"); }},
    };
    for (const auto& [name, breakIt] : breaks) {
        SCOPED_TRACE(name);
        breakIt();
        EXPECT_FALSE(cachedDungeonCandidate(seed, home.path()).has_value());
        std::ostringstream again;
        ASSERT_TRUE(cachedDungeon(seed, home.path(), assetsRoot, again).has_value()) << again.str();
        EXPECT_EQ(again.str(), "");
        EXPECT_TRUE(cachedDungeonCandidate(seed, home.path()).has_value());
        EXPECT_EQ(test::readFile(folder + "lights.fbx"), lights);
        EXPECT_EQ(test::readFile(folder + "manifest.ini"), manifest);
    }
}

// Runs `body` as the user nobody in a child process and gives what it wrote, or nothing when the
// child cannot become nobody.
std::optional<std::string> asNobody(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0) {
            ::_exit(3);
        }
        const std::string text = body();
        const ssize_t written = ::write(pipeEnds[1], text.data(), text.size());
        ::_exit(written == ssize_t(text.size()) ? 0 : 4);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

// Catches a cache that throws, writes several lines or gives a dungeon when its folder cannot be
// made: a cache home that is a file, and one the user may not write to.
TEST(DungeonCache, ACacheThatCannotBeWrittenCostsOneLine) {
    test::TempDir dir;
    dir.write("home", "a file, not a folder");
    std::ostringstream log;
    EXPECT_FALSE(cachedDungeon(seed, dir.file("home"), assetsRoot, log).has_value());
    EXPECT_EQ(lines(log.str()), 1) << log.str();
    EXPECT_NE(log.str().find("Dungeon 424242 cannot be written to"), std::string::npos)
        << log.str();

    const std::string home = dir.file("readonly");
    std::filesystem::create_directory(home);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(home.c_str(), 0555);
    const std::optional<std::string> text = asNobody([&] {
        std::ostringstream childLog;
        const bool built = cachedDungeon(seed, home, assetsRoot, childLog).has_value();
        return (built ? "built\n" : "") + childLog.str();
    });
    ::chmod(home.c_str(), 0755);
    if (!text) GTEST_SKIP() << "cannot run a child as the user nobody";
    EXPECT_EQ(lines(*text), 1) << *text;
    EXPECT_NE(text->find("cannot be written to '" + home + "/umbravault/levels/424242/'"),
              std::string::npos)
        << *text;
}

class RecordingSounds : public PlayerSoundOutput {
public:
    void setSoundVolume(float) override { ++calls; }
    void playOnce(const std::string&) override { ++calls; }
    bool isCurrentlyPlaying(const std::string&) override {
        ++calls;
        return false;
    }
    int calls = 0;
};

// Catches a build that runs on the caller's thread, reports no stage, or whose proof sends the
// player's sounds to the game's output (or swaps that output) while the frame thread owns it.
TEST(DungeonBuildJob, BuildsASeedOffTheFrameThreadAndReportsItsStages) {
    test::TempDir home;
    RecordingSounds game;
    player.soundOutput = &game;
    DungeonBuild build(home.path(), assetsRoot);
    ASSERT_TRUE(build.start(seed));
    std::set<std::string> seen;
    bool outputKept = true;
    DungeonBuild::Status status;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    do {
        status = build.poll();
        seen.insert(status.text);
        outputKept = outputKept && &player.sounds() == &game;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    } while (!status.done && std::chrono::steady_clock::now() < giveUp);
    player.soundOutput = nullptr;
    ASSERT_TRUE(status.done);
    EXPECT_TRUE(status.built) << status.text;
    EXPECT_FALSE(status.running);
    EXPECT_EQ(status.text, "Dungeon 424242 is ready.");
    EXPECT_TRUE(outputKept);
    EXPECT_EQ(game.calls, 0);
    for (const std::string& text : seen) {
        EXPECT_EQ(text.rfind("Building dungeon 424242", 0) == 0 || text == status.text, true)
            << text;
    }
    EXPECT_GE(seen.size(), 2u);
    const std::optional<ProvenDungeon> dungeon = build.take();
    ASSERT_TRUE(dungeon.has_value());
    EXPECT_TRUE(dungeon->proof.finished);
    EXPECT_FALSE(build.take().has_value());
    EXPECT_TRUE(cachedDungeonCandidate(seed, home.path()).has_value());
}

// Catches a build that cannot be destroyed while it runs (a thread left joinable aborts) or that
// leaves a manifest over files it had not finished.
TEST(DungeonBuildJob, ABuildDestroyedWhileRunningStopsAndLeavesNoFalseManifest) {
    test::TempDir home;
    {
        DungeonBuild build(home.path(), assetsRoot);
        ASSERT_TRUE(build.start(seed));
    }
    const std::string manifest = dungeonFolder(seed, home.path()) + "manifest.ini";
    if (std::filesystem::exists(manifest)) {
        EXPECT_TRUE(cachedDungeonCandidate(seed, home.path()).has_value());
    }
    // Started again after a stop, it builds.
    DungeonBuild build(home.path(), assetsRoot);
    ASSERT_TRUE(build.start(seed));
    ASSERT_TRUE(build.start(seed));  // a second start stops the first
    DungeonBuild::Status status;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        status = build.poll();
    } while (!status.done);
    EXPECT_TRUE(status.built) << status.text;
}

// Catches a player camera whose sounds go to the game's player's output when it is given one of
// its own.
TEST(DungeonBuildJob, APlayerCameraWithItsOwnOutputLeavesTheGamesAlone) {
    RecordingSounds game, own;
    player.soundOutput = &game;
    PlayerCamera camera(0.1f, 100.0f, glm::vec3(0.0f), 1.0f, 1.0f, 0.0015f, own);
    player.soundOutput = nullptr;
    EXPECT_EQ(own.calls, 1);  // the start-up volume
    EXPECT_EQ(game.calls, 0);
}

}  // namespace
