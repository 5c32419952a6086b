#version 430 core
// The ghost's colour: a pale blue figure and a golden key, shaded a little from above so the
// capsule reads as round, at "opacity" so the scene shows through.
in vec3 worldNormal;
in float key;

uniform float opacity;

out vec4 FragColor;

void main() {
    vec3 base = key > 0.5 ? vec3(1.0, 0.8, 0.2) : vec3(0.55, 0.75, 1.0);
    float shade = 0.6 + 0.4 * max(normalize(worldNormal).y * 0.5 + 0.5, 0.0);
    FragColor = vec4(base * shade, opacity);
}
