#version 430 core
// Glyph quads of the text overlay: positions in window pixels moved by "offset" (the text's shadow
// is the same quads moved right and down), mapped by the window's orthographic projection; texture
// coordinates pass through. The quads sit on the near plane, so the overlay is never hidden by
// level geometry close to the eye, whatever depth test the frame leaves on.
// Texture coordinates are centroid-sampled: a multisampled pixel on a quad's edge would otherwise
// read them at its centre, outside the quad, and beyond a glyph's own place in the atlas.
layout(location = 0) in vec4 vertex;  // x, y in window pixels; u, v

uniform mat4 projection;
uniform vec2 offset;

centroid out vec2 texCoord;

void main() {
    gl_Position = projection * vec4(vertex.xy + offset, 0.0, 1.0);
    gl_Position.z = -gl_Position.w;
    texCoord = vertex.zw;
}
