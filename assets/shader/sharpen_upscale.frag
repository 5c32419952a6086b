#version 430 core
// Scales a picture up to the viewport and sharpens it in the same pass (contrast-adaptive
// sharpening): the bilinear sample at the pixel, less a share of its four neighbours one source
// texel away. The share shrinks where the neighbourhood already spans much of the range (a hard
// edge, which would ring or clip) and grows where the contrast is soft (detail blurred by the
// scaling); a flat neighbourhood comes out as it went in.
uniform sampler2D source;  // bilinear, clamped to its edges
uniform vec2 texelSize;    // 1 / the source's size
uniform vec2 viewportSize; // the size drawn to, in pixels

out vec4 colour;

// 0: the gentlest sharpening, 1: the strongest (negative lobe from -1/8 to -1/5).
const float sharpness = 0.5;

void main() {
    const vec2 uv = gl_FragCoord.xy / viewportSize;
    const vec4 centre = textureLod(source, uv, 0.0);
    const vec3 c = centre.rgb;
    const vec3 n = textureLod(source, uv + vec2(0.0, texelSize.y), 0.0).rgb;
    const vec3 s = textureLod(source, uv - vec2(0.0, texelSize.y), 0.0).rgb;
    const vec3 e = textureLod(source, uv + vec2(texelSize.x, 0.0), 0.0).rgb;
    const vec3 w = textureLod(source, uv - vec2(texelSize.x, 0.0), 0.0).rgb;

    const vec3 lowest = min(c, min(min(n, s), min(e, w)));
    const vec3 highest = max(c, max(max(n, s), max(e, w)));
    // Room left before the result would leave 0 ... 1, against the local peak, per channel.
    const vec3 room = clamp(min(lowest, 1.0 - highest) / max(highest, vec3(1.0 / 256.0)), 0.0, 1.0);
    const vec3 amount = sqrt(room);
    const vec3 lobe = amount * (-1.0 / mix(8.0, 5.0, sharpness));
    const vec3 sharpened = (c + (n + s + e + w) * lobe) / (1.0 + 4.0 * lobe);
    colour = vec4(clamp(sharpened, 0.0, 1.0), centre.a);
}
