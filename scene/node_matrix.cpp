#include "scene/node_matrix.h"

glm::mat4 toMat4(const aiMatrix4x4& m) {
    // glm is indexed [column][row]; Assimp's a..d are rows and 1..4 columns.
    return glm::mat4(m.a1, m.b1, m.c1, m.d1,  //
                     m.a2, m.b2, m.c2, m.d2,  //
                     m.a3, m.b3, m.c3, m.d3,  //
                     m.a4, m.b4, m.c4, m.d4);
}
