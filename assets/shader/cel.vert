#version 430 core
// Cel program, vertex stage: as the texture program (world position and normal for per-pixel
// lighting); untextured meshes still carry texture coordinates, which the cel shading ignores.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texCoord;

uniform mat4 viewProjMatrix;
uniform mat4 modelMatrix;
// The box around the light's sphere. The light pass turns clip distances 0-5 on to keep the
// shading of a lit mesh inside it. Elsewhere they are off, yet Mesa's software rasteriser clips
// by every clip distance a shader writes, so the box is unbounded unless a light sets it.
uniform vec3 clipBoxMin = vec3(-1.0e30);
uniform vec3 clipBoxMax = vec3(1.0e30);

out float gl_ClipDistance[6];

out vec3 worldPosition;
out vec3 worldNormal;

void main() {
    vec4 world = modelMatrix * vec4(position, 1.0);
    worldPosition = world.xyz;
    worldNormal = mat3(transpose(inverse(modelMatrix))) * normal;
    gl_Position = viewProjMatrix * world;
    gl_ClipDistance[0] = world.x - clipBoxMin.x;
    gl_ClipDistance[1] = clipBoxMax.x - world.x;
    gl_ClipDistance[2] = world.y - clipBoxMin.y;
    gl_ClipDistance[3] = clipBoxMax.y - world.y;
    gl_ClipDistance[4] = world.z - clipBoxMin.z;
    gl_ClipDistance[5] = clipBoxMax.z - world.z;
}
