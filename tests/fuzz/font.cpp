// Fuzz target of the text renderer's font side, through the game's own code: every input is
// written as a font file and rasterised with rasteriseFont (codes 0 to 127 at a pixel height of
// 264, glyphs beyond the coverage bound left out), and the glyphs are packed with buildAtlas, as
// the renderer does before anything goes to OpenGL. FreeType picks the format from the bytes, so
// TrueType and every other format it knows are reached. Beyond the sanitizers' checks
// (glyphCoverage reads every row of the bitmap FreeType hands over, the atlas copies every
// glyph), each glyph's coverage must hold exactly width x rows bytes and stay within the bound,
// and every packed glyph must lie inside the atlas.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "overlay/text_renderer.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

const fuzz::InputFile input("font");

// The largest texture of the software rasteriser the game is tested on.
constexpr int largestTexture = 16384;

void check(bool condition, const char* what) {
    fuzz::expect(condition, "the glyph set", what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    input.write(data, size);
    const std::map<char, GlyphBitmap> glyphs = rasteriseFont(input.path());
    for (const auto& [code, glyph] : glyphs) {
        const glm::ivec2 extent = glyph.metrics.size;
        check(extent.x >= 0 && extent.y >= 0, "a negative size");
        check(glyph.coverage.size() == std::size_t(extent.x) * std::size_t(extent.y),
              "coverage not width x rows bytes");
        check(glyph.coverage.size() <= maxGlyphCoverage, "a glyph beyond the coverage bound");
    }

    const AtlasImage atlas = buildAtlas(glyphs, largestTexture);
    if (atlas.texels.empty()) return 0;
    const AtlasLayout& layout = atlas.layout;
    check(layout.width <= largestTexture && layout.height <= largestTexture,
          "an atlas larger than the largest texture");
    check(atlas.texels.size() == std::size_t(layout.width) * std::size_t(layout.height),
          "atlas texels not width x height");
    for (const auto& [code, origin] : layout.origin) {
        const glm::ivec2 extent = glyphs.at(code).metrics.size;
        check(origin.x >= 1 && origin.y >= 1 && origin.x + extent.x + 1 <= layout.width &&
                  origin.y + extent.y + 1 <= layout.height,
              "a glyph or its border outside the atlas");
    }
    return 0;
}
