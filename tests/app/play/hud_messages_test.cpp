// The HUD's short messages: a command's answer for two seconds, the first run's goal until the
// player moves, and where both lines go on the overlay.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "app/play/command_notices.h"
#include "app/play/goal_hint.h"
#include "app/play/hud.h"

namespace {

// Catches: an answer that never goes or goes early, a newer answer not replacing the one shown,
// a clock that went back keeping an old answer, the failure flag lost.
TEST(CommandNotice, ShowsForTwoSecondsOfTheFrameClock) {
    CommandNotices notices;
    EXPECT_EQ(notices.current(0.0), std::nullopt);
    notices.show("Sound off", false, 10.0);
    struct Case {
        double now;
        bool shown;
    };
    for (const Case& c : {Case{10.0, true}, Case{11.0, true}, Case{11.99, true}, Case{12.0, false},
                          Case{30.0, false}, Case{9.0, false}}) {
        SCOPED_TRACE(c.now);
        const std::optional<CommandNotice> shown = notices.current(c.now);
        ASSERT_EQ(shown.has_value(), c.shown);
        if (shown) {
            EXPECT_EQ(shown->text, "Sound off");
        }
    }
    notices.show("Sound on", false, 11.5);
    notices.show("Screenshot not saved: No space left on device", true, 11.8);
    ASSERT_TRUE(notices.current(13.7).has_value());
    EXPECT_EQ(notices.current(13.7)->text, "Screenshot not saved: No space left on device");
    EXPECT_TRUE(notices.current(13.7)->failed);
    EXPECT_EQ(notices.current(13.8), std::nullopt);
    notices.show("Sound off", false, 20.0);
    notices.clear();
    EXPECT_EQ(notices.current(20.0), std::nullopt);
}

// Catches: the goal line gone before the player moved (a fall at the spawn, a turn of the view),
// kept after a step across the floor or past its time, coming back once gone (standing still
// again, a restart), or shown on the end screen.
TEST(GoalHint, ShowsUntilThePlayerMovesOrItsTimeIsUp) {
    struct Frame {
        glm::vec3 position;
        double runSeconds;
        bool playing;
        bool shown;
    };
    struct Case {
        const char* what;
        std::vector<Frame> frames;
    };
    const glm::vec3 spawn(3.0f, 12.0f, -4.0f);
    const Case cases[] = {
        {"a fall at the spawn and a short shuffle keep it",
         {{spawn, 0.0, true, true},
          {spawn - glm::vec3(0.0f, 6.0f, 0.0f), 0.5, true, true},
          {spawn + glm::vec3(0.3f, -6.0f, 0.3f), 1.0, true, true}}},
        {"a step across the floor ends it for good",
         {{spawn, 0.0, true, true},
          {spawn + glm::vec3(0.0f, 0.0f, 0.5f), 2.0, true, false},
          {spawn, 2.1, true, false}}},
        {"its time ends it for good",
         {{spawn, 0.0, true, true},
          {spawn, GoalHint::longestSeconds - 0.01, true, true},
          {spawn, GoalHint::longestSeconds, true, false},
          {spawn, 1.0, true, false}}},
        {"the end screen ends it",
         {{spawn, 0.0, true, true}, {spawn, 1.0, false, false}, {spawn, 1.0, true, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoalHint hint;
        for (const Frame& f : c.frames) {
            EXPECT_EQ(hint.shows(f.position, f.runSeconds, f.playing), f.shown) << f.runSeconds;
        }
    }
}

HudInput at(int W, int H) {
    HudInput input;
    input.width = W;
    input.height = H;
    input.cameraPosition = {0.0f, 8.25f, 20.0f};  // away from the zones
    input.jumpPower = 2.25f;
    return input;
}

// The glyphs of the game's font, rasterised without a window: what the layout is measured with.
const std::map<char, Character>& glyphs() {
    static const std::map<char, Character> metrics = [] {
        std::map<char, Character> m;
        for (const auto& [code, glyph] : rasteriseFont("assets/fonts/arial.ttf")) {
            m.emplace(code, glyph.metrics);
        }
        return m;
    }();
    return metrics;
}

const TextLine* lineWith(const std::vector<TextLine>& lines, const std::string& text) {
    for (const TextLine& line : lines) {
        if (line.text == text) return &line;
    }
    return nullptr;
}

// Catches: a notice or the goal missing from the overlay, left out of the end screen (a screenshot
// of the end screen is answered there), drawn in the wrong colour, not centred.
TEST(HudMessages, TheLinesAndWhereTheyGo) {
    const glm::vec3 grey(0.9f), red(1.0f, 0.3f, 0.25f), yellow(0.9f, 0.9f, 0.3f);
    struct Case {
        const char* what;
        std::optional<CommandNotice> notice;
        bool showGoal, escaped;
        std::string expected;
        glm::vec3 colour;
        float y;  // of 800
    };
    const Case cases[] = {
        {"sound", CommandNotice{"Sound off"}, false, false, "Sound off", grey, 800.0f / 1.035f},
        {"saved on the end screen", CommandNotice{"Screenshot saved: umbravault-1.png"}, false,
         true, "Screenshot saved: umbravault-1.png", grey, 800.0f / 1.035f},
        {"failed", CommandNotice{"Screenshot not saved: Permission denied", true}, false, false,
         "Screenshot not saved: Permission denied", red, 800.0f / 1.035f},
        {"goal", std::nullopt, true, false, goalText, yellow, 800.0f / 2.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HudInput input = at(800, 800);
        input.notice = c.notice;
        input.showGoal = c.showGoal;
        GameState state;
        state.escaped = c.escaped;
        const std::vector<TextLine> lines = hudLines(input, state, true);
        const TextLine* line = lineWith(lines, c.expected);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->colour, c.colour);
        EXPECT_NEAR(line->y, c.y, 0.01f);
        EXPECT_EQ(line->align, 0.5f);
        EXPECT_EQ(line->x, 400.0f);
        // Laid out with the game's glyphs, its middle is the window's.
        const std::vector<TextLine> fitted = fitToWindow(lines, glyphs(), 800, 800);
        const TextLine* placed = lineWith(fitted, c.expected);
        ASSERT_NE(placed, nullptr);
        const TextExtent e =
            measureText(glyphs(), placed->text, placed->x, placed->y, placed->scale);
        EXPECT_NEAR((e.left + e.right) / 2.0f, 400.0f, 0.01f);
        EXPECT_EQ(placed->y, line->y);
    }
    // Nothing without them, and no goal on the end screen.
    GameState escaped;
    escaped.escaped = true;
    HudInput input = at(800, 800);
    input.showGoal = true;
    EXPECT_EQ(lineWith(hudLines(input, escaped, true), goalText), nullptr);
    EXPECT_EQ(lineWith(hudLines(at(800, 800), GameState{}, true), goalText), nullptr);
}

}  // namespace
