#version 430 core
// Shadow-volume program, vertex stage: only places the caster's vertices in the world; the
// geometry stage works on world positions (the light position is in world space).

layout(location = 0) in vec3 position;

uniform mat4 modelMatrix;

out vec3 worldPosition;

void main() {
    worldPosition = (modelMatrix * vec4(position, 1.0)).xyz;
}
