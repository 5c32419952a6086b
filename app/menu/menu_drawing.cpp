// The pause menu's layout and its translucent quads.
#include "app/menu/menu_drawing.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace {

const glm::vec3 titleColour{0.9f, 0.9f, 0.3f};
const glm::vec3 labelColour{0.9f, 0.9f, 0.9f};
const glm::vec3 valueColour{0.6f, 0.8f, 1.0f};
const glm::vec3 messageColour{0.9f, 0.2f, 0.4f};
const glm::vec4 backdropColour{0.0f, 0.0f, 0.0f, 0.45f};
const glm::vec4 panelColour{0.04f, 0.04f, 0.07f, 0.75f};
const glm::vec4 highlightColour{0.9f, 0.9f, 0.3f, 0.22f};

// The layout has room for the longest page (Controls with a row per rebindable action) plus the
// title, a gap and the message, so pages do not change their text size as they change.
constexpr float linesPerWindow = 16.0f;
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

}  // namespace

MenuPainter menuPainter;

// One pair per row in the order of menu.rows(), so an index here is also a row number for the
// menu. Button rows keep an empty value, which menuLayout then leaves out.
std::vector<std::pair<std::string, std::string>> rowTexts(const Menu& menu) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const MenuRow& row : menu.rows()) {
        std::string value;
        if (row.kind == RowKind::value) {
            value = "< " + valueText(row.setting, menu.value(row.setting)) + " >";
        } else if (row.kind == RowKind::page) {
            value = ">";
        } else if (row.kind == RowKind::key) {
            // Comparing with the selected row's action is enough to find the waiting row: a key is
            // asked for from the selected row, and the selection cannot move until the wait ends.
            value = menu.waitingForKey() &&
                            menu.rows()[static_cast<size_t>(menu.selected())].action == row.action
                        ? "..."
                        : keyName(menu.keys().key(row.action));
        }
        texts.emplace_back(row.label, value);
    }
    return texts;
}

MenuLayout menuLayout(const Menu& menu, const std::map<char, Character>& characters, int width,
                      int height) {
    const float W = static_cast<float>(width);
    const float H = static_cast<float>(height);
    // Line height and text size both follow from the window's height. At 1080 pixels a line is
    // 67.5 pixels and the scale 67.5 * 0.45 / 190, about 0.16.
    const float spacing = H / linesPerWindow;
    float scale = spacing * capitalsPerLine / capitalHeight;
    const std::vector<std::pair<std::string, std::string>> texts = rowTexts(menu);
    const std::string title = pageTitle(menu.page());

    // The widest row at scale 1: its label, a gap of two spacings' worth of scale, its value.
    float widest = textWidth(characters, title, titleGrowth);
    for (const auto& [label, value] : texts) {
        widest = std::max(widest, textWidth(characters, label, 1.0f) +
                                      textWidth(characters, value, 1.0f) +
                                      2.0f * capitalHeight / capitalsPerLine);
    }
    // The message counts too, so a long one widens the panel or shrinks the text of the whole page
    // instead of running over the edge.
    widest = std::max(widest, textWidth(characters, menu.message, 1.0f));
    const float padding = spacing * 0.6f;
    const float room = W - 2.0f * padding - 2.0f;
    // Shrinks the text only when it does not fit. At 800 x 720 the padding is 27 and the room 744;
    // a widest row of 8000 units would take about 853 pixels at scale 0.107, so the scale drops to
    // 744 / 8000 = 0.093. The lower limit of 1 keeps the scale positive in a tiny window.
    if (widest * scale > room && widest > 0.0f) scale = std::max(room, 1.0f) / widest;
    // At least eight line heights of content, so short pages do not get a sliver of a panel, and
    // never wider than the window.
    const float panelWidth = std::min(std::max(widest * scale, spacing * 8.0f) + 2.0f * padding, W);

    const float rowCount = static_cast<float>(texts.size());
    // Besides the rows: a quarter line above the title, one and a half for the title, one for the
    // message, and a quarter left at the bottom. The message's line is reserved even when empty,
    // so the panel does not jump when one appears.
    const float panelHeight = spacing * (rowCount + 3.0f);
    MenuLayout layout;
    layout.panel = {(W - panelWidth) / 2.0f, (H - panelHeight) / 2.0f, (W + panelWidth) / 2.0f,
                    (H + panelHeight) / 2.0f};
    const float left = layout.panel.left + padding;
    const float right = layout.panel.right - padding;
    // Baselines sit a third of a line above their box's bottom, so the box frames the capitals.
    const float baselineLift = spacing * 0.3f;
    float top = layout.panel.top - spacing * 0.25f;
    layout.lines.push_back(
        {title, left, top - spacing * 1.1f + baselineLift, scale * titleGrowth, titleColour});
    top -= spacing * 1.5f;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Each box spans the panel's full width and starts where the one above ends, so there is
        // no dead strip between rows for the mouse.
        const MenuBox box{layout.panel.left, top - spacing, layout.panel.right, top};
        layout.rows.push_back(box);
        const bool selected = static_cast<int>(i) == menu.selected();
        const float baseline = box.bottom + baselineLift;
        layout.lines.push_back(
            {texts[i].first, left, baseline, scale, selected ? titleColour : labelColour});
        if (!texts[i].second.empty()) {
            // Values are right-aligned: their width at the final scale is taken off the right
            // edge.
            const float valueX = right - textWidth(characters, texts[i].second, scale);
            layout.lines.push_back({texts[i].second, valueX, baseline, scale, valueColour});
        }
        top -= spacing;
    }
    if (!menu.message.empty()) {
        // After the loop, top is the bottom of the last row, so the message falls into the line
        // below it.
        layout.lines.push_back(
            {menu.message, left, top - spacing + baselineLift, scale, messageColour});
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
