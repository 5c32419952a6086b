// The pause menu's layout and its translucent quads.
#include "app/menu/menu_drawing.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>

namespace {

const glm::vec3 titleColour{0.9f, 0.9f, 0.3f};
const glm::vec3 labelColour{0.9f, 0.9f, 0.9f};
const glm::vec3 valueColour{0.6f, 0.8f, 1.0f};
const glm::vec3 warningColour{0.9f, 0.2f, 0.4f};
const glm::vec4 backdropColour{0.0f, 0.0f, 0.0f, 0.45f};
const glm::vec4 panelColour{0.04f, 0.04f, 0.07f, 0.75f};
const glm::vec4 highlightColour{0.9f, 0.9f, 0.3f, 0.22f};

// The layout has room for the longest page (Play with its four rows, ten played dungeons and
// Back) plus the title, a gap and the message, so pages do not change their text size as they
// change. A message that wraps onto more lines than that room holds shrinks the spacing instead.
constexpr float linesPerWindow = 18.0f;
// Height of the font's capitals at scale 1 (264-pixel em, Liberation Sans' capitals 0.72 em),
// and how much of a line the capitals fill.
constexpr float capitalHeight = 190.0f;
constexpr float capitalsPerLine = 0.45f;
constexpr float titleGrowth = 1.5f;

// Width from the pen's start to the right edge of the ink. A first glyph reaching left of the
// start adds to it, a gap before the ink is not taken off: left -3 and right 97 give 100, left 3
// and right 97 give 97.
float textWidth(const std::map<char, Character>& characters, const std::string& text, float scale) {
    const TextExtent extent = measureText(characters, text, 0.0f, 0.0f, scale);
    return extent.empty ? 0.0f : extent.right - std::min(extent.left, 0.0f);
}

glm::vec3 messageColour(MessageKind kind) {
    switch (kind) {
        case MessageKind::note:
            return labelColour;
        case MessageKind::question:
            return titleColour;
        case MessageKind::warning:
            return warningColour;
    }
    return labelColour;
}

// The names of every key an action may be bound to.
const std::vector<std::string>& bindableKeyNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (int key = GLFW_KEY_SPACE; key <= GLFW_KEY_LAST; ++key) {
            std::string name = keyName(key);
            if (!name.empty() && !isCommandKey(key)) list.push_back(std::move(name));
        }
        return list;
    }();
    return names;
}

// The widest a row can be at scale 1: its label, a gap of two spacings' worth of scale and the
// widest value it can show.
float widestRowWidth(const Menu& menu, const MenuRow& row,
                     const std::map<char, Character>& characters) {
    std::vector<std::string> values;
    if (row.kind == RowKind::value) {
        values.push_back(valueText(row.setting, menu.value(row.setting)));
        for (double choice : menu.choices(row.setting)) {
            values.push_back(valueText(row.setting, choice));
        }
        for (std::string& value : values) value = "< " + value + " >";
    } else if (row.kind == RowKind::page) {
        values.emplace_back(">");
    } else if (row.kind == RowKind::key) {
        values = bindableKeyNames();
        values.emplace_back("...");
    } else if (row.kind == RowKind::level) {
        // Any best time a played row can show: the widest minutes, a hundred and more, none.
        values = {row.detail, "99:59.99", bestTimeText(std::int64_t(6'000'000)), "-"};
    } else if (row.kind == RowKind::seedEntry) {
        for (char digit = '0'; digit <= '9'; ++digit) {
            values.push_back(std::string(seedDigitsMax, digit) + "_");
        }
    }
    float value = 0.0f;
    for (const std::string& text : values)
        value = std::max(value, textWidth(characters, text, 1.0f));
    const std::string label = row.kind == RowKind::level ? playingMark + row.label : row.label;
    return textWidth(characters, label, 1.0f) + value + 2.0f * capitalHeight / capitalsPerLine;
}

// The widest title or row of every page at scale 1, whatever its value: the panel keeps its width
// from page to page and as values and the message change. The Play page counts with the longest
// title a played dungeon can have (its rows' titles are cut to it), whatever it lists now.
float widestOfAllPages(const Menu& menu, const std::map<char, Character>& characters) {
    float widest = 0.0f;
    for (MenuPage page : {MenuPage::main, MenuPage::play, MenuPage::graphics, MenuPage::sound,
                          MenuPage::controls}) {
        widest = std::max(widest, textWidth(characters, pageTitle(page), titleGrowth));
        for (const MenuRow& row : menu.rowsOf(page)) {
            widest = std::max(widest, widestRowWidth(menu, row, characters));
        }
    }
    MenuRow longestPlayed;
    longestPlayed.kind = RowKind::level;
    longestPlayed.label = levelTitle(LevelChoice::ofSeed(UINT64_MAX), UtcDate{});
    return std::max(widest, widestRowWidth(menu, longestPlayed, characters));
}

// `text` in lines no wider than `width` at `scale`, broken between words (inside a word only when
// the word alone is wider, as a long path can be).
std::vector<std::string> wrapText(const std::map<char, Character>& characters,
                                  const std::string& text, float scale, float width) {
    std::vector<std::string> lines;
    std::string line;
    const auto fits = [&](const std::string& candidate) {
        return textWidth(characters, candidate, scale) <= width;
    };
    size_t at = 0;
    while (at < text.size()) {
        const size_t space = text.find(' ', at);
        const std::string word = text.substr(at, space == std::string::npos ? space : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        for (char c : word) {
            if (!line.empty() && !fits(line + c)) {
                lines.push_back(line);
                line.clear();
            }
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> rowTexts(const Menu& menu) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const MenuRow& row : menu.rows()) {
        std::string value;
        if (row.kind == RowKind::value) {
            value = "< " + valueText(row.setting, menu.value(row.setting)) + " >";
        } else if (row.kind == RowKind::page) {
            value = ">";
        } else if (row.kind == RowKind::key) {
            value = menu.waitingForKey() &&
                            menu.rows()[static_cast<size_t>(menu.selected())].action == row.action
                        ? "..."
                        : keyName(menu.keys().key(row.action));
        } else if (row.kind == RowKind::level) {
            value = row.detail;
        } else if (row.kind == RowKind::seedEntry && menu.enteringSeed()) {
            value = menu.seedDigits() + "_";
        }
        texts.emplace_back(row.marked ? playingMark + row.label : row.label, value);
    }
    return texts;
}

MenuLayout menuLayout(const Menu& menu, const std::map<char, Character>& characters, int width,
                      int height) {
    const float W = static_cast<float>(width);
    const float H = static_cast<float>(height);
    float spacing = H / linesPerWindow;
    float scale = spacing * capitalsPerLine / capitalHeight;
    const std::vector<std::pair<std::string, std::string>> texts = rowTexts(menu);
    const std::string title = pageTitle(menu.page());

    const float widest = widestOfAllPages(menu, characters);
    const float padding = spacing * 0.6f;
    const float room = W - 2.0f * padding - 2.0f;
    if (widest * scale > room && widest > 0.0f) scale = std::max(room, 1.0f) / widest;
    const float panelWidth = std::min(std::max(widest * scale, spacing * 8.0f) + 2.0f * padding, W);
    const float textRoom = panelWidth - 2.0f * padding;

    // The message wraps inside the panel; more lines than its one line's room make the page
    // longer, and smaller where the window cannot hold it.
    const float rowCount = static_cast<float>(texts.size());
    std::vector<std::string> messageLines = wrapText(characters, menu.message, scale, textRoom);
    const auto linesNeeded = [&] {
        return rowCount + 2.0f + std::max(1.0f, static_cast<float>(messageLines.size()));
    };
    if (spacing * linesNeeded() > H) {
        spacing = H / linesNeeded();
        scale = std::min(scale, spacing * capitalsPerLine / capitalHeight);
        messageLines = wrapText(characters, menu.message, scale, textRoom);
    }
    // Centred as with a one-line message; further lines grow the panel downwards, so the rows
    // stay under the mouse when a question or a long line appears.
    const float panelHeight = spacing * linesNeeded();
    const float oneLineHeight = spacing * (rowCount + 3.0f);
    const float panelTop = std::min(H, std::max((H + oneLineHeight) / 2.0f, panelHeight));
    MenuLayout layout;
    layout.panel = {(W - panelWidth) / 2.0f, panelTop - panelHeight, (W + panelWidth) / 2.0f,
                    panelTop};
    const float left = layout.panel.left + padding;
    const float right = layout.panel.right - padding;
    // Baselines sit a third of a line above their box's bottom, so the box frames the capitals.
    const float baselineLift = spacing * 0.3f;
    float top = layout.panel.top - spacing * 0.25f;
    layout.lines.push_back(
        {title, left, top - spacing * 1.1f + baselineLift, scale * titleGrowth, titleColour});
    top -= spacing * 1.5f;
    const std::vector<MenuRow> rowList = menu.rows();
    for (size_t i = 0; i < texts.size(); ++i) {
        const MenuBox box{layout.panel.left, top - spacing, layout.panel.right, top};
        layout.rows.push_back(box);
        const bool selected = static_cast<int>(i) == menu.selected();
        const float baseline = box.bottom + baselineLift;
        const glm::vec3 colour = selected            ? titleColour
                                 : rowList[i].marked ? valueColour
                                                     : labelColour;
        layout.lines.push_back({texts[i].first, left, baseline, scale, colour});
        if (!texts[i].second.empty()) {
            const float valueX = right - textWidth(characters, texts[i].second, scale);
            layout.lines.push_back({texts[i].second, valueX, baseline, scale, valueColour});
        }
        top -= spacing;
    }
    for (const std::string& line : messageLines) {
        layout.lines.push_back(
            {line, left, top - spacing + baselineLift, scale, messageColour(menu.messageKind)});
        top -= spacing;
    }
    return layout;
}

// The title, the message and the space around the panel have no box and give nullopt.
std::optional<int> rowAt(const MenuLayout& layout, float x, float y) {
    for (size_t i = 0; i < layout.rows.size(); ++i) {
        if (layout.rows[i].contains(x, y)) return static_cast<int>(i);
    }
    return std::nullopt;
}

// With build false the painter stays empty, ready() is false and draw does nothing.
MenuPainter::MenuPainter(bool build) {
    if (!build) return;
    program = std::make_shared<Shader>("menu_panel.vert", "menu_panel.frag");
    vertexArray = GlVertexArray::create();
    vertexBuffer = GlBuffer::create();
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // Room for four corners of two floats each. The storage is made once; quad overwrites its
    // contents for every rectangle.
    glBufferData(GL_ARRAY_BUFFER, 8 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

// Relies on draw having bound the vertex array and the buffer and put the program in use; it binds
// nothing itself.
void MenuPainter::quad(const MenuBox& box, const glm::vec4& colour) {
    // Counter-clockwise, so face culling keeps them.
    const float corners[8] = {box.left, box.bottom, box.right, box.bottom,
                              box.left, box.top,    box.right, box.top};
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof corners, corners);
    program->setUniform("colour", glm::vec3(colour));
    program->setUniform("alpha", colour.a);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void MenuPainter::draw(const MenuLayout& layout, int selected, int width, int height) {
    if (!ready()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glViewport(0, 0, width, height);
    program->use();
    // Maps framebuffer pixels from the bottom-left corner straight to the screen, so the layout's
    // boxes are used without conversion.
    program->setUniform("projection", glm::ortho(0.0f, static_cast<float>(width), 0.0f,
                                                 static_cast<float>(height), -1.0f, 1.0f));
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // With the depth test off, the order of drawing decides what lies on top: the backdrop, then
    // the panel, then the bar.
    quad({0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)}, backdropColour);
    quad(layout.panel, panelColour);
    if (selected >= 0 && selected < static_cast<int>(layout.rows.size())) {
        quad(layout.rows[static_cast<size_t>(selected)], highlightColour);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);

    // The text comes last, so the quads do not darken or tint it.
    for (const TextLine& line : layout.lines) {
        textRenderer.renderText(line.text, line.x, line.y, line.scale, line.colour);
    }
}
