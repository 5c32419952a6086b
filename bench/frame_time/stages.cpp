/*
 * Times a frame stage by stage by draining the GPU with glFinish at every boundary, so queued work
 * is charged to the stage that issued it. reportStages builds a column per level and switch
 * setting, and stageFrame draws each column twice at the same view, once in full and once for the
 * volumes' geometry alone. The scene's passes and the light probe call back as they finish, and
 * both feed the same pair of clocks. Samples collect in each column and become medians at the end.
 * Switches and level are shared with the game, so they are set before each column and put back
 * before printing.
 */
#include "bench/frame_time/stages.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "app/game.h"
#include "app/play/game_state.h"
#include "app/play/hud.h"
#include "app/render/frame_passes.h"
#include "app/render/game_scene.h"
#include "bench/frame_time/harness.h"
#include "lighting/frustum.h"
#include "lighting/point_light.h"
#include "overlay/torch_particles.h"
#include "physics/look_at_camera.h"
#include "shadows/light_pass.h"

namespace {

// The stages of one frame, in drawing order, as reportStages times them. The light pass's
// stages are summed over the frame's lights; the volumes' geometry stage is timed in frames of
// its own, with the rasteriser discarding the volumes, and their fill is the rest.
enum Stage {
    stageUniforms,
    stageAmbient,
    stageStencilClear,
    stageVolumeGeometry,
    stageVolumes,
    stageLitMeshes,
    stageLightRest,
    stageKey,
    stageParticles,
    stagePresent,
    stageHud,
    stageSwap,
    stageCount
};

// Indexed by Stage, so the order must follow the enum.
const char* const stageNames[stageCount] = {"uniforms",
                                            "ambient",
                                            "stencil clears",
                                            "volumes: geometry stage only",
                                            "volumes",
                                            "lit meshes",
                                            "light pass: rest",
                                            "key",
                                            "particles",
                                            "present (upscale)",
                                            "HUD",
                                            "buffer swap"};

// Wall clock and CPU time (every thread of the process) of each stage over the frames.
struct StageTimes {
    // One sample per measured turn: the geometry stage's come from the geometry-only frames, the
    // others from the full ones.
    std::array<std::vector<double>, stageCount> wall, cpu;
    // The light pass's caster counts (LightPassProbe) summed over the frames, and the frames.
    double casters = 0, depthPassCasters = 0, depthPassFarCaps = 0;
    int frames = 0;
};

// One route frame of the whole drawing, at `level`, each stage timed from a glFinish to a
// glFinish; with `geometryOnly` the volumes' fill is discarded and only their time is kept.
void stageFrame(GLFWwindow* window, const Waypoint& at, const RenderLevel& level, bool geometryOnly,
                StageTimes& times) {
    // The frustum is brought up to this camera first, since the culling below is given no camera
    // of its own.
    LookAtCamera camera;
    camera.aim(at.eye, at.target);
    frustum.update(camera);
    torchParticles.cull();
    // The flames burn as in the game: a step of the simulation per frame (not timed).
    torchParticles.update(1.0f / 60.0f, camera.position);
    const glm::ivec2 framebuffer = benchGame().scene->beginTarget(level);
    std::array<double, stageCount> frame{}, frameCpu{};
    // Finishes what the set-up queued before the clocks start, so the first stage is not charged
    // for it.
    glFinish();
    auto start = Clock::now();
    double cpuStart = processCpuMs();
    // Charges everything since the previous lap to `stage`, then restarts both clocks. It adds
    // rather than assigns because the light stages recur: clears of 0.2 and 0.3 ms for two lights
    // make 0.5.
    const auto lap = [&](Stage stage) {
        glFinish();
        frame[stage] += msSince(start);
        frameCpu[stage] += processCpuMs() - cpuStart;
        start = Clock::now();
        cpuStart = processCpuMs();
    };
    LightPassProbe probe;
    probe.discardVolumeFill = geometryOnly;
    probe.stageDone = [&](LightStage stage) {
        lap(stage == LightStage::stencilClear ? stageStencilClear
            : stage == LightStage::volumes    ? (geometryOnly ? stageVolumeGeometry : stageVolumes)
                                              : stageLitMeshes);
    };
    (*benchGame().scene->passes).lightProbe = &probe;
    // The probe is a local reached through a pointer, so it is attached for this draw alone and
    // detached before it goes out of scope.
    benchGame().scene->draw(camera, [&](FramePasses::Pass pass) {
        // The pass's value is the index, so this order must match FramePasses::Pass. The light
        // pass's lap gets only what is left since the probe's last one.
        const Stage stages[] = {stageUniforms, stageAmbient, stageLightRest, stageKey};
        lap(stages[size_t(pass)]);
    });
    (*benchGame().scene->passes).lightProbe = nullptr;
    // Both frames of a turn show the same view, so counting casters in one of them keeps the
    // averages per frame.
    if (!geometryOnly) {
        times.casters += probe.casters;
        times.depthPassCasters += probe.depthPassCasters;
        times.depthPassFarCaps += probe.depthPassFarCaps;
        ++times.frames;
    }
    torchParticles.drawParticles(camera);
    lap(stageParticles);
    benchGame().scene->presentTarget();
    lap(stagePresent);
    HudInput hud;
    hud.width = framebuffer.x;
    hud.height = framebuffer.y;
    hud.cameraPosition = camera.position;
    hud.drawnMeshes = frustum.drawnCount;
    hud.culledMeshes = frustum.culledCount;
    hud.drawnLights = drawnLights;
    hud.culledLights = culledLights;
    drawHud(hud, gameState);
    lap(stageHud);
    glfwSwapBuffers(window);
    lap(stageSwap);
    for (int s = 0; s < stageCount; ++s) {
        // True when both sides agree: a full frame stores the eleven other stages, a geometry-only
        // frame just its one, so no placeholder zeros enter the medians.
        if (geometryOnly == (s == stageVolumeGeometry)) {
            times.wall[size_t(s)].push_back(frame[size_t(s)]);
            times.cpu[size_t(s)].push_back(frameCpu[size_t(s)]);
        }
    }
}

}  // namespace

void reportStages(GLFWwindow* window, int frames, const std::vector<std::string>& without,
                  const std::vector<float>& scales, bool atSpawn) {
    struct Column {
        std::string name;
        RenderLevel level;
        RenderSwitches switches;
        StageTimes times;
    };
    std::vector<Column> columns;
    for (const float scale : scales) {
        const RenderLevel level{scale, 0};
        // Used for the label only. Fractions are cut off (1001 at 0.5 gives 500) and a tiny scale
        // still reads at least 1.
        const glm::ivec2 size = glm::max(glm::ivec2(glm::vec2(windowSize) * scale), glm::ivec2(1));
        const std::string at = std::to_string(size.x) + "x" + std::to_string(size.y) + " ";
        columns.push_back({at + "on", level, RenderSwitches::allOn(), {}});
        // With a single name, "on but listed" is already that setting. No names give two columns a
        // level, one gives three, three give six.
        if (without.size() > 1) {
            for (const std::string& name : without) {
                columns.push_back({at + name + " off", level, onBut({name}), {}});
            }
        }
        if (!without.empty()) columns.push_back({at + "on but listed", level, onBut(without), {}});
        columns.push_back({at + "off", level, RenderSwitches::allOff(), {}});
    }
    FramePasses& passes = (*benchGame().scene->passes);
    // A tenth of the frames but at least two: 300 give 30, 5 give 2.
    const int warmUp = std::max(2, frames / 10);
    for (int i = -warmUp; i < frames; ++i) {
        // Warm-up turns have a negative index and stay at the route's start. Five frames stand at
        // 0, 0.25, 0.5, 0.75 and 1; a single frame takes 0, avoiding a division by zero.
        const Waypoint at =
            atSpawn ? spawnView()
                    : frameRouteAt(frames > 1 ? float(std::max(i, 0)) / float(frames - 1) : 0.0f);
        for (Column& column : columns) {
            passes.switches = column.switches;
            benchGame().scene->applyTextureSwitch();
            fixLevel(column.level);
            for (bool geometryOnly : {false, true}) {
                // Warm-up samples land here and are dropped.
                StageTimes scratch;
                stageFrame(window, at, column.level, geometryOnly, i < 0 ? scratch : column.times);
            }
        }
    }
    passes.switches = RenderSwitches::allOn();
    benchGame().scene->applyTextureSwitch();
    fixLevel(fullLevel);

    for (const bool cpu : {false, true}) {
        std::printf(
            "\nstages of the frame to glFinish, medians %s, %s (ms), no MSAA:\n"
            "| stage |",
            atSpawn ? "at the spawn view" : "along the route",
            cpu ? "CPU time of the process" : "wall clock");
        for (const Column& column : columns) std::printf(" %s |", column.name.c_str());
        std::printf("\n|---|");
        for (size_t c = 0; c < columns.size(); ++c) std::printf("---|");
        std::printf("\n");
        const auto median = [&](const Column& column, int s) {
            return percentile((cpu ? column.times.cpu : column.times.wall)[size_t(s)], 0.5);
        };
        for (int s = 0; s < stageCount; ++s) {
            std::printf("| %s |", stageNames[s]);
            for (const Column& column : columns) std::printf(" %.2f |", median(column, s));
            std::printf("\n");
        }
        std::printf("| sum of medians |");
        for (const Column& column : columns) {
            double sum = 0.0;
            for (int s = 0; s < stageCount; ++s) {
                // Left out because the full frame's volumes already include their geometry. The
                // sum is not the median frame: stages of 1, 2, 9 and 9, 2, 1 sum to 4, while the
                // frames' totals of 10, 4, 10 have a median of 10.
                if (s != stageVolumeGeometry) sum += median(column, s);
            }
            std::printf(" %.2f |", sum);
        }
        std::printf("\n");
    }
    std::printf(
        "\nshadow volumes a frame (casters in range of a drawn light, summed over the "
        "lights):\n| setting | in range | depth-pass | depth-pass with far cap |\n"
        "|---|---|---|---|\n");
    for (const Column& column : columns) {
        // At least 1, so that a run without measured frames does not divide by zero.
        const double n = std::max(1, column.times.frames);
        std::printf("| %s | %.1f | %.1f | %.1f |\n", column.name.c_str(), column.times.casters / n,
                    column.times.depthPassCasters / n, column.times.depthPassFarCaps / n);
    }
    std::fflush(stdout);
}
