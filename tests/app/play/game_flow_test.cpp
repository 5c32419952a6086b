// The game flow: the zones' strict bounds, interacting and restarting with a real capsule in a
// real physics world, the run clock across play, the end screen and a restart, and what of a run
// is kept: one clock for its record, its splits and its ghost, none of it after free roam.
#include "app/play/game_flow.h"

#include <GL/glew.h>  // before GLFW
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <vector>

#include "app/files/file_jobs.h"
#include "app/key_commands.h"
#include "app/play/ghost_race.h"
#include "app/play/hud.h"
#include "app/play/records.h"
#include "physics/physics_world.h"
#include "physics/player.h"
#include "sound/sound_engine.h"
#include "support/process.h"
#include "support/vault_zones.h"

namespace {

// The worker the records of the runs played here go to.
FileJobs files;

// Catches: inclusive bounds, a zone tested on the wrong axis.
TEST(GameFlowZones, HaveStrictBounds) {
    struct Case {
        glm::vec3 p;
        bool key, door;
    };
    const Case cases[] = {
        {{15.0f, 50.0f, -45.0f}, true, false},  {{14.0f, 50.0f, -45.0f}, false, false},
        {{21.0f, 50.0f, -45.0f}, false, false}, {{20.99f, 50.0f, -45.0f}, true, false},
        {{15.0f, 49.0f, -45.0f}, false, false}, {{15.0f, 51.0f, -45.0f}, false, false},
        {{15.0f, 50.0f, -48.0f}, false, false}, {{15.0f, 50.0f, -41.0f}, false, false},
        {{15.0f, 50.0f, -41.01f}, true, false}, {{0.0f, 47.0f, 44.0f}, false, true},
        {{-3.0f, 47.0f, 44.0f}, false, false},  {{2.99f, 47.0f, 44.0f}, false, true},
        {{0.0f, 46.0f, 44.0f}, false, false},   {{0.0f, 48.0f, 44.0f}, false, false},
        {{0.0f, 47.0f, 41.0f}, false, false},   {{0.0f, 47.0f, 46.99f}, false, true},
        {{0.0f, 47.0f, 47.0f}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{c.p.x, c.p.y, c.p.z}));
        EXPECT_EQ(keyZone.contains(c.p), c.key);
        EXPECT_EQ(doorZone.contains(c.p), c.door);
    }
}

// Catches: rounding down instead of to nearest, minutes and seconds taken before rounding, the
// clock read from `now` instead of the frame clock while playing.
TEST(RunClock, PlayingShowsTheFrameClockSinceTheStartRounded) {
    struct Case {
        double elapsed;
        std::int32_t minutes, seconds;
    };
    const Case cases[] = {
        {0.0, 0, 0}, {65.4, 1, 5}, {59.5, 1, 0}, {59.4, 0, 59}, {3725.6, 62, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        GameState state;
        state.startTime = 100.0f;
        state.frameTime = static_cast<decltype(GameState::frameTime)>(100.0 + c.elapsed);
        updateRunClock(state, 5000.0);
        EXPECT_EQ(state.minutes, c.minutes);
        EXPECT_EQ(state.seconds, c.seconds);
        EXPECT_EQ(state.startTime, 100.0f);
        EXPECT_EQ(runTime(c.elapsed).minutes, c.minutes);
        EXPECT_EQ(runTime(c.elapsed).seconds, c.seconds);
    }
}

// Catches: the end screen's time running on, the start not following the clock while escaped.
TEST(RunClock, EscapedHoldsTheRunTimeAndMovesTheStart) {
    GameState state;
    state.startTime = 10.0f;
    state.frameTime = 69.5f;  // a 59.5 s run: the last playing frame
    updateRunClock(state, 70.0);
    state.escaped = true;
    for (double now : {123.5, 130.0}) {
        state.frameTime = static_cast<decltype(GameState::frameTime)>(now);
        updateRunClock(state, now);
        EXPECT_EQ(state.minutes, 1);
        EXPECT_EQ(state.seconds, 0);
        EXPECT_EQ(state.startTime, static_cast<decltype(GameState::startTime)>(now));
    }
}

// A real capsule in a real collision world, as the game start-up makes it.
class GameFlow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        audio.emplace("ALSOFT_DRIVERS", "null");  // the door sound plays, nobody hears it
        ASSERT_TRUE(physicsWorld.initPhysics()) << physicsWorld.errorMessage;
        startupCamera = new PlayerCamera(0.1f, 100.0f, glm::vec3(0.0f, 6.0f, 20.0f), 1.0f, 1.0f,
                                         0.0015f, player.sounds());
        ASSERT_TRUE(createPlayer(physicsWorld, *startupCamera));
    }
    static void TearDownTestSuite() {
        physicsWorld.releasePhysics();
        delete startupCamera;
        audio.reset();
    }
    void SetUp() override {
        gameState = GameState();
        player.controller->setPosition(glm::dvec3(5.0, 30.0, -7.0));
    }
    void TearDown() override {
        if (!player.playerCameraActive) toggleCamera();
        gameState = GameState();
        race = Race();
    }

    // `steps` simulation steps of play as the frame runs them: the frame clock a step on, the
    // step recorded for the ghost (an eye of its own at each step of the run), the run clock.
    static void play(int steps) {
        const double length = race.ghost.recording().stepLength;
        for (int i = 0; i < steps; ++i) {
            gameState.frameTime += length;
            const auto n = static_cast<float>(race.ghost.stepsTaken() + 1);
            race.ghost.recordStep({{n, 1.0f, -n}, 0.0f, 0.0f, gameState.keyTaken});
            updateRunClock(gameState, gameState.frameTime);
        }
    }
    static void release(int key) { keyCallback(nullptr, key, 0, GLFW_RELEASE, 0); }
    // Records and ghost files in `dir`, as the game start-up finds them.
    static void keepFilesIn(const test::TempDir& dir) {
        race.bestTimePath = dir.file("umbravault/records.ini");
        race.bestRunGhostPath = dir.file("umbravault/best-run.ghost");
        race.levelHash = 11;
    }

    static constexpr glm::vec3 inKeyZone{15.0f, 50.0f, -45.0f};
    static constexpr glm::vec3 inDoorZone{0.0f, 47.0f, 44.0f};
    static PlayerCamera* startupCamera;
    static inline std::optional<test::ScopedEnv> audio;
    // The race the game flow runs, as the game's would be.
    static inline Race race;
};
PlayerCamera* GameFlow::startupCamera = nullptr;

TEST_F(GameFlow, InteractTakesTheKeyThenOpensTheDoor) {
    struct Step {
        const char* what;
        glm::vec3 p;
        bool keyTaken, escaped;
    };
    const Step steps[] = {
        {"just outside the key zone", {14.0f, 50.0f, -45.0f}, false, false},
        {"at the door without the key", {0.0f, 47.0f, 44.0f}, false, false},
        {"in the key zone", {15.0f, 50.0f, -45.0f}, true, false},
        {"again in the key zone", {15.0f, 50.0f, -45.0f}, true, false},
        {"just outside the door zone", {0.0f, 47.0f, 47.0f}, true, false},
        {"at the door with the key", {0.0f, 47.0f, 44.0f}, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        interact(step.p, vaultZones, race, files);
        EXPECT_EQ(gameState.keyTaken, step.keyTaken);
        EXPECT_EQ(gameState.escaped, step.escaped);
    }
    EXPECT_TRUE(musicSoundEngine.isCurrentlyPlaying(doorSoundPath));

    // Once escaped, E does nothing, even in the key zone after the key went back.
    gameState.keyTaken = false;
    interact({15.0f, 50.0f, -45.0f}, vaultZones, race, files);
    EXPECT_FALSE(gameState.keyTaken);
}

TEST_F(GameFlow, RestartDuringPlayKeepsTheRunClock) {
    gameState.keyTaken = true;
    gameState.startTime = 2.0f;
    gameState.frameTime = 67.4f;
    restart(race);
    EXPECT_EQ(player.controller->getPosition(), player.spawnPosition);
    EXPECT_FALSE(gameState.keyTaken);
    EXPECT_FALSE(gameState.escaped);
    EXPECT_EQ(gameState.startTime, 2.0f);
    updateRunClock(gameState, 67.5);
    EXPECT_EQ(gameState.minutes, 1);
    EXPECT_EQ(gameState.seconds, 5);
}

TEST_F(GameFlow, RestartAfterEscapingStartsANewRunFromZero) {
    gameState.keyTaken = true;
    gameState.startTime = 0.0f;
    gameState.frameTime = 65.4f;
    updateRunClock(gameState, 65.5);
    interact({0.0f, 47.0f, 44.0f}, vaultZones, race, files);
    ASSERT_TRUE(gameState.escaped);
    // End screen frames: the clock runs on, the run time holds, the start follows the clock.
    for (double now : {70.0, 80.0, 90.0}) {
        gameState.frameTime = static_cast<decltype(GameState::frameTime)>(now);
        updateRunClock(gameState, now);
        EXPECT_EQ(gameState.minutes, 1);
        EXPECT_EQ(gameState.seconds, 5);
    }
    restart(race);  // F2 on the end screen, in the events of the next frame
    EXPECT_EQ(player.controller->getPosition(), player.spawnPosition);
    EXPECT_FALSE(gameState.escaped);
    EXPECT_FALSE(gameState.keyTaken);
    gameState.frameTime = 90.2f;
    updateRunClock(gameState, 90.3);
    EXPECT_EQ(gameState.minutes, 0);
    EXPECT_EQ(gameState.seconds, 0);
}

// Catches: a slower run replacing the best time, a faster one not kept (in the file too), the end
// screen's time and the record disagreeing, milliseconds lost to whole seconds, a records file
// that cannot be written stopping the escape.
TEST_F(GameFlow, AFinishedRunKeepsTheBetterTime) {
    test::TempDir dir;
    race.bestTimePath = dir.file("umbravault/records.ini");
    struct Run {
        double seconds;
        bool newBest;
        std::int64_t best;
        std::int32_t minutes, shownSeconds;
    };
    const Run runs[] = {
        {95.2504, true, 95'250, 1, 35},  // the first finished run is a best time
        {101.0, false, 95'250, 1, 41},
        {95.2506, false, 95'250, 1, 35},  // a whole millisecond behind
        {95.2494, true, 95'249, 1, 35},
    };
    double clock = 1000.0;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.seconds);
        restart(race);
        gameState.keyTaken = true;
        gameState.startTime = clock;
        gameState.frameTime = clock + run.seconds;
        interact({0.0f, 47.0f, 44.0f}, vaultZones, race, files);
        ASSERT_TRUE(gameState.escaped);
        EXPECT_EQ(gameState.newBest, run.newBest);
        EXPECT_EQ(gameState.bestTime, run.best);
        EXPECT_EQ(gameState.minutes, run.minutes);
        EXPECT_EQ(gameState.seconds, run.shownSeconds);
        files.finish();
        EXPECT_EQ(readBestTime(race.bestTimePath), run.best);
        clock += 500.0;
    }
    // A folder that cannot be written: the line, and the run still ends with its best time.
    dir.write("blocked", "a file");
    race.bestTimePath = dir.file("blocked/records.ini");
    restart(race);
    gameState.keyTaken = true;
    gameState.startTime = clock;
    gameState.frameTime = clock + 60.0;
    ::testing::internal::CaptureStdout();
    interact({0.0f, 47.0f, 44.0f}, vaultZones, race, files);
    files.finish();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(gameState.escaped);
    EXPECT_TRUE(gameState.newBest);
    EXPECT_EQ(test::countOf(printed, "Could not keep the best time in '"), 1) << printed;
    race.bestTimePath.clear();
}

// Catches the records file written and synced inside the key callback (a hitch in the frame):
// the escape returns while the file worker is still busy, and the record is there once the
// worker has run its jobs.
TEST_F(GameFlow, TheRecordIsWrittenOffTheFrame) {
    test::TempDir dir;
    race.bestTimePath = dir.file("umbravault/records.ini");
    std::promise<void> go;
    std::shared_future<void> released = go.get_future().share();
    files.post([released] { released.wait(); });
    restart(race);
    gameState.keyTaken = true;
    gameState.bestTime.reset();
    gameState.startTime = 10.0;
    gameState.frameTime = 70.0;
    interact({0.0f, 47.0f, 44.0f}, vaultZones, race, files);
    ASSERT_TRUE(gameState.escaped);
    EXPECT_EQ(gameState.bestTime, 60'000);
    EXPECT_FALSE(std::filesystem::exists(race.bestTimePath)) << "written inside the key callback";
    go.set_value();
    files.finish();
    EXPECT_EQ(readBestTime(race.bestTimePath), 60'000);
    race.bestTimePath.clear();
}

// Catches the recording and the splits starting again at an F2 during play while the clock
// goes on: the record, the key split and the ghost then describe different runs.
TEST_F(GameFlow, AnF2DuringPlayIsPartOfTheRun) {
    test::TempDir dir;
    keepFilesIn(dir);
    gameState.startTime = gameState.frameTime = 100.0;
    race.ghost.startRun();
    play(40);
    interact(inKeyZone, vaultZones, race, files);
    ASSERT_TRUE(gameState.keyTaken);
    play(20);
    restart(race);  // F2
    EXPECT_EQ(player.controller->getPosition(), player.spawnPosition);
    EXPECT_FALSE(gameState.keyTaken) << "the key goes back to its place";
    EXPECT_EQ(gameState.startTime, 100.0);
    EXPECT_EQ(race.ghost.stepsTaken(), 60u);
    EXPECT_EQ(race.ghost.recording().samples.size(), 60u);
    play(60);
    interact(inKeyZone, vaultZones, race, files);
    play(30);
    interact(inDoorZone, vaultZones, race, files);
    ASSERT_TRUE(gameState.escaped);

    // 150 steps of 1/60 s from the run's start: 2.5 s on the timer, in the record and the ghost.
    EXPECT_EQ(gameState.bestTime, 2500);
    const GhostRun& run = race.ghost.recording();
    EXPECT_EQ(run.samples.size(), 150u);
    EXPECT_EQ(run.samples.front().eye, glm::vec3(1.0f, 1.0f, -1.0f)) << "not from the start";
    EXPECT_EQ(run.keyStep, 120u) << "the key split is the take the door was opened with";
    EXPECT_EQ(run.doorStep, 150u);
    const std::vector<SplitRow> table = race.ghost.table();
    EXPECT_EQ(table[0].thisRun, "0:02.00");
    EXPECT_EQ(table[1].thisRun, "0:02.50");
    files.finish();
    EXPECT_EQ(readBestTime(race.bestTimePath), 2500);
    const std::optional<GhostRun> kept =
        readGhost(race.bestRunGhostPath, race.levelHash, run.stepLength, 2500);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->samples, run.samples);
    EXPECT_EQ(kept->timeMs, 2500);
    EXPECT_EQ(kept->keyStep, 120u);
}

// Catches the menu's Restart run keeping the clock of the run it ends (as F2 during play does),
// or the recording or the splits of that run: the new run's record, splits and ghost count from
// the restart, during play and on the end screen alike.
TEST_F(GameFlow, TheMenusRestartStartsTheClockTheSplitsAndTheRecordingAgain) {
    for (const bool escapedFirst : {false, true}) {
        SCOPED_TRACE(escapedFirst ? "on the end screen" : "during play");
        test::TempDir dir;
        keepFilesIn(dir);
        gameState = GameState();
        race.ghost = GhostRace();
        gameState.startTime = gameState.frameTime = 100.0;
        race.ghost.startRun();
        play(40);
        interact(inKeyZone, vaultZones, race, files);
        play(200);
        if (escapedFirst) {
            interact(inDoorZone, vaultZones, race, files);
            ASSERT_TRUE(gameState.escaped);
            gameState.frameTime += 3.0;
            updateRunClock(gameState, gameState.frameTime);
        }
        player.controller->setPosition(glm::dvec3(5.0, 30.0, -7.0));
        newRun(race);
        EXPECT_EQ(player.controller->getPosition(), player.spawnPosition);
        EXPECT_FALSE(gameState.keyTaken);
        EXPECT_FALSE(gameState.escaped);
        EXPECT_EQ(gameState.startTime, gameState.frameTime);
        EXPECT_EQ(gameState.minutes, 0);
        EXPECT_EQ(gameState.seconds, 0);
        EXPECT_EQ(race.ghost.stepsTaken(), 0u);
        EXPECT_TRUE(race.ghost.recording().samples.empty());
        EXPECT_EQ(race.ghost.table()[0].thisRun, "-");

        play(96);
        EXPECT_EQ(gameState.seconds, 2) << "1.6 s since the restart";
        interact(inKeyZone, vaultZones, race, files);
        play(24);
        interact(inDoorZone, vaultZones, race, files);
        ASSERT_TRUE(gameState.escaped);
        EXPECT_EQ(gameState.minutes, 0);
        EXPECT_EQ(gameState.seconds, 2);
        EXPECT_EQ(race.ghost.recording().samples.size(), 120u);
        EXPECT_EQ(race.ghost.recording().samples.front().eye, glm::vec3(1.0f, 1.0f, -1.0f));
        EXPECT_EQ(race.ghost.table()[0].thisRun, "0:01.60");
        files.finish();
        // The first run (4 s) was kept when it escaped; the restarted one (2 s) beats it.
        EXPECT_EQ(readBestTime(race.bestTimePath), 2000);
        const std::optional<GhostRun> kept = readGhost(race.bestRunGhostPath, race.levelHash,
                                                       race.ghost.recording().stepLength, 2000);
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->samples.size(), 120u);
    }
}

// Catches a level started against another level's best run, the proof raced while the player
// has a best time there (or not raced while there is none), a level never noted as played, and
// the first finished run of a proven level written over the vault's record or ghost instead of
// its own, or not raced from the next start in the proof's place.
TEST_F(GameFlow, ALevelIsRacedAgainstItsBestRunOrItsProof) {
    const LevelIdentity dungeon(0xd00d'0000'0000'0001ull);
    const LevelRecordKey key{dungeon.hash, "dungeon_424242", "Dungeon 424242"};
    GhostRun proof;
    proof.timeMs = 90'000;
    proof.samples.assign(5, GhostSample{{7.0f, 8.0f, 9.0f}, 0.5f, 0.0f, false});
    proof.keyStep = 2;
    proof.doorStep = 5;
    GhostRun best = proof;
    best.timeMs = 50'000;
    best.samples.assign(4, GhostSample{{1.0f, 2.0f, 3.0f}, 0.0f, 0.0f, false});
    best.doorStep = 4;
    GhostRun otherStep = proof;
    otherStep.stepLength = 1.0 / 30.0;
    struct Case {
        const char* what;
        bool bestTime, bestGhost;
        const GhostRun* proof;
        const GhostRun* raced;  // null: none
    };
    const Case cases[] = {
        {"no best time there", false, false, &proof, &proof},
        {"a best time and its ghost", true, true, &proof, &best},
        {"a best time whose ghost is gone", true, false, &proof, nullptr},
        {"no proof", false, false, nullptr, nullptr},
        {"a proof of another step length", false, false, &otherStep, nullptr},
    };
    const double step = 1.0 / 60.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const test::ScopedEnv data("XDG_DATA_HOME", dir.path().c_str());
        ASSERT_EQ(writeBestRun(recordsPath(), 60'000, ghostPath(), encodeGhost(best, 11)),
                  RecordOutcome::written);
        if (c.bestTime) {
            ASSERT_EQ(
                writeBestRun(recordsPath(), key, best.timeMs, c.bestGhost ? ghostPathFor(key) : "",
                             encodeGhost(best, dungeon.hash)),
                RecordOutcome::written);
        }
        race = Race();
        gameState = GameState();
        startLevelRace(race, gameState, dungeon, key.name, key.title,
                       c.proof ? std::optional<GhostRun>(*c.proof) : std::nullopt, step, files);
        files.finish();
        EXPECT_EQ(race.bestTimePath, recordsPath());
        EXPECT_EQ(race.bestRunGhostPath, ghostPathFor(key));
        EXPECT_EQ(race.levelTitle, "Dungeon 424242");
        EXPECT_EQ(gameState.bestTime,
                  c.bestTime ? std::optional<std::int64_t>(best.timeMs) : std::nullopt);
        EXPECT_EQ(race.ghost.racingProof(), c.raced == &proof);
        if (c.raced == nullptr) {
            EXPECT_EQ(race.ghost.racedRun(), nullptr);
        } else {
            ASSERT_NE(race.ghost.racedRun(), nullptr);
            EXPECT_EQ(race.ghost.racedRun()->timeMs, c.raced->timeMs);
        }
        const std::vector<RecentLevel> recent = recentLevels(recordsPath());
        ASSERT_EQ(recent.size(), 1u) << "noted as played";
        EXPECT_EQ(recent[0].name, "dungeon_424242");
        EXPECT_EQ(recent[0].title, "Dungeon 424242");
        if (c.raced != &proof) continue;

        // The first kept run: the dungeon's record and ghost, the vault's left as they were.
        const std::string vaultGhost = test::readFile(ghostPath());
        gameState.startTime = gameState.frameTime = 100.0;
        play(30);
        interact(inKeyZone, vaultZones, race, files);
        play(30);
        interact(inDoorZone, vaultZones, race, files);
        ASSERT_TRUE(gameState.escaped);
        EXPECT_TRUE(gameState.newBest);
        files.finish();
        EXPECT_EQ(readBestTime(recordsPath(), key), 1000);
        EXPECT_EQ(readBestTime(recordsPath()), 60'000);
        EXPECT_EQ(test::readFile(ghostPath()), vaultGhost);
        // The next start races it, not the proof.
        startLevelRace(race, gameState, dungeon, key.name, key.title, proof, step, files);
        files.finish();
        EXPECT_FALSE(race.ghost.racingProof());
        ASSERT_NE(race.ghost.racedRun(), nullptr);
        EXPECT_EQ(race.ghost.racedRun()->timeMs, 1000);
        EXPECT_EQ(race.ghost.racedRun()->samples.size(), 60u);
    }
    race = Race();
}

// Catches the vault noted among the levels played last, which lists the other levels only.
TEST_F(GameFlow, TheVaultIsNotNotedAsPlayed) {
    test::TempDir dir;
    const test::ScopedEnv data("XDG_DATA_HOME", dir.path().c_str());
    ASSERT_TRUE(writeBestTime(recordsPath(), 60'000));
    const std::string before = test::readFile(recordsPath());
    startLevelRace(race, gameState, LevelIdentity(5), vaultLevelName, "The Vault", std::nullopt,
                   1.0 / 60.0, files);
    files.finish();
    EXPECT_EQ(gameState.bestTime, 60'000);
    EXPECT_EQ(race.bestRunGhostPath, ghostPath());
    EXPECT_EQ(test::readFile(recordsPath()), before);
    race = Race();
}

// Catches a run played with the free-roam camera (flown to the key and the door, or only for a
// while) kept as the best time with its ghost, the mark lost at an F2 during play, a new run
// begun with the free camera counted as clean, and free roam on the end screen held against the
// next run.
TEST_F(GameFlow, ARunWithFreeRoamIsFinishedButNotKept) {
    struct Case {
        const char* what;
        void (*beforeTheRun)();  // with the run started and nothing done yet
        bool kept;
    };
    const Case cases[] = {
        {"the player camera throughout", [] {}, true},
        {"flown to the key and the door", [] { release(GLFW_KEY_F1); }, false},
        {"free roam for a while, the door with the player camera",
         [] {
             release(GLFW_KEY_F1);
             play(30);
             release(GLFW_KEY_F1);
         },
         false},
        {"free roam, then an F2 during play",
         [] {
             release(GLFW_KEY_F1);
             release(GLFW_KEY_F1);
             play(30);
             restart(race);  // F2
         },
         false},
        {"a new run from the end screen begun with the free camera",
         [] {
             gameState.escaped = true;
             release(GLFW_KEY_F1);
             restart(race);  // F2
             release(GLFW_KEY_F1);
         },
         false},
        {"the menu's restart with the free camera active",
         [] {
             release(GLFW_KEY_F1);
             newRun(race);
             release(GLFW_KEY_F1);
         },
         false},
        {"free roam only on the end screen of the run before",
         [] {
             gameState.escaped = true;
             release(GLFW_KEY_F1);
             release(GLFW_KEY_F1);
             restart(race);  // F2
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        keepFilesIn(dir);
        // An hour-long best run on the disk, which any of these runs would beat.
        GhostRun slow;
        slow.timeMs = 3'600'000;
        slow.samples.assign(3, GhostSample{{1.0f, 2.0f, 3.0f}, 0.0f, 0.0f, false});
        slow.keyStep = 1;
        slow.doorStep = 3;
        ASSERT_EQ(writeBestRun(race.bestTimePath, slow.timeMs, race.bestRunGhostPath,
                               encodeGhost(slow, race.levelHash)),
                  RecordOutcome::written);
        const std::string recordBefore = test::readFile(race.bestTimePath);
        const std::string ghostBefore = test::readFile(race.bestRunGhostPath);
        gameState = GameState();
        gameState.bestTime = slow.timeMs;
        gameState.startTime = gameState.frameTime = 100.0;
        race.ghost = GhostRace();
        auto best = std::make_shared<const GhostRun>(slow);
        race.ghost.setBest(best);
        race.ghost.startRun();

        c.beforeTheRun();
        play(60);
        interact(inKeyZone, vaultZones, race, files);
        play(60);
        interact(inDoorZone, vaultZones, race, files);
        ASSERT_TRUE(gameState.escaped);
        files.finish();

        EXPECT_EQ(gameState.newBest, c.kept);
        HudInput window;
        window.width = window.height = 800;
        std::vector<std::string> endScreen;
        for (const TextLine& line : hudLines(window, gameState, false)) {
            endScreen.push_back(line.text);
        }
        const auto shows = [&](const std::string& text) {
            return std::count(endScreen.begin(), endScreen.end(), text) == 1;
        };
        if (c.kept) {
            EXPECT_EQ(gameState.bestTime, 2000);
            EXPECT_EQ(readBestTime(race.bestTimePath), 2000);
            EXPECT_NE(race.ghost.best(), best.get());
            EXPECT_TRUE(shows("New best!")) << ::testing::PrintToString(endScreen);
        } else {
            EXPECT_EQ(gameState.bestTime, slow.timeMs);
            EXPECT_EQ(test::readFile(race.bestTimePath), recordBefore);
            EXPECT_EQ(test::readFile(race.bestRunGhostPath), ghostBefore);
            EXPECT_EQ(race.ghost.best(), best.get()) << "the ghost raced next is this run's";
            EXPECT_TRUE(shows("free roam used: not recorded"))
                << ::testing::PrintToString(endScreen);
            EXPECT_FALSE(shows("New best!"));
        }
        if (!player.playerCameraActive) toggleCamera();
    }
}

}  // namespace
