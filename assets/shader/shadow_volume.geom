#version 430 core
// Shadow-volume program, geometry stage: builds the closed shadow volume of a caster for the
// light at "lightPos", for depth-fail (Carmack's reverse) stencil counting.
//
// Input: triangles with adjacency; vertices 0, 2, 4 are the triangle (counter-clockwise seen from
// outside) and 1, 3, 5 the far corners of the neighbours across edges 0-2, 2-4 and 4-0.
//
// The volume is built from the triangles that face AWAY from the light:
//   - near cap: the triangle itself, wound inwards (its outside faces the caster);
//   - far cap: the triangle projected to infinity (w = 0) away from the light;
//   - sides: at every silhouette edge (the neighbour faces the light) a quad from the edge to
//     infinity.
// All faces are wound so that they are front faces seen from outside the volume. Using the dark
// side for the near cap puts the cap on surfaces that receive no light from this light anyway,
// so depth ties between cap and caster can never speckle a lit surface. The far cap and the
// sides reach infinity; the light pass turns depth clamping on so they are not clipped away.
//
// Three uniforms narrow this per caster (their defaults give the volume above):
//   - "reachScale" s > 0 ends the volume at the caster scaled by 1/s about the light instead of
//     at infinity: the far cap is then that scaled copy of the dark triangles, which the light
//     pass chooses to lie beyond the light's reach. Every corner is moved the same way in every
//     primitive, so the volume stays closed;
//   - "skipFarCap" leaves the far cap out, for depth-pass counting where no ray from the eye to
//     a lit surface can cross it;
//   - "depthPass" keeps only the near cap triangles that face the eye at "eyePosition": in
//     depth-pass counting the others lie behind the caster's own front (it is closed and drawn)
//     and can never pass the depth test.

layout(triangles_adjacency) in;
layout(triangle_strip, max_vertices = 18) out;

in vec3 worldPosition[];

uniform mat4 viewProjMatrix;
uniform vec3 lightPos;
uniform float reachScale;
uniform bool skipFarCap;
uniform bool depthPass;
uniform vec3 eyePosition;

bool facesLight(vec3 a, vec3 b, vec3 c) {
    return dot(cross(b - a, c - a), lightPos - a) > 0.0;
}

void emit(vec3 p) {
    gl_Position = viewProjMatrix * vec4(p, 1.0);
    EmitVertex();
}

// The far end of the ray from the light through p: at infinity (w = 0), or p scaled about the
// light by 1 / reachScale, written homogeneously.
void emitAtInfinity(vec3 p) {
    gl_Position = viewProjMatrix * vec4(p - lightPos + lightPos * reachScale, reachScale);
    EmitVertex();
}

// Side quad of the edge a -> b, where a -> b runs in the winding of the dark triangle.
void emitSide(vec3 a, vec3 b) {
    emit(b);
    emitAtInfinity(b);
    emit(a);
    emitAtInfinity(a);
    EndPrimitive();
}

void main() {
    vec3 p0 = worldPosition[0];
    vec3 p1 = worldPosition[1];
    vec3 p2 = worldPosition[2];
    vec3 p3 = worldPosition[3];
    vec3 p4 = worldPosition[4];
    vec3 p5 = worldPosition[5];

    if (facesLight(p0, p2, p4)) {
        return;
    }

    // A neighbour is wound the same way as this triangle across the shared edge.
    if (facesLight(p0, p1, p2)) {
        emitSide(p0, p2);
    }
    if (facesLight(p2, p3, p4)) {
        emitSide(p2, p4);
    }
    if (facesLight(p4, p5, p0)) {
        emitSide(p4, p0);
    }

    // Near cap, reversed: seen from outside the volume (from the caster) it is a front face.
    if (!depthPass || dot(cross(p2 - p0, p4 - p0), eyePosition - p0) > 0.0) {
        emit(p0);
        emit(p4);
        emit(p2);
        EndPrimitive();
    }

    // Far cap, original winding: its outside faces away from the light.
    if (!skipFarCap) {
        emitAtInfinity(p0);
        emitAtInfinity(p2);
        emitAtInfinity(p4);
        EndPrimitive();
    }
}
