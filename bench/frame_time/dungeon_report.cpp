/*
 * Times the level already in play as the reference, then one dungeon for each seed, and prints the
 * comparison as Markdown tables. Each level goes through the same held run, whose stops carry
 * frame times and the render level reached. The reference has to come first: its spawn sets the
 * floor that `holds` compares with, and later code reads it as `levels[0]`. Seed rows appear as
 * each run ends, while the tables by waypoint, by size and of failing places are made afterwards
 * from the collected levels.
 */
#include "bench/frame_time/dungeon_report.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <optional>

#include "app/game.h"
#include "app/render/game_scene.h"
#include "bench/frame_time/held.h"
#include "bench/frame_time/levels.h"

namespace {

struct TimedLevel {
    std::string name;
    std::optional<PlayedDungeon> dungeon;  // none for the reference
    std::vector<HeldStop> stops;           // the spawn, then each waypoint
};

// The size classes of the goals: about 4, 8 and 12 rooms.
struct SizeClass {
    const char* name;
    int fewest, most;
};
// Both bounds are inclusive and the ranges leave no gap, so a dungeon of fewer than four rooms
// counts in the first class.
constexpr SizeClass sizeClasses[] = {{"about 4 rooms (4-6)", 0, 6},
                                     {"about 8 rooms (7-9)", 7, 9},
                                     {"about 12 rooms (10+)", 10, 1 << 20}};

// Scale decides first and samples only break a tie: 50% with 4x is lower than 75% without samples,
// which is lower than 75% with 2x.
bool lowerThan(const RenderLevel& a, const RenderLevel& b) {
    return a.scale < b.scale || (a.scale == b.scale && a.samples < b.samples);
}

// Writes a scale of 0.75 with 4 samples as "75% 4x", and leaves the samples out when there are
// none.
std::string share(const RenderLevel& level) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%%%s", level.scale * 100.0f,
                  level.samples > 0 ? (" " + std::to_string(level.samples) + "x").c_str() : "");
    return text;
}

// The waypoints of a timed level (its stops after the spawn).
std::vector<const HeldStop*> waypoints(const TimedLevel& level) {
    // The pointers lead into `level.stops`, so they hold only while that level lives and its stops
    // are not changed.
    std::vector<const HeldStop*> out;
    for (size_t k = 1; k < level.stops.size(); ++k) out.push_back(&level.stops[k]);
    return out;
}

// The median of the stops' own medians, so each stop weighs the same however many frames it drew.
double medianFrame(const std::vector<const HeldStop*>& stops) {
    std::vector<double> medians;
    for (const HeldStop* stop : stops) medians.push_back(stop->median());
    return percentile(medians, 0.5);
}

// `stops` must not be empty, since the end iterator would be dereferenced. Among equals the first
// along the route wins; `lowestLevel` has the same rules.
const HeldStop* worstFrame(const std::vector<const HeldStop*>& stops) {
    return *std::max_element(stops.begin(), stops.end(), [](const HeldStop* a, const HeldStop* b) {
        return a->median() < b->median();
    });
}

const HeldStop* lowestLevel(const std::vector<const HeldStop*>& stops) {
    return *std::min_element(stops.begin(), stops.end(), [](const HeldStop* a, const HeldStop* b) {
        return lowerThan(a->level, b->level);
    });
}

// A fraction, which the size table multiplies by 100; the sample counts play no part in it.
double medianScale(const std::vector<const HeldStop*>& stops) {
    std::vector<double> scales;
    for (const HeldStop* stop : stops) scales.push_back(stop->level.scale);
    return percentile(scales, 0.5);
}

double medianLights(const std::vector<const HeldStop*>& stops) {
    std::vector<double> lights;
    for (const HeldStop* stop : stops) lights.push_back(stop->lights);
    return percentile(lights, 0.5);
}

// Whether a place holds: its median frame within the budget, at a level no lower than `floor`.
bool holds(const HeldStop& stop, double budget, const RenderLevel& floor) {
    // Both halves count. With a budget of 16.7 ms and a floor of 75%, a place at 15 ms but 50%
    // does not hold, as its speed was bought with a lower level than the reference needed.
    return stop.median() <= budget && !lowerThan(stop.level, floor);
}

TimedLevel timeLevel(GLFWwindow* window, std::string name, double settle, double measure) {
    TimedLevel timed{std::move(name), std::nullopt, {}};
    timed.stops = holdAlongRoute(window, settle, measure, 0.0f, RenderSwitches::allOn(), false);
    return timed;
}

// Needs at least one waypoint after the spawn, for the worst and lowest columns.
void printSeedRow(const TimedLevel& level, double budget, const RenderLevel& floor) {
    const std::vector<const HeldStop*> stops = waypoints(level);
    const HeldStop* worst = worstFrame(stops);
    const HeldStop* lowest = lowestLevel(stops);
    // Only waypoints decide the last column: a slow spawn shows in its own column and can still
    // stand beside a "yes". The table of failing places at the end does test the spawn.
    const bool all = std::all_of(stops.begin(), stops.end(),
                                 [&](const HeldStop* s) { return holds(*s, budget, floor); });
    char built[48] = "-";
    if (level.dungeon) {
        std::snprintf(built, sizeof built, "%d, %.1f s", level.dungeon->candidates,
                      level.dungeon->buildSeconds);
    }
    std::printf("| %s | %s | %s | %.1f ms at %s | %.1f | %.1f (%s) | %s (%s) | %s |\n",
                level.name.c_str(),
                level.dungeon ? std::to_string(level.dungeon->rooms).c_str() : "-", built,
                level.stops[0].median(), share(level.stops[0].level).c_str(), medianFrame(stops),
                worst->median(), worst->where.c_str(), share(lowest->level).c_str(),
                lowest->where.c_str(), all ? "yes" : "NO");
    // Flushed row by row, so that progress shows during a long run.
    std::fflush(stdout);
}

void printSeedHeader() {
    std::printf(
        "| level | rooms | candidates, build | spawn | waypoints: median ms | worst waypoint ms | "
        "lowest held level | holds |\n|---|---|---|---|---|---|---|---|\n");
}

}  // namespace

void reportDungeons(GLFWwindow* window, const std::vector<std::uint64_t>& seeds,
                    const std::string& cacheHome, double settle, double measure) {
    // The time one frame may take, in milliseconds: a target of 60 frames a second gives 16.7.
    const double budget = 1000.0 / benchGame().scene->resolutionConfig.targetFps;
    std::printf(
        "\nheld runs (as the game ships, dynamic resolution holding %.0f frames a second, budget "
        "%.1f ms, floor %.0f%%), %.1f s settled (twice at the spawn) and %.1f s measured at the "
        "spawn and each waypoint; a place holds when its median frame is within the budget at a "
        "level no lower than the reference's spawn holds:\n",
        benchGame().scene->resolutionConfig.targetFps, budget,
        benchGame().scene->resolutionConfig.floorShare * 100.0, settle, measure);
    std::vector<TimedLevel> levels;
    levels.push_back(
        timeLevel(window, benchGame().scene->level->description().name, settle, measure));
    // A copy, not a reference, because `levels` grows below and may move its elements.
    const RenderLevel floor = levels[0].stops[0].level;
    printSeedHeader();
    printSeedRow(levels[0], budget, floor);
    std::vector<std::uint64_t> unbuilt;
    for (const std::uint64_t seed : seeds) {
        std::optional<PlayedDungeon> dungeon = playDungeon(seed, cacheHome);
        if (!dungeon) {
            // Set aside and reported after the loop, so that the message does not break the table
            // in the middle.
            unbuilt.push_back(seed);
            continue;
        }
        TimedLevel timed = timeLevel(window, "dungeon " + std::to_string(seed), settle, measure);
        // Must be set before the row is printed, which takes the rooms and build cells from it,
        // and before the size table, which reads it unchecked.
        timed.dungeon = dungeon;
        printSeedRow(timed, budget, floor);
        levels.push_back(std::move(timed));
    }
    for (const std::uint64_t seed : unbuilt) {
        std::printf("dungeon %" PRIu64 ": no proven candidate, not timed\n", seed);
    }

    std::printf("\nmedian frame (ms) and held level at each waypoint:\n| level |");
    // The longest route sets the number of columns; shorter ones are filled up with empty cells
    // below. With 12 columns, a level of 5 waypoints gets 7 of them.
    size_t most = 0;
    for (const TimedLevel& level : levels) most = std::max(most, waypoints(level).size());
    for (size_t k = 0; k < most; ++k) std::printf(" %zu |", k);
    std::printf("\n|---|");
    for (size_t k = 0; k < most; ++k) std::printf("---|");
    std::printf("\n");
    for (const TimedLevel& level : levels) {
        std::printf("| %s |", level.name.c_str());
        for (const HeldStop* stop : waypoints(level)) {
            std::printf(" %.1f %s |", stop->median(), share(stop->level).c_str());
        }
        for (size_t k = waypoints(level).size(); k < most; ++k) std::printf(" |");
        std::printf("\n");
    }

    std::printf(
        "\nper size, over the waypoints of every dungeon of that size:\n| size | dungeons | "
        "waypoints | median frame ms | / reference | median held level | lowest held level | "
        "places that hold | shadow lights drawn (median) "
        "|\n|---|---|---|---|---|---|---|---|---|\n");
    const auto sizeRow = [&](const std::string& name, int dungeons,
                             const std::vector<const HeldStop*>& stops) {
        // An empty size class gets a row of blanks, because the medians and `lowestLevel` need at
        // least one stop.
        if (stops.empty()) {
            std::printf("| %s | 0 | | | | | | | |\n", name.c_str());
            return;
        }
        const long holding = std::count_if(stops.begin(), stops.end(), [&](const HeldStop* s) {
            return holds(*s, budget, floor);
        });
        // The fifth column divides by the reference's median over its own waypoints: 20 ms against
        // 16 ms prints 1.25, and the reference's own row 1.00.
        std::printf("| %s | %d | %zu | %.1f | %.2f | %.0f%% | %s | %ld of %zu | %.1f |\n",
                    name.c_str(), dungeons, stops.size(), medianFrame(stops),
                    medianFrame(stops) / medianFrame(waypoints(levels[0])),
                    medianScale(stops) * 100.0, share(lowestLevel(stops)->level).c_str(), holding,
                    stops.size(), medianLights(stops));
    };
    sizeRow(levels[0].name + " (the reference)", 1, waypoints(levels[0]));
    for (const SizeClass& size : sizeClasses) {
        std::vector<const HeldStop*> stops;
        int dungeons = 0;
        // Starts at 1 because the reference has no `dungeon` to read the rooms from.
        for (size_t i = 1; i < levels.size(); ++i) {
            const int rooms = levels[i].dungeon->rooms;
            if (rooms < size.fewest || rooms > size.most) continue;
            ++dungeons;
            // The waypoints of a class are pooled, so a dungeon with a longer route weighs more in
            // its medians.
            for (const HeldStop* stop : waypoints(levels[i])) stops.push_back(stop);
        }
        sizeRow(size.name, dungeons, stops);
    }

    // The header is printed only with the first place that fails, so if none does, one sentence
    // takes the table's place.
    bool header = false;
    for (const TimedLevel& level : levels) {
        for (const HeldStop& stop : level.stops) {
            if (holds(stop, budget, floor)) continue;
            if (!header) {
                std::printf(
                    "\nplaces that do not hold, and what their view drew (a frame: shadow lights "
                    "drawn, left out by the portals; meshes past the frustum, left out by the "
                    "portals):\n| level | where | median ms | p95 ms | held level | lights | "
                    "portal-culled lights | meshes | portal-culled meshes |\n"
                    "|---|---|---|---|---|---|---|---|---|\n");
                header = true;
            }
            std::printf("| %s | %s | %.1f | %.1f | %s | %.1f | %.1f | %.1f | %.1f |\n",
                        level.name.c_str(), stop.where.c_str(), stop.median(), stop.p95(),
                        share(stop.level).c_str(), stop.lights, stop.portalLights, stop.meshes,
                        stop.portalMeshes);
        }
    }
    if (!header) std::printf("\nevery place of every level holds\n");
    std::fflush(stdout);
}
