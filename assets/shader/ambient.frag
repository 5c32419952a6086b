#version 430 core
// Ambient program, fragment stage: the light every surface has before the shadow-casting lights
// are added. It writes (replaces) the colour buffer in the ambient pass:
//   ambient weight x surface colour x a dim, slightly cool dungeon ambience
//   + the glow lights (unshadowed point lights, the "pointLights" array, "point_lights_NR" used).
// The surface colour is the diffuse texture plus baseColorDiffuse: textured meshes have a black
// base colour, untextured ones sample the black default texture, so the sum is the right colour
// for both. The ambient weight is materialCoefficients.x, which follows the brightness setting.
// Built with GLOW_COUNT defined (the frame passes' variants per glow count in view), the loop runs
// that constant number of times and the compiler unrolls it; point_lights_NR is then unused.

struct PointLight {
    vec3 position;
    vec3 color;
    vec3 attenuation;  // constant, linear, quadratic
};

// Capacity of the glow-light array; the loop is clamped to it whatever count is uploaded.
const uint maxGlowLights = 32u;

uniform PointLight pointLights[maxGlowLights];
uniform uint point_lights_NR;
uniform sampler2D diffuseTexture;
uniform vec3 baseColorDiffuse;
uniform vec3 materialCoefficients;  // ambient, diffuse, specular weights

in vec3 worldPosition;
in vec3 worldNormal;
in vec2 uv;

out vec4 fragColor;

// Cool fill so the warm torches read against it; bright enough to find the way in the dark.
const vec3 ambience = vec3(0.95, 1.0, 1.15);
const float glowRadius = 23.0;

void main() {
    vec3 albedo = texture(diffuseTexture, uv).rgb + baseColorDiffuse;
    vec3 colour = materialCoefficients.x * ambience * albedo;

    vec3 n = normalize(worldNormal);
#ifdef GLOW_COUNT
    const uint count = min(uint(GLOW_COUNT), maxGlowLights);
#else
    uint count = min(point_lights_NR, maxGlowLights);
#endif
    for (uint i = 0u; i < count; ++i) {
        vec3 toLight = pointLights[i].position - worldPosition;
        float d = length(toLight);
        vec3 l = toLight / max(d, 1e-4);
        vec3 k = pointLights[i].attenuation;
        // Glow lights have no constant term: keep the falloff finite next to the flame.
        float falloff = 1.0 / max(k.x + k.y * d + k.z * d * d, 1.0);
        float edge = clamp(1.0 - pow(d / glowRadius, 4.0), 0.0, 1.0);
        // Wrapped diffuse: a glow spills softly round corners instead of cutting off hard.
        float wrap = max((dot(n, l) + 0.5) / 1.5, 0.0);
        colour += materialCoefficients.y * wrap * falloff * edge * edge * pointLights[i].color * albedo;
    }
    fragColor = vec4(colour, 1.0);
}
