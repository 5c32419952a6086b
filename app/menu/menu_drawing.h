// The pause menu's picture: the scene darkened by a translucent quad over the whole window, a
// darker translucent panel in the middle, a bar behind the selected row, and the page's title,
// rows, values and message in the HUD's font through the game's text renderer.
//
// Drawn with the game's own text renderer rather than Dear ImGui: the menu then has the HUD's
// font and look without a second font atlas and style to keep in step, adds no library, and costs
// nothing while closed (no per-frame new-frame call). The navigation ImGui would bring is the
// small pure model of app/menu/menu_model.h.
//
// Laid out in a pure step (`menuLayout`, testable without GL, as the HUD's `hudLines`): the line
// spacing follows the window's height as the HUD's text does, the panel is as wide as the widest
// row of any page with the widest value it can show, so it keeps its width from page to page and
// as values and the message change, and when that is wider than the window the text shrinks until
// it fits; the message wraps inside the panel in the colour of its kind (a note in the rows'
// colour, a question in the title's, a warning in pink); the Play page's row of the level playing
// starts with `playingMark` in the values' colour; the row boxes are what the mouse hits.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "app/menu/menu_model.h"
#include "app/play/hud.h"
#include "framework/gl_name.h"
#include "framework/shader.h"

// A rectangle in window pixels from the bottom-left corner.
struct MenuBox {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    bool contains(float x, float y) const {
        return x >= left && x < right && y >= bottom && y < top;
    }
};

struct MenuLayout {
    MenuBox panel;
    std::vector<MenuBox> rows;    // one per row of the page, for the highlight and the mouse
    std::vector<TextLine> lines;  // title, each row's label and value, the message's lines
};

// The rows of a page as shown: label and value text ("< 75% >" for a value row, the best time
// of a played dungeon, the digits typed into the seed row).
std::vector<std::pair<std::string, std::string>> rowTexts(const Menu& menu);

MenuLayout menuLayout(const Menu& menu, const std::map<char, Character>& characters, int width,
                      int height);
// The row whose box holds (x, y), if any.
std::optional<int> rowAt(const MenuLayout& layout, float x, float y);

// The translucent quads: the program "menu_panel" and one quad's buffer.
class MenuPainter {
public:
    MenuPainter() = default;
    // Builds the program and the vertex objects; needs a current context.
    explicit MenuPainter(bool build);

    // Draws the backdrop, the panel, the selected row's bar and the text for a `width` x
    // `height` framebuffer, which must be bound. Sets blending and turns the depth and stencil
    // tests off for its quads; leaves blending disabled and both tests enabled (the frame's fixed
    // state), vertex array 0 and no array buffer bound.
    void draw(const MenuLayout& layout, int selected, int width, int height);

    bool ready() const { return program != nullptr; }

private:
    void quad(const MenuBox& box, const glm::vec4& colour);

    std::shared_ptr<Shader> program;
    GlVertexArray vertexArray;
    GlBuffer vertexBuffer;
};
