#version 430 core
// The flame sprite tinted by the particle's colour; the pass blends additively with the
// particle's alpha. The sprite's one-bit alpha cuts the quad's corners away, so they write no
// depth.
in vec2 spriteCoord;
in vec4 particleColour;

uniform sampler2D Particle_Texture;

out vec4 fragColour;

void main() {
    vec4 sprite = texture(Particle_Texture, spriteCoord);
    if (sprite.a < 0.5) discard;
    fragColour = sprite * particleColour;
}
