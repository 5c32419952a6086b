// The one way a scene file below "assets/" is imported through Assimp, and the one line printed
// when that fails: "Could not load file <name>: <importer error>" on standard error (the only
// console line of the game that goes there).
#pragma once

#include <string>

struct aiScene;

// Imports "assets/" + fileName with Assimp's post-processing `flags`. A file that gives no scene,
// or a scene without a root node, is reported with the name as given and yields null; otherwise
// the caller releases the scene with aiReleaseImport. An FBX file whose object connections loop
// is refused before the importer sees it (its node walk would never end: fbx_connections.h), with
// "its object connections loop (object <id> is its own ancestor)" as the reason.
// Every file the importer opens is read whole first (io/readable_file.h): one that is not a
// regular file, or larger than a scene may be, fails to open, as a missing file does, and the
// reason is the importer's "Unable to open file".
const aiScene* importScene(const std::string& fileName, unsigned int flags);
// The same for a scene file below the assets tree `assetsRoot` (a folder path ending in '/', as
// "assets/" is for importScene): the file "assetsRoot + fileName", reported by `fileName`.
const aiScene* importSceneBelow(const std::string& assetsRoot, const std::string& fileName,
                                unsigned int flags);
