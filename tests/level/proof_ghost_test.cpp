// A generated dungeon's proof as the level's first ghost: the game's own player's run, proven on
// the real collision and platforms, kept through the ghost file and the records of its level and
// raced step by step, its splits the ones to beat.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "app/play/ghost_file.h"
#include "app/play/ghost_race.h"
#include "app/play/records.h"
#include "level/dungeon.h"
#include "support/process.h"

namespace {

// Catches a proof that cannot be kept as a ghost (its splits or its samples not what the ghost
// file's reader takes), a ghost whose steps are not the proof's, and a proof time that is not
// the proof's own.
TEST(ProofGhost, AProvenDungeonsRunIsItsFirstGhost) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("assets"));
    std::filesystem::create_directory_symlink(std::string(UMBRA_SOURCE_DIR) + "/assets/textures",
                                              dir.file("assets/textures"));
    std::ostringstream log;
    const std::uint64_t seed = 424242;
    const std::optional<ProvenDungeon> dungeon =
        buildDungeon(seed, dir.file("assets/"), "levels/424242", log);
    ASSERT_TRUE(dungeon.has_value()) << log.str();
    const ProofRun& proof = dungeon->proof;
    const std::optional<GhostRun> ghost = proofGhost(proof);
    ASSERT_TRUE(ghost.has_value());
    EXPECT_EQ(ghost->timeMs, std::llround(proof.doorStep * 1000.0 / 60.0));

    // Kept as a best run of its own level would be, and read back by the ghost file's reader.
    const LevelDescription& description = dungeon->level.description;
    const LevelFiles& files = description.files;
    std::vector<std::string> scene;
    for (const std::string& file :
         {files.main, files.side, files.platforms, files.lights, files.key}) {
        scene.push_back(dir.file("assets/" + file));
    }
    const std::uint64_t hash = levelHash(scene);
    const LevelRecordKey key{hash, description.name, description.title};
    const std::string records = dir.file("data/records.ini");
    const std::string ghostFile = dir.file("data/best-run-proof.ghost");
    ASSERT_EQ(writeBestRun(records, key, ghost->timeMs, ghostFile, encodeGhost(*ghost, hash)),
              RecordOutcome::written);
    ::testing::internal::CaptureStdout();
    const std::optional<GhostRun> read =
        readGhost(ghostFile, hash, 1.0 / 60.0, readBestTime(records, key));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(read.has_value()) << printed;
    ASSERT_EQ(read->samples.size(), proof.samples.size());
    EXPECT_EQ(read->keyStep, proof.keyStep);
    EXPECT_EQ(read->doorStep, proof.doorStep);

    // Raced: at every step the ghost stands where the proof's player stood.
    GhostRace race;
    race.setProof(std::make_shared<const GhostRun>(*read));
    race.startRun();
    ASSERT_TRUE(race.racingProof());
    for (std::size_t i = 0; i < proof.samples.size(); ++i) {
        race.recordStep({});
        const std::optional<GhostPose> pose = race.pose(1.0f);
        ASSERT_TRUE(pose.has_value());
        ASSERT_EQ(pose->eye, proof.samples[i].eye) << "step " << i + 1;
        ASSERT_EQ(pose->keyCarried, proof.samples[i].keyCarried) << "step " << i + 1;
    }
    race.finish(0.0, ghost->timeMs + 1, false);
    const std::vector<SplitRow> table = race.table();
    EXPECT_EQ(table[0].best, splitTimeText(proof.keyStep, proof.stepLength));
    EXPECT_EQ(table[1].best, splitTimeText(proof.doorStep, proof.stepLength));
}

}  // namespace
