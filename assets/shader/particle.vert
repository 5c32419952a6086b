#version 430 core
// Torch flame particles: one camera-facing quad per instance. The corner is spread along the
// camera's right and up axes and scaled by the particle's size, so the quad always faces the
// viewer.
layout(location = 0) in vec3 corner;         // quad corner, +-0.03 on x and y
layout(location = 1) in vec4 centreAndSize;  // per instance
layout(location = 2) in vec4 colour;         // per instance, 0..1

uniform vec3 CameraRight_worldspace;
uniform vec3 CameraUp_worldspace;
uniform mat4 viewProjMatrix;

out vec2 spriteCoord;
out vec4 particleColour;

const float quadHalfSize = 0.03;

void main() {
    float size = centreAndSize.w;
    vec3 worldPosition = centreAndSize.xyz + CameraRight_worldspace * corner.x * size +
                         CameraUp_worldspace * corner.y * size;
    gl_Position = viewProjMatrix * vec4(worldPosition, 1.0);
    // The camera axes arrive negated, which turns the quad half a circle; the sprite coordinates
    // are turned back, so the sprite's first row (v = 0) is at the top and its first column at
    // the left, as seen.
    spriteCoord = vec2(-corner.x, corner.y) / (2.0 * quadHalfSize) + 0.5;
    particleColour = colour;
}
