// What the picture tests share: how close two read-back pictures come, and the game started on a
// test's own GL context (no game process: the tests draw its scene passes from cameras of their
// own) and shut down in the game process's order.
#pragma once

#include <GL/glew.h>  // before GLFW

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/files/settings.h"
#include "app/game.h"
#include "app/game_process.h"
#include "framework/framework.h"
#include "support/gl_context.h"

namespace test {

struct Comparison {
    double within2 = 0.0;  // share of pixels within 2 levels in every channel
    int largest = 0;       // largest difference of any channel
    int over16 = 0;        // pixels differing by more than 16
};

inline Comparison compare(const std::vector<Rgba>& a, const std::vector<Rgba>& b) {
    Comparison c;
    int within = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int d = std::max(
            {std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b)});
        if (d <= 2) ++within;
        if (d > 16) ++c.over16;
        c.largest = std::max(c.largest, d);
    }
    c.within2 = double(within) / double(std::max<size_t>(a.size(), 1));
    return c;
}

// A size x size context with 4x multisampling in `context`, the framework and the game started
// on it over the repository's assets; false when any of it fails.
inline bool startGameOnContext(GlContext*& context, int size) {
    std::filesystem::current_path(UMBRA_SOURCE_DIR);
    context = new GlContext(size, size, 4);
    if (!context->ok()) return false;
    if (!InitFramework()) return false;
    setFixedGlState();
    Settings settings;
    settings.width = size;
    settings.height = size;
    return startGame(context->window, settings);
}

// The game's scene, the framework, the physics world, the context and the start-up camera, in
// the game process's order.
inline void shutDownGameOnContext(GlContext*& context, bool started) {
    std::unique_ptr<Game> game = context != nullptr ? takeGame(context->window) : nullptr;
    if (game) shutdownGameScene(*game);
    if (started) {
        ShutdownFramework();
        shutdownGamePhysics();
    }
    delete context;
    context = nullptr;
    if (game) shutdownGameCamera(*game);
}

}  // namespace test
