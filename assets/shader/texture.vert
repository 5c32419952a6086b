#version 430 core
// Texture program, vertex stage: places a textured mesh in the world and hands the fragment stage
// its world-space position and normal (for per-pixel lighting) and its texture coordinate.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texCoord;

uniform mat4 viewProjMatrix;
uniform mat4 modelMatrix;

out vec3 worldPosition;
out vec3 worldNormal;
out vec2 uv;

void main() {
    vec4 world = modelMatrix * vec4(position, 1.0);
    worldPosition = world.xyz;
    // The inverse transpose keeps normals perpendicular under non-uniform scaling.
    worldNormal = mat3(transpose(inverse(modelMatrix))) * normal;
    uv = texCoord;
    gl_Position = viewProjMatrix * world;
}
