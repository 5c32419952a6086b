// What Assimp makes of a scene file, as text: the node tree with transformations, every mesh's
// vertices, normals, first UV set and faces, every material property, the lights and the
// animation keys. Floats are written exactly (hexadecimal), so two dumps are equal only when the
// importer gave the game the same numbers. Used to show that two encodings of one scene (FBX
// ASCII and binary) import alike.
#pragma once

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <cstdio>
#include <sstream>
#include <string>

namespace leveltest {

// Widening a float to double loses nothing, and %a prints the binary value without decimal
// rounding, so different numbers give different text: 0.5 becomes 0x1p-1. Negative zero keeps its
// sign and so differs from zero. The longest finite float takes about 16 characters, well inside
// the buffer.
inline std::string exact(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", double(value));
    return text;
}

// Writes a node before its children and calls itself one level deeper for each child, so the
// two-space indent alone shows the parent: a node at depth 2 starts after four spaces. Children
// keep the importer's order, so the same tree with siblings swapped gives another dump.
inline void dumpNode(std::ostringstream& out, const aiNode& node, int depth) {
    out << std::string(size_t(depth) * 2, ' ') << "node " << node.mName.C_Str() << " [";
    for (unsigned r = 0; r < 4; ++r) {
        // Row by row; Assimp keeps the translation in the last column, so it is the 4th, 8th and
        // 12th number.
        for (unsigned c = 0; c < 4; ++c) out << ' ' << exact(node.mTransformation[r][c]);
    }
    out << " ] meshes";
    // These are indices into the scene's mesh array, the same numbers sceneDump prints after
    // "mesh".
    for (unsigned i = 0; i < node.mNumMeshes; ++i) out << ' ' << node.mMeshes[i];
    out << '\n';
    for (unsigned i = 0; i < node.mNumChildren; ++i) dumpNode(out, *node.mChildren[i], depth + 1);
}

inline void dumpVector(std::ostringstream& out, const aiVector3D& v) {
    out << ' ' << exact(v.x) << ',' << exact(v.y) << ',' << exact(v.z);
}

// The scene as the importer returns it with `flags`; "no scene: <error>" when it gives none.
inline std::string sceneDump(const std::string& path, unsigned flags) {
    // The importer owns the scene and frees it when it is destroyed, so everything must be turned
    // into text before this function returns.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, flags);
    if (scene == nullptr || scene->mRootNode == nullptr) {
        // The message is copied into the returned string while the importer that holds it still
        // exists. Two files failing with the same message give equal text, so a comparison must
        // also rule out this prefix.
        return std::string("no scene: ") + importer.GetErrorString();
    }
    std::ostringstream out;
    dumpNode(out, *scene->mRootNode, 0);
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh& mesh = *scene->mMeshes[m];
        out << "mesh " << m << ' ' << mesh.mName.C_Str() << " material " << mesh.mMaterialIndex
            << " vertices";
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            dumpVector(out, mesh.mVertices[v]);
            // Normals and UVs are optional per mesh; a vertex with both writes three triples, one
            // with neither a single triple.
            if (mesh.HasNormals()) dumpVector(out, mesh.mNormals[v]);
            if (mesh.HasTextureCoords(0)) dumpVector(out, mesh.mTextureCoords[0][v]);
        }
        out << "\n faces";
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            // The bar keeps face sizes apart: two triangles read "| 0 1 2 | 2 3 0", which without
            // it would look like one face of six corners.
            out << " |";
            for (unsigned i = 0; i < mesh.mFaces[f].mNumIndices; ++i) {
                out << ' ' << mesh.mFaces[f].mIndices[i];
            }
        }
        out << '\n';
    }
    for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
        const aiMaterial& material = *scene->mMaterials[m];
        out << "material " << m;
        for (unsigned p = 0; p < material.mNumProperties; ++p) {
            const aiMaterialProperty& property = *material.mProperties[p];
            out << "\n " << property.mKey.C_Str() << ' ' << property.mSemantic << ' '
                << property.mIndex << ' ' << int(property.mType) << ' ';
            // The value is dumped as raw bytes whatever its type, so no property type needs a case
            // of its own.
            for (unsigned b = 0; b < property.mDataLength; ++b) {
                char hex[4];
                // Going through uint8_t stops sign extension: a byte of 0xff in a signed char
                // would otherwise widen to ffffffff and overrun the two digits.
                std::snprintf(hex, sizeof hex, "%02x", unsigned(uint8_t(property.mData[b])));
                out << hex;
            }
        }
        out << '\n';
    }
    for (unsigned l = 0; l < scene->mNumLights; ++l) {
        const aiLight& light = *scene->mLights[l];
        out << "light " << light.mName.C_Str() << " type " << int(light.mType);
        // Both are relative to the light's node, which has the same name in the tree above.
        dumpVector(out, light.mPosition);
        dumpVector(out, light.mDirection);
        out << " colour " << exact(light.mColorDiffuse.r) << ',' << exact(light.mColorDiffuse.g)
            << ',' << exact(light.mColorDiffuse.b) << " attenuation "
            << exact(light.mAttenuationConstant) << ',' << exact(light.mAttenuationLinear) << ','
            << exact(light.mAttenuationQuadratic) << '\n';
    }
    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
        const aiAnimation& animation = *scene->mAnimations[a];
        // Key times are in ticks: with 24 ticks per second, a key at 48 falls at two seconds.
        out << "animation " << animation.mName.C_Str() << " duration "
            << exact(float(animation.mDuration)) << " ticks "
            << exact(float(animation.mTicksPerSecond)) << '\n';
        for (unsigned c = 0; c < animation.mNumChannels; ++c) {
            const aiNodeAnim& channel = *animation.mChannels[c];
            out << " channel " << channel.mNodeName.C_Str() << "\n  position";
            // The three tracks have their own key counts and times, so each is walked separately.
            for (unsigned k = 0; k < channel.mNumPositionKeys; ++k) {
                out << ' ' << exact(float(channel.mPositionKeys[k].mTime));
                dumpVector(out, channel.mPositionKeys[k].mValue);
            }
            out << "\n  rotation";
            for (unsigned k = 0; k < channel.mNumRotationKeys; ++k) {
                const aiQuaternion& q = channel.mRotationKeys[k].mValue;
                // Written w first; q and -q turn a node alike but dump differently.
                out << ' ' << exact(float(channel.mRotationKeys[k].mTime)) << ' ' << exact(q.w)
                    << ',' << exact(q.x) << ',' << exact(q.y) << ',' << exact(q.z);
            }
            out << "\n  scaling";
            for (unsigned k = 0; k < channel.mNumScalingKeys; ++k) {
                out << ' ' << exact(float(channel.mScalingKeys[k].mTime));
                dumpVector(out, channel.mScalingKeys[k].mValue);
            }
            out << '\n';
        }
    }
    return out.str();
}

}  // namespace leveltest
