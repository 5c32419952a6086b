// The dynamic-resolution controller against model machines: a frame's drawing cost follows the
// pixels (scale squared) times what the samples cost, plus a fixed part; the frame lasts as long
// as its drawing. Each case plays some seconds of frames and checks where the level went and how
// often it moved.
#include "app/render/dynamic_resolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// A machine: what drawing one frame at a level costs, in seconds, at a time of the run.
struct Machine {
    double fullFrame;            // scale 1 without multisampling
    double samplesFactor = 3.0;  // 4x multisampling multiplies the shaded part by this
    double fixed = 0.002;        // independent of the pixels (HUD, swap)
    std::function<double(double time, int frame)> extra = {};  // stalls, noise, load changes
    std::function<double(double time)> load = {};              // multiplies the shaded part
    // The first frames at a new level cost this much more (the new target's first touch).
    int changeFrames = 0;
    double changeCost = 0.0;

    double cost(const RenderLevel& level, double time, int frame, int framesAtLevel) const {
        const double factor = level.samples > 1 ? samplesFactor : 1.0;
        double c = fullFrame * level.scale * level.scale * factor;
        if (load) c *= load(time);
        c += fixed;
        if (extra) c += extra(time, frame);
        if (framesAtLevel < changeFrames) c += changeCost;
        return std::max(c, 1e-4);
    }
};

struct Change {
    double time;
    RenderLevel to;
};

struct Played {
    std::vector<Change> changes;
    std::vector<double> costsAfter;  // drawing costs after `settled` seconds
    RenderLevel last;
};

// Plays `seconds` of frames. Each frame's cost reaches the controller `delay` frames late, as a
// timer query's result does, labelled with the level it was drawn at.
Played play(DynamicResolution& controller, const Machine& machine, double seconds,
            double settled = 5.0, int delay = 2) {
    Played run;
    struct Pending {
        RenderLevel level;
        double cost;
    };
    std::vector<Pending> inFlight;
    double time = 0.0;
    RenderLevel previous = controller.level();
    int framesAtLevel = 0;
    for (int frame = 0; time < seconds; ++frame) {
        const RenderLevel level = controller.level();
        framesAtLevel = level == previous ? framesAtLevel + 1 : 0;
        previous = level;
        const double cost = machine.cost(level, time, frame, framesAtLevel);
        inFlight.push_back({level, cost});
        if (time >= settled) run.costsAfter.push_back(cost);
        time += cost;
        if (int(inFlight.size()) > delay) {
            const Pending done = inFlight.front();
            inFlight.erase(inFlight.begin());
            if (controller.addFrame(done.level, done.cost, cost)) {
                run.changes.push_back({time, controller.level()});
            }
        }
    }
    run.last = controller.level();
    return run;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

DynamicResolution::Config shipped() {
    DynamicResolution::Config config;
    config.enabled = true;
    config.targetFps = 30.0;
    config.maxScale = 1.0f;
    config.maxSamples = 4;
    config.samplesOffered = {4};  // what llvmpipe offers
    return config;
}

}  // namespace

TEST(DynamicResolution, TheLevelsSettleWhereTheMachineKeepsUp) {
    struct Case {
        const char* what;  // and the fault it catches
        DynamicResolution::Config config;
        Machine machine;
        RenderLevel expectedTop;  // the best level the run may reach
        bool staysAtTop;          // never leaves the largest scale and samples
    };
    auto with = [](auto change) {
        DynamicResolution::Config c = shipped();
        change(c);
        return c;
    };
    const std::vector<Case> cases = {
        {"a fast machine keeps the full picture (a controller that drifts down)",
         shipped(),
         {0.004},
         {1.0f, 4},
         true},
        {"a machine just under the budget at the top stays there (a needless drop)",
         shipped(),
         {(0.97 / 30.0 - 0.002) / 3.0},
         {1.0f, 4},
         true},
        {"the measured machine: 77 ms without MSAA, 3x with it (never settles)",
         shipped(),
         {0.075},
         {1.0f, 4},
         false},
        {"a render_scale of 0.8 is never exceeded",
         with([](auto& c) { c.maxScale = 0.8f; }),
         {0.004},
         {0.8f, 4},
         true},
        {"antialiasing 0 never draws samples",
         with([](auto& c) { c.maxSamples = 0; }),
         {0.060},
         {1.0f, 0},
         false},
        {"switched off it never moves, however slow",
         with([](auto& c) { c.enabled = false; }),
         {0.5},
         {1.0f, 4},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicResolution controller(c.config);
        const Played run = play(controller, c.machine, 30.0);
        if (c.staysAtTop) {
            EXPECT_TRUE(run.changes.empty());
            EXPECT_EQ(run.last, c.expectedTop);
            continue;
        }
        // Settled within the budget: the median under it, and no change after the first seconds.
        EXPECT_LE(percentile(run.costsAfter, 0.5), controller.budget());
        EXPECT_LE(percentile(run.costsAfter, 0.95), controller.budget());
        for (const Change& change : run.changes) EXPECT_LT(change.time, 5.0);
        EXPECT_GE(run.last.scale, controller.minScale());
        EXPECT_LE(run.last.scale, c.expectedTop.scale);
        EXPECT_LE(run.last.samples, c.expectedTop.samples);
    }
}

TEST(DynamicResolution, AHopelessMachineStopsAtTheFloor) {
    struct Case {
        float maxScale, floorShare, floor;
    };
    for (const Case& c :
         {Case{1.0f, 0.35f, 0.35f}, Case{0.5f, 0.35f, 0.175f}, Case{1.0f, 0.5f, 0.5f}}) {
        SCOPED_TRACE(std::to_string(c.maxScale) + " " + std::to_string(c.floorShare));
        DynamicResolution::Config config = shipped();
        config.maxScale = c.maxScale;
        config.floorShare = c.floorShare;
        DynamicResolution controller(config);
        const Played run = play(controller, {2.0}, 60.0);
        EXPECT_EQ(run.last.samples, 0);
        EXPECT_FLOAT_EQ(run.last.scale, c.floor);
    }
}

TEST(DynamicResolution, StallsAndNoiseChangeNothingButASustainedOverrunDoes) {
    // A lone stall of a second among fast frames, every three seconds.
    Machine stalls{0.004};
    stalls.extra = [](double time, int frame) {
        return std::fmod(time, 3.0) < 0.01 && frame > 0 ? 1.0 : 0.0;
    };
    DynamicResolution first(shipped());
    EXPECT_TRUE(play(first, stalls, 30.0).changes.empty());

    // A machine hovering at the budget with +-10% noise, once it settled, does not oscillate.
    Machine hovering{(1.05 / 30.0 - 0.002) / 3.0};
    hovering.extra = [](double, int frame) { return (frame % 7 - 3) / 3.0 * 0.1 / 30.0; };
    DynamicResolution second(shipped());
    const Played run = play(second, hovering, 40.0);
    int late = 0;
    for (const Change& change : run.changes) late += change.time > 5.0;
    EXPECT_EQ(late, 0);

    // From a steady top level, the cost doubling past the budget drops a level within a second.
    Machine slowsDown{0.004};
    slowsDown.load = [](double time) { return time > 10.0 ? 8.0 : 1.0; };
    DynamicResolution third(shipped());
    const Played slow = play(third, slowsDown, 12.0);
    ASSERT_FALSE(slow.changes.empty());
    EXPECT_GT(slow.changes.front().time, 10.0);
    EXPECT_LT(slow.changes.front().time, 11.0);
}

TEST(DynamicResolution, StepsDownFastUpSlowlyAndNeverTwiceInHalfASecond) {
    // Heavy for ten seconds, then light: it goes down, then climbs back to the top.
    Machine machine{0.060};
    machine.load = [](double time) { return time > 10.0 ? 0.1 : 1.0; };
    DynamicResolution controller(shipped());
    const Played run = play(controller, machine, 30.0);
    ASSERT_GE(run.changes.size(), 2u);
    EXPECT_EQ(run.last, (RenderLevel{1.0f, 4}));
    RenderLevel previous{1.0f, 4};
    double previousTime = -1.0;
    for (const Change& change : run.changes) {
        EXPECT_GE(change.time - previousTime, DynamicResolution::settleSeconds - 1e-9);
        if (change.to.samples == previous.samples && change.to.scale > previous.scale) {
            EXPECT_LE(change.to.scale - previous.scale, DynamicResolution::stepUp + 1e-6);
        }
        if (change.to.scale < previous.scale) {
            EXPECT_GE(previous.scale - change.to.scale, DynamicResolution::stepDown - 1e-6);
        }
        previous = change.to;
        previousTime = change.time;
    }
}

// Catches antialiasing that looks free and goes on and off: a saving measured near 1 (the first
// frames without it cost as much as the last with it, from the new target's first touch or a load
// that rose as it went) must not predict that regaining it costs nothing.
TEST(DynamicResolution, AntialiasingThatCostsTheBudgetDoesNotComeBack) {
    struct Case {
        const char* what;
        Machine machine;
    };
    Machine firstTouch{0.020};
    firstTouch.changeFrames = 3;
    firstTouch.changeCost = 0.045;
    Machine loadRoseAtTheDrop{0.020};
    loadRoseAtTheDrop.load = [](double time) { return time > 0.3 && time < 4.0 ? 3.0 : 1.0; };
    const Case cases[] = {
        {"the first frames at a level cost as much as the samples", firstTouch},
        {"the load tripled as the samples went", loadRoseAtTheDrop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicResolution controller(shipped());
        const Played run = play(controller, c.machine, 20.0);
        int samplesBack = 0;
        for (const Change& change : run.changes) samplesBack += change.to.samples > 0;
        EXPECT_EQ(samplesBack, 0) << run.changes.size() << " changes";
        EXPECT_EQ(run.last, (RenderLevel{1.0f, 0}));
    }
}

// Catches a resize judged by the old size's costs (a step a half second later, then one a half
// second), a level that ignores the pixel ratio, and antialiasing kept as the pixels grow.
TEST(DynamicResolution, AResizeStartsFromALevelSizedByThePixelRatio) {
    struct Case {
        const char* what;
        int maxSamples;                   // the controller starts at scale 1 with these samples
        std::vector<double> pixelRatios;  // one resize after another
        RenderLevel expected;
        bool enabled = true;
    };
    const Case cases[] = {
        {"four times the pixels: the samples first, then the scale",
         4,
         {4.0},
         {float(std::sqrt(3.0 / 4.0)), 0}},
        {"forty times: no lower than the floor", 4, {40.0}, {0.35f, 0}},
        {"twice the pixels: the samples pay for it", 4, {2.0}, {1.0f, 0}},
        {"four times, then a quarter: back to the whole scale", 0, {4.0, 0.25}, {1.0f, 0}},
        {"four times, then half: the scale by the root", 0, {4.0, 0.5}, {float(std::sqrt(0.5)), 0}},
        {"within the margin the level stays", 0, {4.0, 1.1}, {0.5f, 0}},
        {"smaller at the top keeps the samples", 4, {0.5}, {1.0f, 4}},
        {"switched off it never moves", 4, {4.0}, {1.0f, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicResolution::Config config = shipped();
        config.enabled = c.enabled;
        config.maxSamples = c.maxSamples;
        DynamicResolution controller(config);
        // Frames far over the budget at the old size, not yet enough time to act on them.
        for (int i = 0; i < 8; ++i) {
            EXPECT_FALSE(controller.addFrame(controller.level(), 3.0 * controller.budget(), 0.05));
        }
        for (double ratio : c.pixelRatios) controller.resize(ratio);
        const RenderLevel after = controller.level();
        EXPECT_NEAR(after.scale, c.expected.scale, 1e-4f);
        EXPECT_EQ(after.samples, c.expected.samples);
        // The old size's frames are gone: two frames at the new size say nothing yet, and a third
        // in budget keeps the level, however far over the old ones were.
        EXPECT_FALSE(controller.addFrame(after, 3.0 * controller.budget(), 0.05));
        EXPECT_FALSE(controller.addFrame(after, 0.5 * controller.budget(), 0.05));
        EXPECT_FALSE(controller.addFrame(after, 0.5 * controller.budget(), 0.05));
        EXPECT_EQ(controller.level(), after);
    }
}

TEST(DynamicResolution, CostsOfFramesDrawnAtAnotherLevelAreIgnored) {
    DynamicResolution controller(shipped());
    const RenderLevel other{0.5f, 0};
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(controller.addFrame(other, 1.0, 0.1));
    EXPECT_EQ(controller.level(), (RenderLevel{1.0f, 4}));
}

TEST(DynamicResolution, TheSamplesLadderFollowsWhatTheDriverOffers) {
    struct Case {
        std::vector<int> offered;
        int maxSamples;
        std::vector<int> expected;  // the samples of each step down
    };
    const std::vector<Case> cases = {
        {{4}, 4, {0}},
        {{2, 4, 8}, 8, {4, 2, 0}},
        {{2, 4, 8}, 4, {2, 0}},
    };
    for (const Case& c : cases) {
        DynamicResolution::Config config = shipped();
        config.samplesOffered = c.offered;
        config.maxSamples = c.maxSamples;
        DynamicResolution controller(config);
        std::vector<int> seen;
        for (int frame = 0; frame < 200 && controller.level().samples > 0; ++frame) {
            if (controller.addFrame(controller.level(), 1.0, 0.2)) {
                seen.push_back(controller.level().samples);
                EXPECT_FLOAT_EQ(controller.level().scale, 1.0f);
            }
        }
        EXPECT_EQ(seen, c.expected);
    }
}

// The ladder with the edge-smoothing rung: the samples asked for, then the smoothing at the
// largest scale, then the scale with the smoothing kept; back up in the opposite order. Catches
// a rung skipped or taken out of order, smoothing lost with the scale, smoothing kept beside
// samples, or smoothing where antialiasing is off.
TEST(DynamicResolution, TheEdgeSmoothingRungLiesBetweenTheSamplesAndTheScale) {
    struct Case {
        const char* what;
        int maxSamples;
        bool fxaa;
        RenderLevel top;
        std::vector<RenderLevel> down;  // the first steps down from the top
    };
    const std::vector<Case> cases = {
        {"4x asked, then FXAA, then the scale",
         4,
         true,
         {1.0f, 4, false},
         {{1.0f, 0, true}, {0.89f, 0, true}, {0.78f, 0, true}}},
        {"antialiasing = fxaa starts on the rung",
         0,
         true,
         {1.0f, 0, true},
         {{0.89f, 0, true}, {0.78f, 0, true}}},
        {"antialiasing off never smooths",
         0,
         false,
         {1.0f, 0, false},
         {{0.89f, 0, false}, {0.78f, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicResolution::Config config = shipped();
        config.maxSamples = c.maxSamples;
        config.fxaa = c.fxaa;
        DynamicResolution controller(config);
        EXPECT_EQ(controller.level(), c.top);
        // Just over the budget at every level: one step at a time.
        std::vector<RenderLevel> seen;
        for (int frame = 0; frame < 400 && seen.size() < c.down.size(); ++frame) {
            if (controller.addFrame(controller.level(), controller.budget() * 1.05, 0.05)) {
                seen.push_back(controller.level());
            }
        }
        ASSERT_EQ(seen.size(), c.down.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_NEAR(seen[i].scale, c.down[i].scale, 1e-5) << "step " << i;
            EXPECT_EQ(seen[i].samples, c.down[i].samples) << "step " << i;
            EXPECT_EQ(seen[i].fxaa, c.down[i].fxaa) << "step " << i;
        }
        // A light load brings it back up the same way: the scale first, keeping the smoothing,
        // then the samples in place of the smoothing.
        RenderLevel previous = controller.level();
        for (int frame = 0; frame < 2000 && controller.level() != c.top; ++frame) {
            if (!controller.addFrame(controller.level(), 0.001, 0.05)) continue;
            const RenderLevel now = controller.level();
            if (now.samples == previous.samples) {
                EXPECT_EQ(now.fxaa, previous.fxaa);
            }
            if (now.samples > 0) {
                EXPECT_FALSE(now.fxaa);
            }
            if (now.samples > previous.samples) {
                EXPECT_FLOAT_EQ(previous.scale, 1.0f);
            }
            previous = now;
        }
        EXPECT_EQ(controller.level(), c.top);
    }
}

TEST(DynamicResolution, TheRenderSizeAndItsPanelLine) {
    EXPECT_EQ(scaledSide(800, 0.5f), 400);
    EXPECT_EQ(scaledSide(801, 0.5f), 401);  // rounded, not cut
    EXPECT_EQ(scaledSide(1, 0.25f), 1);     // never empty
    EXPECT_EQ(renderLevelText(400, 400, 0, 0.5f), "render: 400x400 no MSAA (50%)");
    EXPECT_EQ(renderLevelText(800, 600, 4, 1.0f), "render: 800x600 4x MSAA (100%)");
    EXPECT_EQ(renderLevelText(400, 400, 0, 0.5f, true), "render: 400x400 FXAA (50%)");
}
