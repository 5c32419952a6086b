// The frame harness's command line (the usage is in main.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the command line asks for.
struct Arguments {
    int frames = 120;
    std::string ppmPrefix;
    std::string picturesPrefix;  // --pictures: the whole game at the spawn and at the key
    bool heldOnly = false;    // --held: only the game as it ships, with dynamic resolution
    bool ghostOnly = false;   // --ghost: only the whole frame with and without the ghost
    bool stagesOnly = false;  // --stages: only the frame's stages one by one
    std::vector<std::string> stagesWithout;          // the switches of --stages's third setting
    std::vector<float> stagesScales = {1.0f, 0.5f};  // --scales: the levels --stages draws at
    bool stagesAtSpawn = false;  // --at-spawn: --stages at the spawn view, not along the route
    bool postOnly = false;       // --post: only the presentation passes
    std::vector<float> floors;   // --floor: the held game again at each of these floors
    bool compareFxaa = false;    // --fxaa-off: each held run again with the edge smoothing off
    std::vector<std::string> heldWithout;   // --held-without: each held run again without these
    std::vector<std::string> wholeWithout;  // --whole-without: only wholeRows, without these
    bool psnrOnly = false;                  // --psnr: only the fixed levels' PSNR table
    std::string level = "vault";            // --level: the shipped level timed
    std::vector<std::uint64_t> seeds;       // --seed, --seeds: the generated dungeons timed
    bool dungeonReport = false;             // --dungeon-report: the dungeons against the level
    bool valid = true;                      // false after a word that cannot be read (its line)
};

Arguments parseArguments(int argc, char** argv);
