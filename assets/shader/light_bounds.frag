#version 430 core
// Light-bounds program, fragment stage: nothing to colour; only the samples that pass the depth
// test count.

out vec4 fragColor;

void main() {
    fragColor = vec4(0.0);
}
