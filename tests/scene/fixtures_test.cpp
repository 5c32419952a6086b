// The committed FBX fixtures are exactly what the generator writes: rerunning it reproduces every
// byte (no timestamps, stable ids), so a change to the writer or the fixture script that is not
// followed by regenerating the files shows up here.
#include <gtest/gtest.h>

#include <string>

#include "scene_files.h"
#include "support/process.h"

TEST(Fixtures, GeneratorReproducesTheCommittedFilesByteForByte) {
    test::TempDir out;
    const std::string source = UMBRA_SOURCE_DIR;
    const test::ChildResult run = test::runChild(
        {"/usr/bin/env", "python3", source + "/tools/make_fixtures.py", "--out", out.path()});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    for (const char* name :
         {"three_meshes.fbx", "names.fbx", "textures.fbx", "platforms.fbx", "bad_tracks.fbx"}) {
        SCOPED_TRACE(name);
        const std::string committed = scenetest::readFile(source + "/tests/fixtures/" + name);
        ASSERT_FALSE(committed.empty());
        EXPECT_TRUE(scenetest::readFile(out.file(name)) == committed)
            << "rerun tools/make_fixtures.py and commit the result";
    }
}
