/*
 * Measures the step from scene target to window, once for its cost and once for its effect on the
 * picture. Both reports walk a table of levels and picture switches, set the game's shared pass
 * switches for each entry, and print a Markdown table. The switches belong to the running game, so
 * each report puts every switch back on before it returns.
 */
#include "bench/frame_time/picture.h"

#include <cstdio>
#include <vector>

#include "app/game.h"
#include "app/render/frame_passes.h"
#include "app/render/game_scene.h"
#include "bench/frame_time/harness.h"
#include "lighting/frustum.h"
#include "physics/look_at_camera.h"

void reportPostPasses(GLFWwindow* window, int frames) {
    struct Presentation {
        const char* name;
        RenderLevel level;
        bool sharpen;
        std::vector<double> ms;
    };
    const float half = 0.5f;
    std::vector<Presentation> rows = {
        {"full size, plain copy", {1.0f, 0, false}, true, {}},
        {"full size, FXAA", {1.0f, 0, true}, true, {}},
        {"full size 4x MSAA, resolve", {1.0f, 4, false}, true, {}},
        {"half size, linear upscale", {half, 0, false}, false, {}},
        {"half size, sharpening upscale", {half, 0, false}, true, {}},
        {"half size, FXAA + linear upscale", {half, 0, true}, false, {}},
        {"half size, FXAA + sharpening upscale", {half, 0, true}, true, {}},
    };
    FramePasses& passes = (*benchGame().scene->passes);
    const Waypoint spawn = spawnView();
    // Rounds -2 and -1 run every row without recording, so first-use costs stay out of the
    // figures. Going through all rows within each round spreads a slow spell over them instead of
    // loading it onto one.
    for (int i = -2; i < frames; ++i) {
        for (Presentation& row : rows) {
            // Starting from every switch on clears what the previous row set; only the sharpening
            // then differs through the switches, while size, samples and FXAA come from the level.
            passes.switches = RenderSwitches::allOn();
            passes.switches.post.sharpen = row.sharpen;
            fixLevel(row.level);
            LookAtCamera camera;
            camera.aim(spawn.eye, spawn.target);
            frustum.update(camera);
            benchGame().scene->beginTarget(row.level);
            benchGame().scene->draw(camera);
            // Waits for the scene to be finished, or its drawing would be counted as presentation
            // time. The glFinish after presentTarget closes the interval the same way, and the
            // buffer swap falls outside it.
            glFinish();
            const auto start = Clock::now();
            benchGame().scene->presentTarget(row.level);
            glFinish();
            if (i >= 0) row.ms.push_back(msSince(start));
            glfwSwapBuffers(window);
        }
    }
    std::printf("\npresentation passes alone, window %dx%d, spawn view:\n", windowSize.x,
                windowSize.y);
    std::printf("| presentation | median ms | p99 ms |\n|---|---|---|\n");
    for (const Presentation& row : rows) {
        std::printf("| %s | %.2f | %.2f |\n", row.name, percentile(row.ms, 0.5),
                    percentile(row.ms, 0.99));
    }
    std::fflush(stdout);
    passes.switches = RenderSwitches::allOn();
    fixLevel(fullLevel);
}

void reportPicturePsnr() {
    struct Variant {
        const char* name;
        RenderLevel level;
        bool sharpen;
    };
    const Variant variants[] = {
        {"full size, no MSAA", {1.0f, 0, false}, false},
        {"full size, FXAA", {1.0f, 0, true}, false},
        {"3/4 size, linear", {0.75f, 0, false}, false},
        {"3/4 size, sharpened", {0.75f, 0, false}, true},
        {"3/4 size, FXAA + sharpened", {0.75f, 0, true}, true},
        {"half size, linear", {0.5f, 0, false}, false},
        {"half size, sharpened", {0.5f, 0, false}, true},
        {"half size, FXAA + linear", {0.5f, 0, true}, false},
        {"half size, FXAA + sharpened", {0.5f, 0, true}, true},
    };
    std::printf("\nPSNR against the full picture (4x MSAA), window %dx%d, dB:\n| level |",
                windowSize.x, windowSize.y);
    for (size_t k = 0; k < frameRoute().size(); ++k) std::printf(" waypoint %zu |", k);
    std::printf(" mean |\n|---|");
    // One column more than there are waypoints, for the mean: four waypoints give five here, after
    // the level column already printed.
    for (size_t k = 0; k <= frameRoute().size(); ++k) std::printf("---|");
    std::printf("\n");
    for (const Variant& variant : variants) {
        (*benchGame().scene->passes).switches = RenderSwitches::allOn();
        (*benchGame().scene->passes).switches.post.sharpen = variant.sharpen;
        std::printf("| %s |", variant.name);
        double sum = 0.0;
        for (const Waypoint& at : frameRoute()) {
            const double value = psnrAgainstFull(at, variant.level);
            sum += value;
            std::printf(" %.2f |", value);
        }
        // The mean is taken over the decibel values themselves, not over the squared errors: 30
        // and 40 dB give 35. The route needs at least one waypoint for the division.
        std::printf(" %.2f |\n", sum / double(frameRoute().size()));
        // Flushed row by row, so finished rows show while the later ones are still being measured.
        std::fflush(stdout);
    }
    (*benchGame().scene->passes).switches = RenderSwitches::allOn();
}
