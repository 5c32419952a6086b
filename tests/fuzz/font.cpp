// Fuzz target of the glyph set's FreeType side: every input is written as a font file and loaded
// the way the text renderer loads "assets/fonts/arial.ttf": face 0 opened from the file, a pixel
// height of 264, codes 0 to 127 each loaded and rendered (FT_LOAD_RENDER; up to 32 MB of
// coverage an input), and each rendered bitmap turned into the tightly packed coverage the glyph
// textures are uploaded from (glyphCoverage). FreeType picks the format from the bytes, so
// TrueType and every other format it knows are reached. Beyond the sanitizers' checks
// (glyphCoverage reads every row of the bitmap FreeType hands over), the coverage must hold
// exactly width x rows bytes.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "overlay/text_renderer.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

const fuzz::InputFile input("font");

void check(bool condition, const char* what) {
    fuzz::expect(condition, "glyph coverage", what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    input.write(data, size);

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) std::abort();
    FT_Face face = nullptr;
    if (FT_New_Face(library, input.path().c_str(), 0, &face) == 0) {
        FT_Set_Pixel_Sizes(face, 0, 264);
        // A broken bounding box can make every glyph megabytes large: copying 128 of them takes
        // the instrumented build a minute, long enough to stop the fuzzer on a timeout. Past this
        // budget the remaining glyphs would only repeat the same copy.
        constexpr std::size_t coverageBudget = std::size_t(32) << 20;
        std::size_t copied = 0;
        for (FT_ULong code = 0; code < 128 && copied < coverageBudget; ++code) {
            if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            const std::vector<unsigned char> coverage = glyphCoverage(bitmap);
            check(coverage.size() == std::size_t(bitmap.width) * bitmap.rows,
                  "not width x rows bytes");
            copied += coverage.size();
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return 0;
}
