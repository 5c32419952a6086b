#version 430 core
// The menu's translucent quads: corners in window pixels, mapped by the window's orthographic
// projection onto the near plane, as the text overlay's quads are.
layout(location = 0) in vec2 corner;

uniform mat4 projection;

void main() {
    gl_Position = projection * vec4(corner, 0.0, 1.0);
    gl_Position.z = -gl_Position.w;
}
