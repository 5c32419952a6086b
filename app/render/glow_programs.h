// The ambient program compiled for a fixed number of glow lights. The shipped program loops over
// however many glows the frame uploads (point_lights_NR); on a software rasteriser that loop,
// whose trip count the compiler cannot see, is a large share of every ambient fragment. A variant
// built with that count as a constant (GLOW_COUNT in ambient.frag) has a loop the compiler
// unrolls. The variants are built the first time a count is asked for and kept for the rest of
// the context's life; counts above the cap use the shipped program, so a level with many glows
// in view does not build a long row of programs, each a pause at its first frame.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "framework/shader.h"

class GlowPrograms {
public:
    // The largest glow count that gets its own variant.
    static constexpr std::size_t cap = 16;

    // The variant for `count` glow lights (built now if it is the first time), or an empty
    // pointer above the cap: the shipped program's case.
    std::shared_ptr<Shader> forCount(std::size_t count);
    // How many variants have been built (for the tests).
    std::size_t built() const;

private:
    std::array<std::shared_ptr<Shader>, cap + 1> variants;
};
