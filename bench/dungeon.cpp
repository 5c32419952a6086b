// Dungeons from seeds: generating, writing and proving one seed's dungeon (candidates that fail
// included), over 20 seeds, with the median and the worst of them. The folders go to a scratch
// assets tree holding the shipped textures.
#include "level/dungeon.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "level/dungeon_generator.h"

namespace {

std::string scratchAssets() {
    static const std::string root = [] {
        const std::string dir =
            (std::filesystem::temp_directory_path() / "umbravault-bench-dungeons").string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/assets");
        std::filesystem::create_directory_symlink(
            std::string(UMBRA_SOURCE_DIR) + "/assets/textures", dir + "/assets/textures");
        return dir + "/assets/";
    }();
    return root;
}

std::uint64_t seedOf(std::int64_t n) {
    return 7919ull * std::uint64_t(n) + 424242ull;
}

// Generation alone: the plan, the solids and the file bytes.
void BM_GenerateDungeon(benchmark::State& state) {
    std::int64_t n = 0;
    for (auto _ : state) {
        const std::vector<std::string> files =
            dungeonFiles(generateDungeon(seedOf(n++ % 20), 0), "levels/bench");
        benchmark::DoNotOptimize(files.data());
    }
}
BENCHMARK(BM_GenerateDungeon);

// The whole of each of 20 seeds: generate, write, load, check and prove until a candidate is
// proven; the counters give the median and the worst seed, and the candidates tried.
void BM_BuildAndProveDungeons(benchmark::State& state) {
    std::vector<double> seconds;
    int candidates = 0;
    double proofSeconds = 0.0;
    for (auto _ : state) {
        seconds.clear();
        candidates = 0;
        for (std::int64_t n = 0; n < 20; ++n) {
            const std::uint64_t seed = seedOf(n);
            std::ostringstream log;
            const auto start = std::chrono::steady_clock::now();
            const std::optional<ProvenDungeon> dungeon =
                buildDungeon(seed, scratchAssets(), "levels/" + std::to_string(seed), log);
            seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (!dungeon) {
                state.SkipWithError(log.str().c_str());
                return;
            }
            candidates += dungeon->candidates;
            proofSeconds = std::max(proofSeconds, dungeon->proof.seconds());
        }
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_s"] = (seconds[9] + seconds[10]) / 2;
    state.counters["worst_s"] = seconds.back();
    state.counters["candidates"] = candidates;
    state.counters["longest_proof_time_s"] = proofSeconds;
}
BENCHMARK(BM_BuildAndProveDungeons)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
