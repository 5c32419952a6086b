#version 430 core
// Ambient program, vertex stage: world position and normal for the glow lights, and the texture
// coordinate of the surface colour.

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
    worldNormal = mat3(transpose(inverse(modelMatrix))) * normal;
    uv = texCoord;
    gl_Position = viewProjMatrix * world;
}
