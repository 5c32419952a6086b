#version 430 core
// The best run's ghost: a capsule with a key beside it, placed by "model" (the eye and the yaw).
// While the key is not carried ("showKey" 0) every key vertex goes to one point, so its
// triangles have no area and nothing of the key is drawn, in the same draw call.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in float keyPart;

uniform mat4 viewProjMatrix;
uniform mat4 model;
uniform float showKey;

out vec3 worldNormal;
out float key;

void main() {
    worldNormal = mat3(model) * normal;
    key = keyPart;
    if (keyPart > 0.5 && showKey < 0.5) {
        gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    gl_Position = viewProjMatrix * model * vec4(position, 1.0);
}
