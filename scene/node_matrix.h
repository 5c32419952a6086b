// Assimp's node transformations as the renderer's matrix type, for the loaders that walk a
// scene's node tree (model.cpp, dynamic_model.cpp).
#pragma once

#include <assimp/matrix4x4.h>

#include <glm/mat4x4.hpp>

// Assimp's row-major node matrix as the column-major matrix type, same meaning.
glm::mat4 toMat4(const aiMatrix4x4& matrix);
