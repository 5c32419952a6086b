/*
 * Turns the command line into an `Arguments` value in one pass from left to right, where an option
 * that takes a value also consumes the next word. Seeds are read strictly: a bad one prints an
 * error and clears `valid`, but the remaining words are still read. Other numbers are clamped or
 * replaced by a default without a message. The window size is written to the shared `windowSize`,
 * not to the result.
 */
#include "bench/frame_time/arguments.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "bench/frame_time/harness.h"

namespace {

// A seed as the settings take one: decimal digits only, within 64 bits.
std::optional<std::uint64_t> seedOf(const std::string& word) {
    // The largest 64-bit value has 20 digits, so longer words are refused, even with leading
    // zeros. Checking the digits first matters because strtoull would also take spaces and a sign.
    if (word.empty() || word.size() > 20 ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // strtoull sets errno only on failure, so an old value must be cleared first. Twenty nines
    // pass the length test and are caught here as out of range.
    errno = 0;
    const unsigned long long seed = std::strtoull(word.c_str(), nullptr, 10);
    if (errno == ERANGE) return std::nullopt;
    return std::uint64_t(seed);
}

// "A-B", A <= B, at most 10000 seeds.
bool addSeedRange(const std::string& word, std::vector<std::uint64_t>& seeds) {
    // Splits at the first dash. A second dash stays in the right half, where `seedOf` refuses it,
    // as it does an empty half.
    const std::size_t dash = word.find('-');
    if (dash == std::string::npos) return false;
    const std::optional<std::uint64_t> first = seedOf(word.substr(0, dash));
    const std::optional<std::uint64_t> last = seedOf(word.substr(dash + 1));
    // The order is tested before subtracting, as the unsigned difference would wrap. "0-9999" is
    // the longest range from 0, with 10000 seeds.
    if (!first || !last || *last < *first || *last - *first >= 10000) return false;
    // The end is tested inside the loop because `seed <= *last` would stay true for ever, the
    // counter wrapping to 0, when the last seed is the largest 64-bit value.
    for (std::uint64_t seed = *first;; ++seed) {
        seeds.push_back(seed);
        if (seed == *last) break;
    }
    return true;
}

}  // namespace

Arguments parseArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--held") == 0) {
            arguments.heldOnly = true;
        } else if (std::strcmp(argv[i], "--ghost") == 0) {
            arguments.ghostOnly = true;
        } else if (std::strcmp(argv[i], "--stages") == 0) {
            arguments.stagesOnly = true;
            // The list after --stages is optional: a following word that starts with a number
            // other than 0 is left for the next turn, so "--stages 200" sets 200 frames.
            if (i + 1 < argc && argv[i + 1][0] != '-' && std::atoi(argv[i + 1]) == 0) {
                arguments.stagesWithout = commaList(argv[++i]);
            }
        } else if (std::strcmp(argv[i], "--scales") == 0 && i + 1 < argc) {
            // The given list replaces the default scales instead of adding to them.
            arguments.stagesScales.clear();
            for (const std::string& scale : commaList(argv[++i])) {
                arguments.stagesScales.push_back(
                    std::clamp(float(std::atof(scale.c_str())), 0.1f, 1.0f));
            }
        } else if (std::strcmp(argv[i], "--at-spawn") == 0) {
            arguments.stagesAtSpawn = true;
        } else if (std::strcmp(argv[i], "--psnr") == 0) {
            arguments.psnrOnly = true;
        } else if (std::strcmp(argv[i], "--held-without") == 0 && i + 1 < argc) {
            arguments.heldWithout = commaList(argv[++i]);
        } else if (std::strcmp(argv[i], "--whole-without") == 0 && i + 1 < argc) {
            arguments.wholeWithout = commaList(argv[++i]);
        } else if (std::strcmp(argv[i], "--fxaa-off") == 0) {
            arguments.compareFxaa = true;
        } else if (std::strcmp(argv[i], "--post") == 0) {
            arguments.postOnly = true;
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &windowSize.x, &windowSize.y) != 2) {
                // A partly matched word may already have changed x, so both sides are set again.
                windowSize = {800, 800};
            }
            windowSize = glm::max(windowSize, glm::ivec2(64));
        } else if (std::strcmp(argv[i], "--floor") == 0 && i + 1 < argc) {
            arguments.floors.push_back(std::clamp(float(std::atof(argv[++i])), 0.1f, 1.0f));
        } else if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc) {
            arguments.level = argv[++i];
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            const std::optional<std::uint64_t> seed = seedOf(argv[++i]);
            if (seed) {
                arguments.seeds.push_back(*seed);
            } else {
                std::fprintf(stderr, "ERROR: --seed %s: a seed is a number of 0 to %" PRIu64 ".\n",
                             argv[i], UINT64_MAX);
                arguments.valid = false;
            }
        } else if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc) {
            if (!addSeedRange(argv[++i], arguments.seeds)) {
                std::fprintf(stderr,
                             "ERROR: --seeds %s: the first seed, a dash and the last (A-B, at "
                             "most 10000 seeds).\n",
                             argv[i]);
                arguments.valid = false;
            }
        } else if (std::strcmp(argv[i], "--dungeon-report") == 0) {
            arguments.dungeonReport = true;
        } else if (std::strcmp(argv[i], "--pictures") == 0 && i + 1 < argc) {
            // Made absolute now, so that a later change of working directory does not move the
            // output.
            arguments.picturesPrefix = std::filesystem::absolute(argv[++i]).string();
        } else if (std::strcmp(argv[i], "--ppm") == 0 && i + 1 < argc) {
            arguments.ppmPrefix = std::filesystem::absolute(argv[++i]).string();
        } else {
            // A word no branch above takes is read as the frame count. atoi gives 0 for a word
            // that is not a number, which becomes 2.
            arguments.frames = std::max(2, std::atoi(argv[i]));
        }
    }
    return arguments;
}
