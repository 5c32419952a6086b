// A scene file as the level's writer makes it: materials, meshes on nodes, empty group nodes,
// point lights and translation key frames, turned into FBX 7.4 binary bytes that Assimp reads
// through the game's loaders and Blender opens. The content and its layout follow the project's
// Python writer (tools/fbx_writer.py) object for object: object ids numbered in creation order,
// no pivots or geometric offsets (ASSETS.md), light colours with Intensity 3000, key times in
// frames of 10 per second from 0 to 170.
//
// The bytes depend only on the calls: no clock, no hashing, doubles written as their IEEE bits
// in little-endian order, arrays written uncompressed.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One mesh: control points, polygons counter-clockwise seen from the front, one normal and one
// uv per polygon corner in polygon order.
struct FbxMeshData {
    std::vector<glm::dvec3> positions;
    std::vector<std::vector<int>> polygons;
    std::vector<glm::dvec3> normals;
    std::vector<glm::dvec2> uvs;
};

class FbxScene {
public:
    using Id = std::int64_t;

    Id material(const std::string& name, const glm::dvec3& diffuse,
                std::optional<double> shininess = std::nullopt,
                const std::string& diffuseTexture = "");
    // A mesh on a node of its own (named `name`, as is the geometry, which the importer names
    // the mesh after); parent 0 is the root.
    Id mesh(const std::string& name, FbxMeshData data, Id material,
            const glm::dvec3& translation = glm::dvec3(0.0), Id parent = 0);
    // An empty transform node.
    Id node(const std::string& name, Id parent = 0);
    Id pointLight(const std::string& name, const glm::dvec3& colour, const glm::dvec3& position);
    // Translation keys (time in frames, value) of a node.
    void animate(Id node, std::vector<std::pair<double, glm::dvec3>> translationKeys);

    // The whole file.
    std::string binary() const;

private:
    struct Node {
        Id id;
        std::string name;
        std::string kind;  // "Null", "Mesh" or "Light"
        glm::dvec3 translation;
        Id parent;
    };
    struct Material {
        Id id;
        std::string name;
        glm::dvec3 diffuse;
        std::optional<double> shininess;
        Id texture = 0;
        std::string textureFile;
    };
    struct Geometry {
        Id id;
        std::string name;
        FbxMeshData data;
        Id node;
        Id material;
    };
    struct Light {
        Id id;
        Id node;
        glm::dvec3 colour;
    };
    struct Animation {
        Id node;
        Id curveNode;
        Id curves[3];
        std::vector<std::pair<double, glm::dvec3>> keys;
    };

    Id nextId();

    Id lastId = 1000000;
    Id stackId = nextId();
    Id layerId = nextId();
    std::vector<Node> nodes;
    std::vector<Material> materials;
    std::vector<Geometry> geometries;
    std::vector<Light> lights;
    std::vector<Animation> animations;
};

// Newell's normal of a polygon; zero for a degenerate one.
glm::dvec3 polygonNormal(const std::vector<glm::dvec3>& points);
