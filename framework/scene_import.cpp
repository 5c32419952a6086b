#include "framework/scene_import.h"

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <iostream>

const aiScene* importScene(const std::string& fileName, unsigned int flags) {
    const aiScene* scene = aiImportFile(("assets/" + fileName).c_str(), flags);
    if (scene == nullptr || scene->mRootNode == nullptr) {
        std::cerr << "Could not load file " << fileName << ": " << aiGetErrorString() << std::endl;
        aiReleaseImport(scene);
        return nullptr;
    }
    return scene;
}
