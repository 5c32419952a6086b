// The menu's picture: every page laid out inside windows from 640x480 to 2560x1440, measured from
// the game's font, and drawn through the real program and text renderer into a framebuffer of
// each size, read back.
#include "app/menu/menu_drawing.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "app/input/key_bindings.h"
#include "framework/gl_name.h"
#include "support/gl_context.h"

namespace {

const glm::ivec2 sizes[] = {{640, 480}, {800, 800}, {1920, 1080}, {2560, 1440}};
const MenuPage pages[] = {MenuPage::main, MenuPage::play, MenuPage::graphics, MenuPage::sound,
                          MenuPage::controls};

// Ten played dungeons of the longest titles and times there are, the first of them playing, and
// one title longer than any seed gives.
void listTheLongestDungeons(Menu& menu) {
    std::vector<PlayedLevel> played;
    for (int i = 0; i < int(playedLevelsShown); ++i) {
        const std::uint64_t seed = 18446744073709551615u - std::uint64_t(i);
        played.push_back({LevelChoice::ofSeed(seed), "Dungeon " + std::to_string(seed),
                          i % 2 == 0 ? std::optional<std::int64_t>(5'999'000) : std::nullopt});
    }
    played.back().title = "A Level Folder Named At Great Length By Its Designer";
    menu.setPlayedLevels(played);
    menu.setPlaying(played.front().choice);
    menu.setToday({2027, 12, 28});
}

const std::map<char, Character>& gameGlyphs() {
    static const std::map<char, Character> glyphs = [] {
        std::map<char, Character> metrics;
        for (const auto& [code, glyph] : rasteriseFont("assets/fonts/arial.ttf")) {
            metrics[code] = glyph.metrics;
        }
        return metrics;
    }();
    return glyphs;
}

// The menu open on `page` with the widest values its rows can show and a message line.
Menu menuOn(MenuPage page) {
    MenuValues values{};
    values[static_cast<size_t>(Setting::fieldOfView)] = 110;
    values[static_cast<size_t>(Setting::targetFps)] = 240;
    values[static_cast<size_t>(Setting::renderScale)] = 1.0;
    values[static_cast<size_t>(Setting::vsync)] = -1;
    Menu menu(values, {2, 4, 8});
    listTheLongestDungeons(menu);
    menu.toggle();
    const std::vector<MenuRow> main = pageRows(MenuPage::main);
    for (size_t i = 0; i < main.size(); ++i) {
        if (main[i].kind == RowKind::page && main[i].target == page) {
            menu.click(static_cast<int>(i));
        }
    }
    menu.say(
        "Could not save the settings in '/home/a-player-with-a-long-name/.config/umbravault/"
        "settings.ini' (Permission denied).",
        MessageKind::warning);
    return menu;
}

bool within(const MenuBox& inner, const MenuBox& outer) {
    return inner.left >= outer.left - 0.01f && inner.right <= outer.right + 0.01f &&
           inner.bottom >= outer.bottom - 0.01f && inner.top <= outer.top + 0.01f;
}

// Catches: text past the window's edges at a small or odd-shaped window (a long message among
// them), a row's text outside its own box (the mouse would hit another row than the one it is
// over), rows overlapping, text so small it cannot be read.
TEST(MenuLayout, EveryPageFitsFromSmallToLargeWindows) {
    for (const glm::ivec2 size : sizes) {
        const MenuBox window{0.0f, 0.0f, float(size.x), float(size.y)};
        for (const MenuPage page : pages) {
            SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y) + " " +
                         pageTitle(page));
            const Menu menu = menuOn(page);
            const MenuLayout layout = menuLayout(menu, gameGlyphs(), size.x, size.y);
            const std::vector<MenuRow> rows = menu.rows();
            EXPECT_TRUE(within(layout.panel, window));
            ASSERT_EQ(layout.rows.size(), rows.size());
            for (size_t i = 0; i < layout.rows.size(); ++i) {
                EXPECT_TRUE(within(layout.rows[i], layout.panel));
                if (i > 0) {
                    EXPECT_LE(layout.rows[i].top, layout.rows[i - 1].bottom + 0.01f);
                }
            }
            for (const TextLine& line : layout.lines) {
                SCOPED_TRACE(line.text);
                const TextExtent e =
                    measureText(gameGlyphs(), line.text, line.x, line.y, line.scale);
                const MenuBox box{e.left, e.bottom, e.right, e.top};
                EXPECT_TRUE(within(box, layout.panel));
                // Capitals at least 9 pixels high stay readable.
                EXPECT_GE(line.scale * 190.0f, 9.0f);
                const std::optional<int> row = rowAt(layout, line.x + 1.0f, line.y + 1.0f);
                const auto texts = rowTexts(menu);
                const bool isRowText =
                    std::any_of(texts.begin(), texts.end(),
                                [&](const auto& text) { return line.text == text.first; });
                if (isRowText) {
                    ASSERT_TRUE(row.has_value());
                    EXPECT_TRUE(within(box, layout.rows[static_cast<size_t>(*row)]));
                    EXPECT_EQ(texts[static_cast<size_t>(*row)].first, line.text);
                }
            }
        }
    }
}

// Catches: a panel whose width follows the page, a value (a wider key name, a wider field of
// view) or the message line, so it jumps as the player moves and reads; rows that move when a
// message wraps (a question would slide another row under a still mouse).
TEST(MenuLayout, ThePanelKeepsItsWidthAcrossPagesValuesAndMessages) {
    struct Variant {
        const char* what;
        double fov;
        int jumpKey;
        const char* message;
        MessageKind kind;
        bool played;  // ten dungeons of the longest titles on the Play page, else none
    };
    const Variant variants[] = {
        {"narrow values, no message", 50, GLFW_KEY_W, "", MessageKind::note, false},
        {"wide values, no message", 110, GLFW_KEY_RIGHT_CONTROL, "", MessageKind::note, true},
        {"a short note", 70, GLFW_KEY_J, "Settings saved.", MessageKind::note, false},
        {"a question", 70, GLFW_KEY_J, "Quit the game? Enter: yes, Backspace: no",
         MessageKind::question, true},
        {"a long warning", 90, GLFW_KEY_KP_ENTER,
         "Could not save the settings in '/a/very/long/path/that/goes/on/and/on/settings.ini' "
         "(Read-only file system).",
         MessageKind::warning, false},
    };
    for (const glm::ivec2 size : sizes) {
        std::optional<MenuBox> first;
        for (const MenuPage page : pages) {
            std::vector<MenuBox> rowsWithoutMessage;
            for (const Variant& v : variants) {
                SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y) + " " +
                             pageTitle(page) + ", " + v.what);
                MenuValues values{};
                values[static_cast<size_t>(Setting::fieldOfView)] = v.fov;
                KeyBindings keys;
                rebind(keys, Action::jump, v.jumpKey);
                Menu menu(values, {2, 4, 8}, keys);
                if (v.played) listTheLongestDungeons(menu);
                menu.toggle();
                const std::vector<MenuRow> main = pageRows(MenuPage::main);
                for (size_t i = 0; i < main.size(); ++i) {
                    if (main[i].kind == RowKind::page && main[i].target == page) {
                        menu.click(static_cast<int>(i));
                    }
                }
                menu.say(v.message, v.kind);
                const MenuLayout layout = menuLayout(menu, gameGlyphs(), size.x, size.y);
                if (!first) first = layout.panel;
                EXPECT_FLOAT_EQ(layout.panel.left, first->left);
                EXPECT_FLOAT_EQ(layout.panel.right, first->right);
                if (rowsWithoutMessage.empty()) rowsWithoutMessage = layout.rows;
                if (page == MenuPage::main) {
                    ASSERT_EQ(layout.rows.size(), rowsWithoutMessage.size());
                    for (size_t i = 0; i < layout.rows.size(); ++i) {
                        EXPECT_FLOAT_EQ(layout.rows[i].top, rowsWithoutMessage[i].top);
                    }
                }
                const MenuBox window{0.0f, 0.0f, float(size.x), float(size.y)};
                EXPECT_TRUE(within(layout.panel, window));
                for (const TextLine& line : layout.lines) {
                    const TextExtent e =
                        measureText(gameGlyphs(), line.text, line.x, line.y, line.scale);
                    EXPECT_TRUE(within({e.left, e.bottom, e.right, e.top}, layout.panel))
                        << line.text;
                }
            }
        }
    }
}

// Catches: a seed of twenty digits being typed running past the panel, or the panel widening for
// it; the row of the level playing drawn like any other.
TEST(MenuLayout, TheSeedBeingTypedAndTheLevelPlayingShowInsideThePanel) {
    for (const glm::ivec2 size : sizes) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        Menu menu = menuOn(MenuPage::play);
        const MenuBox before = menuLayout(menu, gameGlyphs(), size.x, size.y).panel;
        menu.click(3);
        menu.typed(GLFW_KEY_1);
        menu.typed(GLFW_KEY_0);
        for (int i = 0; i < 18; ++i) menu.typed(GLFW_KEY_8);
        ASSERT_EQ(menu.seedDigits().size(), seedDigitsMax);
        const MenuLayout layout = menuLayout(menu, gameGlyphs(), size.x, size.y);
        EXPECT_FLOAT_EQ(layout.panel.left, before.left);
        EXPECT_FLOAT_EQ(layout.panel.right, before.right);
        bool digitsShown = false;
        std::optional<glm::vec3> playing, other;
        for (const TextLine& line : layout.lines) {
            const TextExtent e = measureText(gameGlyphs(), line.text, line.x, line.y, line.scale);
            EXPECT_TRUE(within({e.left, e.bottom, e.right, e.top}, layout.panel)) << line.text;
            digitsShown = digitsShown || line.text == menu.seedDigits() + "_";
            if (line.text.rfind(playingMark, 0) == 0) playing = line.colour;
            if (line.text == "New dungeon") other = line.colour;
        }
        EXPECT_TRUE(digitsShown);
        ASSERT_TRUE(playing && other);
        EXPECT_NE(*playing, *other);
    }
}

// Catches: every message in the warning's pink, a save that worked or a key bound included.
TEST(MenuLayout, MessagesTakeTheColourOfTheirKind) {
    const auto colourOf = [](MessageKind kind, glm::vec3& rowColour) {
        Menu menu(MenuValues{}, {});
        menu.toggle();
        menu.say("Settings saved.", kind);
        const MenuLayout layout = menuLayout(menu, gameGlyphs(), 800, 800);
        for (const TextLine& line : layout.lines) {
            if (line.text == "Quit") rowColour = line.colour;  // a row not selected
        }
        EXPECT_EQ(layout.lines.back().text, "Settings saved.");
        return layout.lines.back().colour;
    };
    glm::vec3 row{0.0f};
    const glm::vec3 note = colourOf(MessageKind::note, row);
    EXPECT_EQ(note, row) << "a note reads as the rows do";
    const glm::vec3 warning = colourOf(MessageKind::warning, row);
    const glm::vec3 question = colourOf(MessageKind::question, row);
    EXPECT_NE(warning, note);
    EXPECT_NE(question, note);
    EXPECT_NE(question, warning);
    EXPECT_GT(warning.r, warning.g + 0.4f) << "a warning stands out in red";
}

// The game's text renderer and the menu's painter on a real context, drawing into a framebuffer
// of the size under test.
class MenuDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        hud = std::make_shared<Shader>("HUD.vert", "HUD.frag");
        textRenderer = TextRenderer(hud);
        painter = MenuPainter(true);
    }
    void TearDown() override {
        painter = MenuPainter();
        textRenderer = TextRenderer();
    }

    // The menu drawn over a white picture of `size`, read back bottom row first.
    std::vector<test::Rgba> drawn(const Menu& menu, glm::ivec2 size) {
        GlTexture colour = GlTexture::create();
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size.x, size.y);
        glBindTexture(GL_TEXTURE_2D, 0);
        GlFramebuffer target = GlFramebuffer::create();
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, size.x, size.y);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        hud->use();
        hud->setUniform("projection", glm::ortho(0.0f, float(size.x), 0.0f, float(size.y)));
        const MenuLayout layout = menuLayout(menu, textRenderer.characters, size.x, size.y);
        painter.draw(layout, menu.selected(), size.x, size.y);
        std::vector<test::Rgba> pixels(size_t(size.x) * size_t(size.y));
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return pixels;
    }

    std::shared_ptr<Shader> hud;
    MenuPainter painter;
    test::GlContext gl{64, 64, 0};
};

// Catches: the scene not darkened or hidden outright, the panel missing or opaque, a row drawn
// outside the window or not at all, the highlight not behind the selected row.
TEST_F(MenuDrawing, EveryRowShowsInsideTheWindowOverTheDarkenedScene) {
    for (const glm::ivec2 size :
         {glm::ivec2(640, 480), glm::ivec2(800, 800), glm::ivec2(1920, 1080)}) {
        for (const MenuPage page : pages) {
            SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y) + " " +
                         pageTitle(page));
            Menu menu = menuOn(page);
            menu.input(MenuInput::down);  // the second row is highlighted
            const std::vector<test::Rgba> pixels = drawn(menu, size);
            const auto at = [&](float x, float y) {
                const int px = std::clamp(int(x), 0, size.x - 1);
                const int py = std::clamp(int(y), 0, size.y - 1);
                return pixels[size_t(py) * size_t(size.x) + size_t(px)];
            };
            const MenuLayout layout = menuLayout(menu, textRenderer.characters, size.x, size.y);
            // White behind the backdrop: darkened but still seen.
            const test::Rgba corner = at(1, 1);
            EXPECT_GT(corner.r, 100);
            EXPECT_LT(corner.r, 180);
            // Behind the panel as well, darker again but not black.
            const test::Rgba panel = at(layout.panel.left + 2, layout.panel.bottom + 2);
            EXPECT_LT(panel.r, corner.r);
            EXPECT_GT(panel.r, 10);
            for (size_t i = 0; i < layout.rows.size(); ++i) {
                SCOPED_TRACE("row " + std::to_string(i));
                const MenuBox& box = layout.rows[i];
                // The bar's colour at the row's right edge, outside its text.
                const test::Rgba edge = at(box.right - 2, box.bottom + 1);
                EXPECT_EQ(edge.r > panel.r + 8, i == 1u) << int(edge.r) << " " << int(panel.r);
                int text = 0;
                for (int y = int(box.bottom); y < int(box.top); ++y) {
                    for (int x = int(box.left); x < int(box.right); ++x) {
                        if (at(float(x), float(y)).r > edge.r + 60) ++text;
                    }
                }
                EXPECT_GT(text, 20) << "the row's text";
            }
            EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
        }
    }
}

}  // namespace
