#version 430 core
// Contrast-adaptive sharpening of a picture at its own size, just before it is scaled up: each
// pixel less a share of its four neighbours. The share shrinks where the neighbourhood already
// spans much of the range (a hard edge, which would ring or clip) and grows where the contrast
// is soft (detail the scaling would blur further); a flat neighbourhood comes out as it went in.
// Drawn into a framebuffer of the source's size.
uniform sampler2D source;

out vec4 colour;

// 0: the gentlest sharpening, 1: the strongest (negative lobe from -1/8 to -1/5).
const float sharpness = 0.5;

vec3 at(ivec2 p) {
    return texelFetch(source, clamp(p, ivec2(0), textureSize(source, 0) - 1), 0).rgb;
}

void main() {
    const ivec2 p = ivec2(gl_FragCoord.xy);
    const vec4 centre = texelFetch(source, p, 0);
    const vec3 c = centre.rgb;
    const vec3 n = at(p + ivec2(0, 1));
    const vec3 s = at(p - ivec2(0, 1));
    const vec3 e = at(p + ivec2(1, 0));
    const vec3 w = at(p - ivec2(1, 0));

    const vec3 lowest = min(c, min(min(n, s), min(e, w)));
    const vec3 highest = max(c, max(max(n, s), max(e, w)));
    // Room left before the result would leave 0 ... 1, against the local peak, per channel.
    const vec3 room = clamp(min(lowest, 1.0 - highest) / max(highest, vec3(1.0 / 256.0)), 0.0, 1.0);
    const vec3 lobe = sqrt(room) * (-1.0 / mix(8.0, 5.0, sharpness));
    const vec3 sharpened = (c + (n + s + e + w) * lobe) / (1.0 + 4.0 * lobe);
    colour = vec4(clamp(sharpened, 0.0, 1.0), centre.a);
}
