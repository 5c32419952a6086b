#version 430 core
// Cel program, vertex stage: as the texture program (world position and normal for per-pixel
// lighting); untextured meshes still carry texture coordinates, which the cel shading ignores.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texCoord;

uniform mat4 viewProjMatrix;
uniform mat4 modelMatrix;

out vec3 worldPosition;
out vec3 worldNormal;

void main() {
    vec4 world = modelMatrix * vec4(position, 1.0);
    worldPosition = world.xyz;
    worldNormal = mat3(transpose(inverse(modelMatrix))) * normal;
    gl_Position = viewProjMatrix * world;
}
