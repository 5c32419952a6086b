#version 430 core
// One flat colour with its opacity, for blending with (source alpha, one minus source alpha).
uniform vec3 colour;
uniform float alpha;

out vec4 fragColour;

void main() {
    fragColour = vec4(colour, alpha);
}
