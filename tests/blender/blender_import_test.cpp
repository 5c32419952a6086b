// Every shipped scene file opened in the real Blender (headless, tests/blender/import_check.py):
// Blender must make of it what Assimp, the game's importer, reads from the same bytes: the same
// mesh objects, lights, materials, animated objects and key frames, so the names the naming
// rules read ("Collision", "Plane", "no_shadow", "glow") reach a designer unchanged. A small
// file written by the level's FBX writer adds the one rule the shipped level does not use
// ("Plane"). Skipped, with a message, where no blender is installed.
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "blender_program.h"
#include "support/process.h"

namespace {

const char* const namingWords[] = {"Collision", "Plane", "no_shadow", "glow"};

// What Assimp reads from one file, as the lines import_check.py compares with Blender's import;
// `words` counts the names holding each naming word.
std::string expectedLines(const std::string& path, std::map<std::string, int>& words) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (scene == nullptr || scene->mRootNode == nullptr) {
        ADD_FAILURE() << path << ": " << importer.GetErrorString();
        return "";
    }
    std::ostringstream out;
    out << "file\t" << path << '\n';
    std::set<std::string> names;
    std::vector<const aiNode*> nodes = {scene->mRootNode};
    while (!nodes.empty()) {
        const aiNode* node = nodes.back();
        nodes.pop_back();
        if (node->mNumMeshes > 0) {
            out << "mesh\t" << node->mName.C_Str() << '\n';
            names.insert(node->mName.C_Str());
        }
        for (unsigned i = 0; i < node->mNumChildren; ++i) nodes.push_back(node->mChildren[i]);
    }
    for (unsigned i = 0; i < scene->mNumLights; ++i) {
        out << "light\t" << scene->mLights[i]->mName.C_Str() << '\n';
        names.insert(scene->mLights[i]->mName.C_Str());
    }
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        const std::string name = scene->mMaterials[i]->GetName().C_Str();
        if (name == AI_DEFAULT_MATERIAL_NAME) continue;  // Assimp's own, for meshes without one
        out << "material\t" << name << '\n';
        names.insert(name);
    }
    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
        for (unsigned c = 0; c < scene->mAnimations[a]->mNumChannels; ++c) {
            const aiNodeAnim& channel = *scene->mAnimations[a]->mChannels[c];
            out << "anim\t" << channel.mNodeName.C_Str();
            for (unsigned k = 0; k < channel.mNumPositionKeys; ++k) {
                out << '\t' << channel.mPositionKeys[k].mTime;
            }
            out << '\n';
        }
    }
    for (const char* word : namingWords) {
        for (const std::string& name : names) words[word] += name.find(word) != std::string::npos;
    }
    return out.str();
}

// A scene using every naming rule, written by the level's own FBX writer.
const char* const fixtureScript = R"(
import sys
sys.path.insert(0, sys.argv[1] + "/tools")
from fbx_writer import Scene, box, plane
scene = Scene()
stone = scene.material("Stone", diffuse_texture="stone.dds")
scene.mesh("groundPlane", plane(4.0, 4.0, (0, 0, 0)), stone)
scene.mesh("rail_no_shadow", box((0.2, 1.0, 4.0), (2, 0.5, 0)), stone)
scene.mesh("blocker", box((1, 1, 1), (0, 0.5, 0)), scene.material("blockerCollision"))
raft = scene.mesh("raft", box((2, 0.5, 2), (0, 0, 0)), stone, translation=(0, 1, 0))
scene.animate(raft, translation_keys=[(0, (0, 1, 0)), (25, (0, 3, 0)), (170, (0, 1, 0))])
scene.point_light("torch_glow", colour=(1.0, 0.6, 0.2), position=(1, 2, 0))
scene.write(sys.argv[2])
)";

TEST(BlenderImport, BlenderReadsEverySceneFileAsTheGameDoes) {
    const std::string program = blendertest::blenderProgram();
    if (program.empty()) GTEST_SKIP() << "blender is not installed (tools/setup.sh installs it)";
    const test::TempDir dir;
    const std::string fixture = (std::filesystem::path(dir.path()) / "rules.fbx").string();
    const test::ChildResult written =
        test::runChild({"/usr/bin/env", "python3", "-c", fixtureScript, UMBRA_SOURCE_DIR, fixture});
    ASSERT_EQ(written.exitStatus, 0) << written.output;

    std::map<std::string, int> shippedWords, fixtureWords;
    std::string expected;
    for (const char* file : blendertest::sceneFiles) {
        expected += expectedLines(std::string(UMBRA_SOURCE_DIR) + "/assets/" + file, shippedWords);
    }
    expected += expectedLines(fixture, fixtureWords);
    // The check means something only where the names are there to lose.
    EXPECT_GT(shippedWords["Collision"], 0);
    EXPECT_GT(shippedWords["no_shadow"], 0);
    EXPECT_GT(shippedWords["glow"], 0);
    for (const char* word : namingWords) EXPECT_GT(fixtureWords[word], 0) << word;
    EXPECT_NE(expected.find("anim\t"), std::string::npos);
    const std::string expectedFile = (std::filesystem::path(dir.path()) / "expected.txt").string();
    std::ofstream(expectedFile) << expected;

    test::ChildOptions options;
    options.timeout = std::chrono::milliseconds(120000);
    const test::ChildResult blender = test::runChild(
        {program, "-b", "--factory-startup", "--python",
         std::string(UMBRA_SOURCE_DIR) + "/tests/blender/import_check.py", "--", expectedFile},
        options);
    EXPECT_EQ(blender.exitStatus, 0) << blender.output;
    size_t imported = 0;
    for (size_t at = blender.output.find("IMPORT "); at != std::string::npos;
         at = blender.output.find("IMPORT ", at + 1)) {
        ++imported;
    }
    EXPECT_EQ(imported, std::size(blendertest::sceneFiles) + 1) << blender.output;
}

}  // namespace
