#version 430 core
// Text colour with the glyph's coverage (red channel of the texture on unit 0) times "textOpacity"
// as alpha, for blending with (source alpha, one minus source alpha): opacity 1 for the text, less
// for its shadow. The coordinates arrive centroid-sampled, so they stay inside the glyph's quad
// (see HUD.vert).
centroid in vec2 texCoord;

uniform sampler2D glyph;
uniform vec3 textColor;
uniform float textOpacity;

out vec4 fragColour;

void main() {
    fragColour = vec4(textColor, textOpacity * texture(glyph, texCoord).r);
}
