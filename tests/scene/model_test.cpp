// StaticModel and Model on real FBX files through real Assimp, with a real GL context and a real
// physics world: what becomes visible, shadowed or physical, the material table, the texture
// cache, the draws and the import failure line.
#include "scene/model.h"

#include <btBulletCollisionCommon.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "framework/brightness.h"
#include "physics/physics_world.h"
#include "scene/dynamic_model.h"
#include "scene_files.h"

using scenetest::countOf;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// Each component is compared on its own within 1e-5, so float rounding passes and a failure names
// the axis that is off.
void expectVec(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// The loaded mesh whose bounds are centred at world x (the fixtures line their boxes up on x).
std::shared_ptr<Mesh> meshAtX(const Model& model, float x) {
    for (const auto& mesh : model.meshes) {
        // The first match wins, so this only tells meshes apart while no two of them share an x
        // centre.
        if (std::abs(mesh->boundsCentre.x - x) < 1e-4f) return mesh;
    }
    // A fatal assertion cannot be used in a function that returns a value. The failure is recorded
    // and an empty mesh handed back, so callers can dereference the result without a null check
    // and the test runs on to its end.
    ADD_FAILURE() << "no mesh centred at x = " << x;
    return std::make_shared<Mesh>(glm::mat4(1.0f));
}

// The models under test are built from the world and frustum kept here. Models local to a test
// body are destroyed before these members, so neither goes away under a live model.
class StaticModelTest : public scenetest::SceneFiles {
protected:
    void SetUp() override {
        // This override hides the base version, so the base must be called explicitly, and first:
        // the tests use the shaders and GL context that are not set up here.
        SceneFiles::SetUp();
        // A fatal failure inside SetUp makes GoogleTest skip the test body, so no model is built
        // on a world that failed to initialise.
        ASSERT_TRUE(world.initPhysics()) << world.errorMessage;
        // With culling off, what gets drawn does not depend on the frustum's planes. The draw test
        // turns it on again for its own case.
        frustum.enabled = false;
    }
    PhysicsWorld world;
    Frustum frustum;
};

// Casts a ray straight down from y = 10 to y = -10 and returns the height of the closest hit.
// Anything wholly outside that span is not seen, and a miss gives -1000, which cannot be mistaken
// for a height on the ray.
float firstHitHeight(PhysicsWorld& world, float x, float z) {
    const btVector3 from(x, 10.0f, z), to(x, -10.0f, z);
    btCollisionWorld::ClosestRayResultCallback hit(from, to);
    world.collisionWorld->rayTest(from, to, hit);
    return hit.hasHit() ? hit.m_hitPointWorld.y() : -1000.0f;
}

}  // namespace

TEST_F(StaticModelTest, CollisionSubMeshBecomesPhysicsTheOthersBecomeShadowedMeshes) {
    testing::internal::CaptureStdout();
    StaticModel model("three_meshes.fbx", glm::vec3(0.0f), shaders, world, frustum,
                      ModelPlace{"assets/", "assets/textures/dungeon/"});
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(countOf(out, "Load mesh: "), 3) << out;
    // The two lines are matched as one string, so the collision line must follow its mesh line
    // directly, with no silhouette line for the slab in between.
    EXPECT_THAT(out, HasSubstr("Load mesh: FloorCollision\nLoad collision mesh: FloorCollision\n"));
    EXPECT_EQ(countOf(out, "Load collision mesh: "), 1);
    EXPECT_EQ(countOf(out, "Load Sillhouette: "), 2);
    ASSERT_EQ(model.meshes.size(), 2u);
    for (const auto& mesh : model.meshes) {
        EXPECT_TRUE(mesh->castsShadow);
        EXPECT_EQ(mesh->adjacencyIndexCount, 72);  // a closed box: 12 triangles x 6
        EXPECT_NE(mesh->vertexArray, 0u);
    }

    struct Ray {
        const char* fault;
        float x, z, expectedHeight;
    };
    // The slab's node sits at y = 3, so a hit at 3.5 is its top face half a unit higher; geometry
    // left at the origin would not be met at x = 20. The second ray goes down where a visible mesh
    // is centred and must still end on the ground at 0.
    const Ray rays[] = {
        {"the collision slab is baked with its node translation (20, 3, 0)", 20.0f, 0.0f, 3.5f},
        {"visible meshes are no physics geometry: the ray reaches the ground", 0.0f, 0.0f, 0.0f},
    };
    for (const Ray& ray : rays) {
        SCOPED_TRACE(ray.fault);
        EXPECT_NEAR(firstHitHeight(world, ray.x, ray.z), ray.expectedHeight, 1e-3f);
    }
}

TEST_F(StaticModelTest, NamesDecideShadowsAndOnlyTheExactCollisionMaterialIsPhysical) {
    testing::internal::CaptureStdout();
    StaticModel model("names.fbx", glm::vec3(0.0f), shaders, world, frustum,
                      ModelPlace{"assets/", "assets/textures/dungeon/"});
    const std::string out = testing::internal::GetCapturedStdout();

    struct Case {
        const char* name;
        float x;
        bool castsShadow;
    };
    const Case cases[] = {
        {"PlaneFloor", 0.0f, false},       // "Plane" as prefix
        {"wall_no_shadow", 2.0f, false},   // "no_shadow" as suffix
        {"BigPlaneSlab", 4.0f, false},     // "Plane" in the middle
        {"plane_lower", 6.0f, true},       // lower case does not count
        {"No_Shadow_caps", 8.0f, true},    // case-sensitive
        {"LowerCollision", 10.0f, true},   // material "collision": visible
        {"SuffixCollision", 12.0f, true},  // material "Collision2": visible
        {"SpaceCollision", 14.0f, true},   // material "Collision ": visible
    };
    // The count equals the table's size, so the three meshes whose material merely resembles the
    // collision one are among the visible meshes, and nothing beyond the table was loaded.
    EXPECT_EQ(model.meshes.size(), std::size(cases));
    EXPECT_EQ(countOf(out, "Load collision mesh: "), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(meshAtX(model, c.x)->castsShadow, c.castsShadow);
        // The newline closes the name, so a longer name that starts with the same letters is not
        // counted.
        EXPECT_EQ(countOf(out, std::string("Load Sillhouette: ") + c.name + "\n"),
                  c.castsShadow ? 1 : 0);
    }

    // Only casters in range of the light draw volumes: five boxes of 12 triangles.
    ExtendedShader volumes("volume.vert", "volume.geom", "volume.frag");
    GLuint query = 0;
    glGenQueries(1, &query);
    struct Light {
        const char* what;
        glm::vec3 position;
        GLuint triangles;
    };
    // The table above has five casters, and 5 x 12 gives 60. The far light must give exactly 0,
    // which shows that the range check skips the draw altogether.
    const Light lights[] = {{"light among the boxes", {7.0f, 0.0f, 0.0f}, 60},
                            {"light far away", {500.0f, 0.0f, 0.0f}, 0}};
    for (const Light& l : lights) {
        SCOPED_TRACE(l.what);
        PointLight light;
        light.position = l.position;
        // The query counts primitives as they leave the geometry stage, before clipping, so the
        // figure does not depend on what reaches the screen. Only this one call may stand between
        // begin and end.
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        model.drawShadowVolumes(volumes, light);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint generated = 0;
        // Asking for the result waits until the GPU has finished, so no explicit flush is needed.
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &generated);
        EXPECT_EQ(generated, l.triangles);
    }
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
}

TEST_F(StaticModelTest, MaterialTableAndPerModelTextureCache) {
    // The brightness is a global read while the model loads. It is put back straight after
    // construction, so later loads and tests see the old value, and the coefficients checked below
    // must have been fixed at load time.
    const float savedBrightness = brightness;
    brightness = 2.0f;
    StaticModel model("textures.fbx", glm::vec3(0.0f), shaders, world, frustum,
                      ModelPlace{"assets/", "assets/textures/dungeon/"});
    brightness = savedBrightness;

    std::vector<std::string> paths;
    for (const TextureCacheEntry& entry : model.textureCache) paths.push_back(entry.path);
    // One load per distinct path, in load order; "./a.dds" names the same file another way.
    EXPECT_EQ(paths, (std::vector<std::string>{"a.dds", "./a.dds", "b.dds", "s.dds"}));

    const auto sharedA = meshAtX(model, 0.0f), sharedB = meshAtX(model, 2.0f),
               otherPath = meshAtX(model, 4.0f), shiny = meshAtX(model, 6.0f),
               colourless = meshAtX(model, 8.0f);
    // These compare shared pointers, so equality means the very same texture object and not just
    // the same picture.
    EXPECT_EQ(sharedA->diffuseTexture, model.textureCache[0].texture);
    EXPECT_EQ(sharedB->diffuseTexture, sharedA->diffuseTexture);
    EXPECT_EQ(otherPath->diffuseTexture, model.textureCache[1].texture);
    EXPECT_NE(otherPath->diffuseTexture, sharedA->diffuseTexture);

    // Textured: the texture program, no base colour, ambient weight follows brightness.
    EXPECT_EQ(shiny->diffuseTexture, model.textureCache[2].texture);
    EXPECT_EQ(shiny->specularTexture, model.textureCache[3].texture);
    EXPECT_EQ(shiny->specularAlpha, 20.0f);
    EXPECT_EQ(shiny->shader, flat);
    expectVec(shiny->baseColorDiffuse, {0, 0, 0});
    expectVec(shiny->materialCoefficients, {0.6f, 0.8f, 0.1f});
    EXPECT_EQ(sharedA->specularTexture, nullptr);
    EXPECT_EQ(sharedA->specularAlpha, 0.0f);  // no shininess in the file

    // Untextured without a diffuse colour: default texture, black base, the cel program.
    EXPECT_EQ(colourless->diffuseTexture, model.defaultTexture);
    ASSERT_NE(model.defaultTexture, nullptr);
    EXPECT_NE(model.defaultTexture->get(), 0u);
    expectVec(colourless->baseColorDiffuse, {0, 0, 0});
    expectVec(colourless->materialCoefficients, {1.0f, 0.8f, 0.5f});
    EXPECT_EQ(colourless->shader, otherFlat);

    // A second model loads its own copies.
    StaticModel second("textures.fbx", glm::vec3(0.0f), shaders, world, frustum,
                       ModelPlace{"assets/", "assets/textures/dungeon/"});
    // Both models are alive here, so GL cannot have handed the same name out twice. Had the first
    // model been destroyed before, its names could be reused and the comparison would mean
    // nothing.
    EXPECT_NE(second.textureCache[0].texture->get(), model.textureCache[0].texture->get());
    EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
}

TEST_F(StaticModelTest, DrawWithShaderDrawsWhatTheFrustumAcceptsInItsBaseColour) {
    StaticModel model("three_meshes.fbx", glm::vec3(0.0f), shaders, world, frustum,
                      ModelPlace{"assets/", "assets/textures/dungeon/"});
    // Untextured materials keep their diffuse colour and shininess.
    const auto floor = meshAtX(model, 0.0f);
    expectVec(floor->baseColorDiffuse, {0.6f, 0.5f, 0.4f});
    EXPECT_EQ(floor->specularAlpha, 8.0f);

    struct Case {
        const char* what;
        bool culling;  // a default frustum has degenerate planes: with culling on it sees nothing
        test::Rgba floorPixel, pillarPixel;
        int drawn, culled;
    };
    const test::Rgba black{0, 0, 0, 255};
    // The pixels are the base colours scaled to bytes: 0.6, 0.5 and 0.4 times 255 give 153, 127.5
    // (rounded to 128) and 102.
    const Case cases[] = {
        {"culling off: both drawn", false, {153, 128, 102, 255}, {102, 77, 51, 255}, 2, 0},
        {"everything culled", true, black, black, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frustum.enabled = c.culling;
        // The counters are cleared by hand so that each case starts from zero.
        frustum.drawnCount = frustum.culledCount = 0;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        model.drawWithShader(*flat);
        // Floor: x, z in -4..4 around the centre; pillar at x = 3 drawn over it.
        const test::Rgba f = gl.pixel(28, 28), p = gl.pixel(41, 32), corner = gl.pixel(2, 2);
        EXPECT_EQ(f.r, c.floorPixel.r);
        EXPECT_EQ(f.g, c.floorPixel.g);
        EXPECT_EQ(p.r, c.pillarPixel.r);
        EXPECT_EQ(p.b, c.pillarPixel.b);
        EXPECT_EQ(corner.r, 0);
        EXPECT_EQ(frustum.drawnCount, c.drawn);
        EXPECT_EQ(frustum.culledCount, c.culled);
        // Starting at -1 keeps a query that writes nothing from passing as 0. The draw must leave
        // no vertex array bound, even when every mesh was culled.
        GLint vertexArray = -1;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        EXPECT_EQ(vertexArray, 0);
    }
}

// Catches: GL objects of a model deleted while a copy still draws them (the scene list holds
// copies of models that the start-up owns), or left behind once the last copy has gone.
TEST_F(StaticModelTest, CopiesShareTheGlObjectsWhichGoWithTheLastCopy) {
    // Held by pointer so that the test can end each model's life at a chosen moment.
    auto original =
        std::make_unique<StaticModel>("textures.fbx", glm::vec3(0.0f), shaders, world, frustum,
                                      ModelPlace{"assets/", "assets/textures/dungeon/"});
    // Plain GL names are collected, not the shared pointers, because holding those would keep the
    // objects alive and spoil the last check.
    std::vector<GLuint> buffers, vertexArrays, textures{*original->defaultTexture};
    for (const auto& entry : original->textureCache) textures.push_back(*entry.texture);
    for (const auto& mesh : original->meshes) {
        vertexArrays.push_back(mesh->vertexArray);
        for (GLuint buffer : {mesh->positionBuffer.get(), mesh->normalBuffer.get(),
                              mesh->uvBuffer.get(), mesh->indexBuffer.get()})
            buffers.push_back(buffer);
        // Only casters are asked for adjacency objects. A name of 0 would fail the existence
        // check, since GL never reports 0 as an object.
        if (!mesh->castsShadow) continue;
        vertexArrays.push_back(mesh->adjacencyVertexArray);
        buffers.push_back(mesh->adjacencyPositionBuffer);
        buffers.push_back(mesh->adjacencyIndexBuffer);
    }
    // Guards against a check over empty lists: the default texture and the four cached ones make
    // five.
    ASSERT_GE(textures.size(), 5u);
    ASSERT_GE(vertexArrays.size(), 5u);
    // GL reports a name as existing only once an object has been created for it, and no longer
    // after deletion. Nothing creates objects between the last reset and the final check, so a
    // freed name cannot come back into use.
    const auto allExist = [&](bool expected) {
        for (GLuint b : buffers) EXPECT_EQ(glIsBuffer(b) == GL_TRUE, expected) << "buffer " << b;
        for (GLuint v : vertexArrays)
            EXPECT_EQ(glIsVertexArray(v) == GL_TRUE, expected) << "vertex array " << v;
        for (GLuint t : textures) EXPECT_EQ(glIsTexture(t) == GL_TRUE, expected) << "texture " << t;
    };

    // Copying into a plain Model keeps just the base part, so that part alone must hold a share in
    // all the objects listed above.
    auto copy = std::make_unique<Model>(*original);
    original.reset();
    {
        SCOPED_TRACE("the copy outlives the model it was copied from");
        allExist(true);
        // Drawing proves the objects are usable as well as present; a GL error would show up in
        // the debug messages at the end.
        copy->drawWithShader(*flat);
    }
    copy.reset();
    {
        SCOPED_TRACE("the last copy has gone");
        allExist(false);
    }
    EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
}

TEST_F(StaticModelTest, MissingFileWritesOneErrorLineAndLeavesEmptyModels) {
    ObstacleContext obstacles(*world.collisionWorld);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    StaticModel still("nothing_here.fbx", glm::vec3(0.0f), shaders, world, frustum,
                      ModelPlace{"assets/", "assets/textures/dungeon/"});
    DynamicModel moving("nothing_here.fbx", glm::vec3(0.0f), shaders, world, obstacles, frustum,
                        ModelPlace{"assets/", "assets/textures/dungeon/"});
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_THAT(err, StartsWith("Could not load file nothing_here.fbx: "));
    // Two models fail, so two newlines mean one line each, with the importer's reason adding no
    // line of its own.
    EXPECT_EQ(countOf(err, "\n"), 2);
    EXPECT_EQ(countOf(err, "Could not load file nothing_here.fbx: "), 2);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(still.meshes.empty());
    EXPECT_TRUE(moving.meshes.empty());
    EXPECT_TRUE(moving.rootNodes.empty());
    // With no root nodes there is nothing to step, so animating an empty model must do no harm and
    // leave the clock at 0.
    moving.animate(1.0f);
    EXPECT_EQ(moving.animationClock, 0.0f);
}

TEST(LightRange, DistanceToTheMovedBoundsCentreAgainstBothRadii) {
    // Bounds centred at the origin with radius 1, moved by the matrix to (5, 0, 0); the light's
    // radius is 23, so the reach is 24.
    Mesh mesh(glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 0.0f, 0.0f)));
    // No geometry is extracted, so the radius is set by hand, and the test needs neither a file
    // nor a GL context.
    mesh.boundsRadius = 1.0f;
    struct Case {
        const char* fault;
        glm::vec3 light;
        bool inRange;
    };
    // The centre is at x = 5, so a light at 29 is 24 away, and whole numbers this small are exact
    // in floats, which lets the inclusive limit be tested. The light at -19.5 is 24.5 away and
    // out, though it would be in range of the unmoved centre. The last is 24 away along z, but
    // about 24.5 from the origin.
    const Case cases[] = {
        {"exactly at the reach counts as in range", {29.0f, 0.0f, 0.0f}, true},
        {"just past the reach", {29.01f, 0.0f, 0.0f}, false},
        {"the matrix translation moves the centre", {-19.5f, 0.0f, 0.0f}, false},
        {"reach measured in 3D", {5.0f, 0.0f, -24.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        PointLight light;
        light.position = c.light;
        light.radius = 23.0f;
        EXPECT_EQ(isInLightRange(mesh, light), c.inRange);
    }
}
