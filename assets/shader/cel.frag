#version 430 core
// Cel program, fragment stage: banded ("toon") light of ONE shadow-casting point light on an
// untextured surface of colour baseColorDiffuse. The angle term is cut into a few flat bands
// and the highlight is a hard-edged spot; the distance falloff stays smooth so that bands do not
// ring around every torch. Like the texture program it contains no ambient term: the light pass
// adds it (ONE, ONE) on top of the ambient pass, per light, outside the shadow volumes.

struct PointLight {
    vec3 position;
    vec3 color;
    vec3 attenuation;  // constant, linear, quadratic
};

uniform PointLight pointLight;
uniform vec3 camera_world;
uniform vec3 baseColorDiffuse;
uniform vec3 materialCoefficients;  // ambient, diffuse, specular weights
uniform float specularAlpha;

in vec3 worldPosition;
in vec3 worldNormal;

out vec4 fragColor;

const float lightGain = 12.0;     // same torch strength as the texture program
const float lightRadius = 23.0;  // every light's culling radius: fade to zero at its edge
const float bands = 4.0;

float attenuationAt(float d) {
    vec3 k = pointLight.attenuation;
    float falloff = 1.0 / max(k.x + k.y * d + k.z * d * d, 1e-3);
    float edge = clamp(1.0 - pow(d / lightRadius, 4.0), 0.0, 1.0);
    return lightGain * falloff * edge * edge;
}

void main() {
    vec3 n = normalize(worldNormal);
    vec3 toLight = pointLight.position - worldPosition;
    float d = length(toLight);
    vec3 l = toLight / max(d, 1e-4);
    float nDotL = dot(n, l);
    if (nDotL <= 0.0) {
        fragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }

    // Every lit fragment gets at least the first band, so the terminator is a clean edge.
    float band = ceil(nDotL * bands) / bands;

    vec3 v = normalize(camera_world - worldPosition);
    vec3 h = normalize(l + v);
    float shininess = specularAlpha >= 1.0 ? specularAlpha : 16.0;
    float highlight = step(0.5, pow(max(dot(n, h), 0.0), shininess));

    vec3 diffuse = materialCoefficients.y * band * baseColorDiffuse;
    vec3 specular = vec3(materialCoefficients.z * highlight);
    fragColor = vec4((diffuse + specular) * pointLight.color * attenuationAt(d), 1.0);
}
