#include "framework/scene_import.h"

#include <assimp/cfileio.h>
#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

#include "framework/fbx_connections.h"
#include "io/read_limits.h"
#include "io/readable_file.h"

namespace {

bool isFbxName(const std::string& fileName) {
    if (fileName.size() < 4) return false;
    std::string extension = fileName.substr(fileName.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".fbx";
}

// Why the importer must not be given the file's bytes, if it must not: an FBX file whose object
// connections loop (framework/fbx_connections.h).
std::optional<std::string> refusal(const std::string& fileName, const std::string& bytes) {
    if (!isFbxName(fileName)) return std::nullopt;
    if (const std::optional<std::string> loop = fbxConnectionLoop(bytes)) {
        return "its object connections loop (" + *loop + ")";
    }
    return std::nullopt;
}

// The importer's files, each read whole through io/readable_file.h before the importer sees a
// byte of it, so a pipe or a device in a scene's place is refused at its open like a missing file
// (and the importer says so in its own words). The scene file itself is read once, for the loop
// check and the importer's every open of it.
struct SceneFiles {
    std::string scenePath;
    std::shared_ptr<const std::string> sceneBytes;  // null when the scene file was refused
};

// One open file of the importer: its bytes and the read position, as Assimp's own memory stream
// keeps them.
struct OpenFile {
    std::shared_ptr<const std::string> bytes;
    std::size_t position = 0;
};

OpenFile& openFileOf(aiFile* file) {
    return *reinterpret_cast<OpenFile*>(file->UserData);
}

std::size_t readFile(aiFile* file, char* buffer, std::size_t size, std::size_t count) {
    OpenFile& open = openFileOf(file);
    if (size == 0) return 0;
    const std::size_t whole = std::min(count, (open.bytes->size() - open.position) / size);
    std::memcpy(buffer, open.bytes->data() + open.position, whole * size);
    open.position += whole * size;
    return whole;
}

std::size_t writeFile(aiFile*, const char*, std::size_t, std::size_t) {
    return 0;
}

std::size_t tellFile(aiFile* file) {
    return openFileOf(file).position;
}

std::size_t fileSize(aiFile* file) {
    return openFileOf(file).bytes->size();
}

aiReturn seekFile(aiFile* file, std::size_t offset, aiOrigin origin) {
    OpenFile& open = openFileOf(file);
    const std::size_t length = open.bytes->size();
    std::size_t target;
    if (origin == aiOrigin_SET) {
        target = offset;
    } else if (origin == aiOrigin_END) {
        if (offset > length) return aiReturn_FAILURE;
        target = length - offset;
    } else {
        // A step back arrives as a wrapped-around size_t.
        target = open.position + offset;
    }
    if (target > length) return aiReturn_FAILURE;
    open.position = target;
    return aiReturn_SUCCESS;
}

void flushFile(aiFile*) {}

aiFile* openSceneFile(aiFileIO* io, const char* path, const char* mode) {
    if (std::strpbrk(mode, "wa+") != nullptr) return nullptr;  // the importer only reads
    const SceneFiles& files = *reinterpret_cast<const SceneFiles*>(io->UserData);
    std::shared_ptr<const std::string> bytes = files.sceneBytes;
    if (path != files.scenePath) {
        std::optional<std::string> other = readFileBytes(path, readLimit::scene);
        bytes = other ? std::make_shared<const std::string>(std::move(*other)) : nullptr;
    }
    if (!bytes) return nullptr;
    auto* open = new OpenFile{std::move(bytes)};
    return new aiFile{readFile,
                      writeFile,
                      tellFile,
                      fileSize,
                      seekFile,
                      flushFile,
                      reinterpret_cast<aiUserData>(open)};
}

void closeSceneFile(aiFileIO*, aiFile* file) {
    delete &openFileOf(file);
    delete file;
}

}  // namespace

const aiScene* importScene(const std::string& fileName, unsigned int flags) {
    return importSceneBelow("assets/", fileName, flags);
}

const aiScene* importSceneBelow(const std::string& assetsRoot, const std::string& fileName,
                                unsigned int flags) {
    SceneFiles files{assetsRoot + fileName, nullptr};
    if (std::optional<std::string> bytes = readFileBytes(files.scenePath, readLimit::scene)) {
        files.sceneBytes = std::make_shared<const std::string>(std::move(*bytes));
        if (const std::optional<std::string> reason = refusal(fileName, *files.sceneBytes)) {
            std::cerr << "Could not load file " << fileName << ": " << *reason << std::endl;
            return nullptr;
        }
    }
    aiFileIO io{openSceneFile, closeSceneFile, reinterpret_cast<aiUserData>(&files)};
    const aiScene* scene = aiImportFileEx(files.scenePath.c_str(), flags, &io);
    if (scene == nullptr || scene->mRootNode == nullptr) {
        std::cerr << "Could not load file " << fileName << ": " << aiGetErrorString() << std::endl;
        aiReleaseImport(scene);
        return nullptr;
    }
    return scene;
}
