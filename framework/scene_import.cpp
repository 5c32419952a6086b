#include "framework/scene_import.h"

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <optional>

#include "framework/fbx_connections.h"
#include "framework/file_bytes.h"

namespace {

bool isFbxName(const std::string& fileName) {
    if (fileName.size() < 4) return false;
    std::string extension = fileName.substr(fileName.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".fbx";
}

// Why the importer must not be given the file, if it must not: an FBX file whose object
// connections loop (framework/fbx_connections.h). A file that cannot be read goes to the
// importer, which says why.
std::optional<std::string> refusal(const std::string& path, const std::string& fileName) {
    if (!isFbxName(fileName)) return std::nullopt;
    const std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes) return std::nullopt;
    if (const std::optional<std::string> loop = fbxConnectionLoop(*bytes)) {
        return "its object connections loop (" + *loop + ")";
    }
    return std::nullopt;
}

}  // namespace

const aiScene* importScene(const std::string& fileName, unsigned int flags) {
    const std::string path = "assets/" + fileName;
    if (const std::optional<std::string> reason = refusal(path, fileName)) {
        std::cerr << "Could not load file " << fileName << ": " << *reason << std::endl;
        return nullptr;
    }
    const aiScene* scene = aiImportFile(path.c_str(), flags);
    if (scene == nullptr || scene->mRootNode == nullptr) {
        std::cerr << "Could not load file " << fileName << ": " << aiGetErrorString() << std::endl;
        aiReleaseImport(scene);
        return nullptr;
    }
    return scene;
}
