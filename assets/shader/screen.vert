#version 430 core
// One triangle that covers the whole viewport, made from the vertex index alone (no vertex
// arrays), for the passes that filter a finished picture into another.
void main() {
    const vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
