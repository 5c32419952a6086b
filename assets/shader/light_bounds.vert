#version 430 core
// Light-bounds program, vertex stage: the box around a light's sphere (centre "boxCentre",
// half size "boxHalfSize"), 36 corners of 12 triangles made from gl_VertexID alone, so it needs
// no vertex buffer. Drawn with colour and depth writes off for the light's occlusion query.

uniform mat4 viewProjMatrix;
uniform vec3 boxCentre;
uniform float boxHalfSize;

// Two triangles per face, corners as bits (x = bit 0, y = bit 1, z = bit 2).
const int corners[36] = int[36](0, 2, 1, 1, 2, 3,  4, 5, 6, 5, 7, 6,  0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7,  0, 4, 2, 2, 4, 6,  1, 3, 5, 3, 7, 5);

void main() {
    int c = corners[gl_VertexID];
    vec3 corner = vec3(float(c & 1), float((c >> 1) & 1), float((c >> 2) & 1)) * 2.0 - 1.0;
    gl_Position = viewProjMatrix * vec4(boxCentre + corner * boxHalfSize, 1.0);
}
