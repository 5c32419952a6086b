// The race against the best run: split texts, the ghost's place between samples, the split line
// and the end screen's table, on real recordings made through the race itself.
#include "app/play/ghost_race.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "app/play/game_flow.h"
#include "app/play/hud.h"
#include "level/dungeon_proof.h"

namespace {

constexpr double step = 1.0 / 60.0;

// Catches: a time rounded or carried wrongly into the minutes, a sign dropped from a gain or a
// level difference, the wrong side called ahead, a difference over a minute in seconds alone
// ("+183.30").
TEST(GhostRaceSplits, TextsAreToTheHundredthWithTheSignAlwaysShown) {
    struct Case {
        std::uint32_t steps, best;
        const char* time;
        const char* difference;
        int lead;
    };
    const Case cases[] = {
        {2472, 2553, "0:41.20", "-0:01.35", -1},
        {2553, 2472, "0:42.55", "+0:01.35", 1},
        {60, 60, "0:01.00", "+0:00.00", 0},
        {3600, 3599, "1:00.00", "+0:00.02", 1},
        {0, 1, "0:00.00", "-0:00.02", -1},
        {14598, 3600, "4:03.30", "+3:03.30", 1},  // 183.30 s behind
        {3600, 7200, "1:00.00", "-1:00.00", -1},
        {7199, 3600, "1:59.98", "+0:59.98", 1},
        {216000, 1, "60:00.00", "+59:59.98", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(splitTimeText(c.steps, step), c.time);
        int lead = 7;
        EXPECT_EQ(splitDifferenceText(c.steps, c.best, step, &lead), c.difference);
        EXPECT_EQ(lead, c.lead);
    }
}

// A run through the race: `steps` steps with the eye moving 1 along x a step, the key taken after
// `keyAt` steps (at the frame clock `now` + keyAt), the door at the end.
std::shared_ptr<const GhostRun> race(GhostRace& r, std::uint32_t steps, std::uint32_t keyAt,
                                     double now, bool newBest) {
    r.startRun();
    for (std::uint32_t i = 1; i <= steps; ++i) {
        r.recordStep({{float(i), 2.0f, -float(i)}, 0.1f * float(i), 0.0f, i > keyAt});
        if (i == keyAt) r.takeKey(now + i);
    }
    return r.finish(now + steps, 1000 * steps / 60, newBest);
}

// Catches: the ghost a step ahead or behind the drawn camera's blend, a ghost before any best
// run, the key shown before the best run took it, a new best not raced next time, a slower run
// replacing the best, the split line's difference against the wrong run or shown too long.
TEST(GhostRace, TheBestRunIsRacedStepByStep) {
    GhostRace r;
    EXPECT_EQ(r.pose(0.5f), std::nullopt);
    ASSERT_NE(race(r, 120, 40, 0.0, true), nullptr);
    EXPECT_EQ(r.recording().samples.size(), 120u);

    r.startRun();
    struct Case {
        std::uint32_t steps;
        float alpha;
        float x;
        bool key;
    };
    // Sample k - 1 is the player after step k: between steps n - 1 and n the ghost stands
    // between samples n - 2 and n - 1, like the drawn camera.
    const Case cases[] = {{0, 0.5f, 1.0f, false},    {1, 0.25f, 1.0f, false},
                          {2, 0.25f, 1.25f, false},  {41, 0.5f, 40.5f, true},
                          {120, 1.0f, 120.0f, true}, {200, 0.3f, 120.0f, true}};
    std::uint32_t taken = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        for (; taken < c.steps; ++taken) r.recordStep({});
        const std::optional<GhostPose> pose = r.pose(c.alpha);
        ASSERT_TRUE(pose.has_value());
        EXPECT_FLOAT_EQ(pose->eye.x, c.x);
        EXPECT_FLOAT_EQ(pose->eye.z, -c.x);
        EXPECT_FLOAT_EQ(pose->yaw, 0.1f * c.x);
        EXPECT_EQ(pose->keyCarried, c.key);
    }

    // A slower run: its key split 10 steps behind, red; not the new best.
    EXPECT_EQ(race(r, 150, 50, 100.0, false), nullptr);
    std::optional<SplitNotice> notice = r.notice(100.0 + 150 + 2.9);
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->text, "Door 0:02.50  +0:00.50");
    EXPECT_EQ(notice->lead, 1);
    EXPECT_EQ(r.notice(100.0 + 150 + 3.0), std::nullopt);
    const std::vector<SplitRow> table = r.table();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].checkpoint, "Key");
    EXPECT_EQ(table[0].thisRun, "0:00.83");
    EXPECT_EQ(table[0].best, "0:00.67");
    EXPECT_EQ(table[0].difference, "+0:00.16") << "the shown times apart";
    EXPECT_EQ(table[1].checkpoint, "Door");
    EXPECT_EQ(table[1].difference, "+0:00.50");

    // A faster one: ahead at the key, green, and raced from the next start.
    race(r, 90, 30, 500.0, true);
    r.startRun();
    for (int i = 0; i < 30; ++i) r.recordStep({});
    r.takeKey(600.0);
    notice = r.notice(600.0);
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->text, "Key 0:00.50  +0:00.00");
    EXPECT_EQ(notice->lead, 0);
    EXPECT_EQ(r.best()->samples.size(), 90u);
}

// A finished proof of `steps` steps with the eye moving 1 along x a step and the key taken
// after `keyAt`, as proveRoute keeps it.
ProofRun madeProof(std::uint32_t steps, std::uint32_t keyAt) {
    ProofRun proof;
    proof.finished = true;
    for (std::uint32_t i = 1; i <= steps; ++i) {
        proof.samples.push_back({{float(i), 2.0f, -float(i)}, 0.1f * float(i), 0.0f, i > keyAt});
    }
    proof.keyStep = keyAt;
    proof.doorStep = steps;
    return proof;
}

// Catches a proof made into a ghost that the ghost file's reader would refuse (its splits not
// fitting its samples, a time not the proof's), a proof that never finished raced, and a sample
// dropped or changed on the way.
TEST(ProofGhost, AFinishedProofIsAWholeGhost) {
    const ProofRun proof = madeProof(90, 30);
    const std::optional<GhostRun> ghost = proofGhost(proof);
    ASSERT_TRUE(ghost.has_value());
    EXPECT_EQ(ghost->timeMs, 1500);
    EXPECT_EQ(ghost->keyStep, 30u);
    EXPECT_EQ(ghost->doorStep, 90u);
    const GhostDecode decoded = decodeGhost(encodeGhost(*ghost, 7), 7, step);
    ASSERT_TRUE(decoded.run) << decoded.why;
    ASSERT_EQ(decoded.run->samples.size(), 90u);
    for (std::size_t i = 0; i < 90; ++i) {
        EXPECT_EQ(decoded.run->samples[i].eye, proof.samples[i].eye);
        EXPECT_EQ(decoded.run->samples[i].yaw, proof.samples[i].yaw);
        EXPECT_EQ(decoded.run->samples[i].keyCarried, proof.samples[i].keyCarried);
    }
    struct Case {
        const char* what;
        std::function<void(ProofRun&)> change;
    };
    const Case refused[] = {
        {"not finished", [](ProofRun& p) { p.finished = false; }},
        {"no step", [](ProofRun& p) { p.samples.clear(), p.keyStep = p.doorStep = 0; }},
        {"the key never taken", [](ProofRun& p) { p.keyStep = 0; }},
        {"the key after the door", [](ProofRun& p) { p.keyStep = 91; }},
        {"the door before the last step", [](ProofRun& p) { p.doorStep = 89; }},
        {"a sample not finite", [](ProofRun& p) { p.samples[5].eye.y = std::nanf(""); }},
        {"longer than an hour",
         [](ProofRun& p) {
             p.samples.resize(longestGhostSamples + 1);
             p.doorStep = longestGhostSamples + 1;
         }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        ProofRun broken = proof;
        c.change(broken);
        EXPECT_EQ(proofGhost(broken), std::nullopt);
    }
}

// Catches the proof raced after the player has a best run there (or not raced before), its
// splits not the ones to beat, the proof time missing from the end screen or shown as a best
// time, and a new best the race cannot replay leaving the proof in its place.
TEST(GhostRace, TheProofIsRacedUntilThePlayerHasABestRun) {
    Race game;
    game.levelTitle = "Dungeon 424242";
    GhostRace& r = game.ghost;
    r.setProof(std::make_shared<const GhostRun>(*proofGhost(madeProof(90, 30))));
    GameState state;
    HudInput input;
    input.width = input.height = 800;
    const auto endScreen = [&] {
        state.escaped = true;
        showRace(game, state, input);
        std::vector<std::string> texts;
        for (const TextLine& line : hudLines(input, state, false)) texts.push_back(line.text);
        return texts;
    };
    const auto shows = [](const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };

    r.startRun();
    EXPECT_TRUE(r.racingProof());
    for (int i = 0; i < 41; ++i) r.recordStep({});
    ASSERT_TRUE(r.pose(0.5f).has_value());
    EXPECT_FLOAT_EQ(r.pose(0.5f)->eye.x, 40.5f) << "the proof's run, step by step";

    // A run not kept (free roam): raced against the proof's splits, the proof time shown, and
    // the proof raced again.
    race(r, 120, 40, 0.0, false);
    std::vector<SplitRow> table = r.table();
    EXPECT_EQ(table[0].best, "0:00.50");
    EXPECT_EQ(table[1].best, "0:01.50");
    std::vector<std::string> texts = endScreen();
    EXPECT_EQ(input.proofTime, 1500);
    EXPECT_EQ(input.levelTitle, "Dungeon 424242");
    EXPECT_TRUE(shows(texts, "Proof time: 0 minutes and 2 seconds"));
    EXPECT_TRUE(shows(texts, "Proof")) << "the table's heading";
    EXPECT_FALSE(shows(texts, "Best"));
    EXPECT_TRUE(shows(texts, "Dungeon 424242"));
    r.startRun();
    EXPECT_TRUE(r.racingProof());

    // The first kept run is the player's best, beside the proof time it raced; then it is the
    // one raced.
    race(r, 120, 40, 100.0, true);
    state.newBest = true;
    state.bestTime = 2000;
    texts = endScreen();
    EXPECT_TRUE(shows(texts, "New best!  Proof time: 0 minutes and 2 seconds"));
    r.startRun();
    EXPECT_FALSE(r.racingProof());
    ASSERT_NE(r.best(), nullptr);
    EXPECT_EQ(r.best()->samples.size(), 120u);
    state.newBest = false;
    texts = endScreen();
    EXPECT_EQ(input.proofTime, std::nullopt);
    EXPECT_TRUE(shows(texts, "Best: 0 minutes and 2 seconds"));
    EXPECT_TRUE(shows(texts, "Best"));

    // A new best with nothing to replay (the door before the first step) ends the proof's race.
    r.setProof(std::make_shared<const GhostRun>(*proofGhost(madeProof(90, 30))));
    r.startRun();
    EXPECT_EQ(r.finish(0.0, 0, true), nullptr);
    r.startRun();
    EXPECT_FALSE(r.racingProof());
    EXPECT_EQ(r.best(), nullptr);
}

// Catches: the split line missing from the playing overlay or in the wrong colour, the end
// screen without its table.
TEST(GhostRaceHud, TheSplitLineAndTheTableAreDrawn) {
    HudInput input;
    input.width = input.height = 800;
    GameState state;
    struct Case {
        int lead;
        glm::vec3 colour;
    };
    for (const Case& c : {Case{-1, {0.3f, 0.95f, 0.3f}}, Case{1, {1.0f, 0.3f, 0.25f}},
                          Case{0, {0.9f, 0.9f, 0.9f}}}) {
        input.split = SplitNotice{"Key 0:41.20  -0:01.35", c.lead};
        int found = 0;
        for (const TextLine& line : hudLines(input, state, false)) {
            if (line.text != input.split->text) continue;
            ++found;
            EXPECT_EQ(line.colour, c.colour) << c.lead;
        }
        EXPECT_EQ(found, 1);
    }
    state.escaped = true;
    input.splits = {{"Key", "0:41.20", "0:42.55", "-0:01.35"}, {"Door", "1:10.00", "-", "-"}};
    std::vector<std::string> texts;
    for (const TextLine& line : hudLines(input, state, false)) texts.push_back(line.text);
    for (const char* cell : {"Checkpoint", "This run", "Best", "Difference", "Key", "0:41.20",
                             "0:42.55", "-0:01.35", "Door", "1:10.00"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), cell), texts.end()) << cell;
    }
}

}  // namespace
