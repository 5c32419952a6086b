/*
 * Turns the command line into an Arguments value in one pass from left to right. An option with a
 * value takes the following word by advancing the index, and a word no option claims is read as
 * the frame count. The window size does not go into the result but straight into the harness's
 * windowSize, so parsing has to come before startHarness, which opens the window at that size.
 */
#include "bench/frame_time/arguments.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "bench/frame_time/harness.h"

Arguments parseArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--held") == 0) {
            arguments.heldOnly = true;
        } else if (std::strcmp(argv[i], "--ghost") == 0) {
            arguments.ghostOnly = true;
        } else if (std::strcmp(argv[i], "--stages") == 0) {
            arguments.stagesOnly = true;
            // The list after --stages is optional. A following word that reads as a non-zero
            // number is left for the frame count: "--stages 200" sets 200 frames and no list.
            if (i + 1 < argc && argv[i + 1][0] != '-' && std::atoi(argv[i + 1]) == 0) {
                arguments.stagesWithout = commaList(argv[++i]);
            }
        } else if (std::strcmp(argv[i], "--scales") == 0 && i + 1 < argc) {
            // The given scales replace the default pair instead of adding to it.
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
            // sscanf may have stored the width before failing on the height, so a malformed size
            // resets both.
            if (std::sscanf(argv[++i], "%dx%d", &windowSize.x, &windowSize.y) != 2) {
                windowSize = {800, 800};
            }
            windowSize = glm::max(windowSize, glm::ivec2(64));
        } else if (std::strcmp(argv[i], "--floor") == 0 && i + 1 < argc) {
            // Repeating the option adds another floor. The clamp keeps out 0, which reportHeld
            // takes as "leave the floor as configured".
            arguments.floors.push_back(std::clamp(float(std::atof(argv[++i])), 0.1f, 1.0f));
        } else if (std::strcmp(argv[i], "--ppm") == 0 && i + 1 < argc) {
            // Made absolute now because startHarness later changes the working directory.
            arguments.ppmPrefix = std::filesystem::absolute(argv[++i]).string();
        } else {
            // At least two frames, so the route has both a first and a last one.
            arguments.frames = std::max(2, std::atoi(argv[i]));
        }
    }
    return arguments;
}
