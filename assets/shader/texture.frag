#version 430 core
// Texture program, fragment stage: the light of ONE shadow-casting point light on a textured
// surface (diffuse + Blinn-Phong specular), attenuated with distance. The light pass adds this
// output on top of the ambient pass (blending ONE, ONE), once per light and only outside that
// light's shadow volumes, so it must contain no ambient term of its own.
//
// materialCoefficients = (ambient, diffuse, specular) weights; only the diffuse and specular
// weights are used here. The specular map (if any) masks the highlight; without one the
// highlight is masked by the diffuse texture's brightness, so dark mortar does not shine.

struct PointLight {
    vec3 position;
    vec3 color;
    vec3 attenuation;  // constant, linear, quadratic
};

uniform PointLight pointLight;
uniform vec3 camera_world;
uniform sampler2D diffuseTexture;
uniform sampler2D specularTexture;  // texture object 0 when the mesh has none
uniform vec3 baseColorDiffuse;
uniform vec3 materialCoefficients;
uniform float specularAlpha;

in vec3 worldPosition;
in vec3 worldNormal;
in vec2 uv;

out vec4 fragColor;

// Torches are strong close up: the file's attenuation coefficients describe the falloff, this
// gain sets how bright a torch is next to the wall it hangs on.
const float lightGain = 12.0;
// Every light's culling sphere has this radius; fading to zero at its edge means a light that
// leaves the view (and is skipped) never pops.
const float lightRadius = 23.0;

float attenuationAt(float d) {
    vec3 k = pointLight.attenuation;
    float falloff = 1.0 / max(k.x + k.y * d + k.z * d * d, 1e-3);
    float edge = clamp(1.0 - pow(d / lightRadius, 4.0), 0.0, 1.0);
    return lightGain * falloff * edge * edge;
}

void main() {
    vec3 albedo = texture(diffuseTexture, uv).rgb + baseColorDiffuse;
    vec3 n = normalize(worldNormal);
    vec3 toLight = pointLight.position - worldPosition;
    float d = length(toLight);
    vec3 l = toLight / max(d, 1e-4);
    float nDotL = dot(n, l);
    if (nDotL <= 0.0) {
        fragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }

    vec3 v = normalize(camera_world - worldPosition);
    vec3 h = normalize(l + v);
    // A material without a shininess exponent would otherwise light the whole face.
    float shininess = specularAlpha >= 1.0 ? specularAlpha : 16.0;
    float specularMask;
    if (textureSize(specularTexture, 0).x > 0) {
        specularMask = texture(specularTexture, uv).r;
    } else {
        specularMask = dot(albedo, vec3(0.299, 0.587, 0.114));
    }

    vec3 diffuse = materialCoefficients.y * nDotL * albedo;
    vec3 specular = vec3(materialCoefficients.z * specularMask * pow(max(dot(n, h), 0.0), shininess));
    fragColor = vec4((diffuse + specular) * pointLight.color * attenuationAt(d), 1.0);
}
