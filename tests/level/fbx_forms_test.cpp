// The shipped scene files are binary FBX (the form Blender reads); the generator also writes the
// same elements as FBX ASCII text. Both forms must reach the game alike: what Assimp returns
// with the game's two sets of flags (static files pre-transformed, animated files not) is
// compared exactly, node by node, vertex by vertex, material property by property, light and
// key. A difference would mean the binary encoding changed a type, a name or a number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene_dump.h"
#include "support/process.h"

namespace {

// Splits a dump into its words (blanks and commas between them).
std::vector<std::string> words(const std::string& dump) {
    std::vector<std::string> out;
    std::string word;
    for (char c : dump + "\n") {
        if (c == ' ' || c == ',' || c == '\n') {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

// Compares two dumps word by word. Assimp's reader of decimal text rounds a number to a float
// one unit in the last place off now and then (seen on normal components of about 1e-16, where
// the generator's arches leave rounding noise), while a binary double is converted exactly: a
// float word may differ by that one unit, counted in `ulps`; any other difference is reported.
std::string difference(const std::string& ascii, const std::string& binary, int& ulps) {
    const std::vector<std::string> a = words(ascii), b = words(binary);
    if (a.size() != b.size()) return "different lengths";
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const bool hex =
            a[i].find("0x") != std::string::npos && b[i].find("0x") != std::string::npos;
        const float x = hex ? std::strtof(a[i].c_str(), nullptr) : 0.0f;
        const float y = hex ? std::strtof(b[i].c_str(), nullptr) : 1.0f;
        if (hex && std::nextafter(x, y) == y) {
            ++ulps;
            continue;
        }
        return "word " + std::to_string(i) + ": ascii " + a[i] + ", binary " + b[i];
    }
    return "";
}

TEST(FbxForms, BinaryFilesImportExactlyLikeTheirAsciiText) {
    test::TempDir ascii;
    const std::string source = UMBRA_SOURCE_DIR;
    test::ChildOptions options;
    options.timeout = std::chrono::milliseconds(120000);
    const test::ChildResult generated =
        test::runChild({"/usr/bin/env", "python3", source + "/tools/level/generate.py", "--ascii",
                        "--out", ascii.path()},
                       options);
    ASSERT_EQ(generated.exitStatus, 0) << generated.output;

    const unsigned game = aiProcessPreset_TargetRealtime_MaxQuality;
    const unsigned flagSets[] = {game | aiProcess_PreTransformVertices, game};
    for (const char* file :
         {"scenes/dungeon/dungeonMain.fbx", "scenes/dungeon/dungeonSide.fbx",
          "scenes/dungeon/movingPlatforms.fbx", "scenes/dungeon/lights.fbx", "items/key.fbx"}) {
        SCOPED_TRACE(file);
        const std::string binary = source + "/assets/" + file;
        ASSERT_EQ(test::readFile(binary).rfind("Kaydara FBX Binary  ", 0), 0u);
        ASSERT_EQ(test::readFile(ascii.file(file)).rfind("; FBX 7.4.0 project file", 0), 0u);
        for (unsigned flags : flagSets) {
            const std::string expected = leveltest::sceneDump(ascii.file(file), flags);
            ASSERT_EQ(expected.rfind("no scene", 0), std::string::npos) << expected;
            int ulps = 0;
            EXPECT_EQ(difference(expected, leveltest::sceneDump(binary, flags), ulps), "")
                << "flags " << flags << ": the binary file imports differently";
            EXPECT_LE(ulps, 16) << "flags " << flags;
        }
    }
}

}  // namespace
