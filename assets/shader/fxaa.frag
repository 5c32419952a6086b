#version 430 core
// Edge smoothing over a finished picture at its own resolution (fast approximate antialiasing):
// find where the brightness changes sharply, decide whether that edge runs across or along the
// rows, follow it both ways to its ends, and blend each pixel on it with its neighbour across
// the edge by how far it lies from the nearer end, so a stair-stepped edge becomes a ramp.
// Pixels whose neighbourhood holds no such change are written back untouched. Drawn into a
// framebuffer of the source's size.
//
// Built twice. With MARK_EDGES defined it is the cheap first pass: it copies every pixel and
// writes depth 0 where a pixel needs smoothing, 1 elsewhere. The smoothing pass then runs with a
// depth test that passes only the marked pixels, so a rasteriser that skips blocks failing the
// depth test (Mesa's llvmpipe does) shades the edges alone.
uniform sampler2D source;  // bilinear, clamped to its edges
uniform vec2 texelSize;    // 1 / the source's size

out vec4 colour;

// Smaller brightness steps than these (the larger one wins) are left alone: noise and flat
// shading do not count as edges.
const float relativeThreshold = 0.166;
const float absoluteThreshold = 0.0833;
// How much of the blur that the 3x3 neighbourhood suggests a lone bright or dark pixel gets.
const float subpixelStrength = 0.75;
// How far the search along an edge goes, in pixels per step; longer steps further out.
const float searchSteps[5] = float[](1.0, 1.5, 2.0, 4.0, 12.0);

float luma(vec3 c) {
    return dot(c, vec3(0.299, 0.587, 0.114));
}

float lumaAt(ivec2 p) {
    const ivec2 last = textureSize(source, 0) - 1;
    return luma(texelFetch(source, clamp(p, ivec2(0), last), 0).rgb);
}

float lumaNear(vec2 uv) {
    return luma(textureLod(source, uv, 0.0).rgb);
}

void main() {
    const ivec2 p = ivec2(gl_FragCoord.xy);
    const vec4 centre = texelFetch(source, p, 0);
    const float m = luma(centre.rgb);
    const float n = lumaAt(p + ivec2(0, 1));
    const float s = lumaAt(p + ivec2(0, -1));
    const float e = lumaAt(p + ivec2(1, 0));
    const float w = lumaAt(p + ivec2(-1, 0));
    const float lowest = min(m, min(min(n, s), min(e, w)));
    const float highest = max(m, max(max(n, s), max(e, w)));
    const float range = highest - lowest;
    const bool even = range < max(absoluteThreshold, highest * relativeThreshold);
#ifdef MARK_EDGES
    colour = centre;
    gl_FragDepth = even ? 1.0 : 0.0;
    return;
#endif
    if (even) {
        colour = centre;
        return;
    }

    const float ne = lumaAt(p + ivec2(1, 1));
    const float nw = lumaAt(p + ivec2(-1, 1));
    const float se = lumaAt(p + ivec2(1, -1));
    const float sw = lumaAt(p + ivec2(-1, -1));

    // Second differences across the rows against across the columns: the larger says which way
    // the brightness changes, so the edge runs the other way.
    const float acrossRows = 2.0 * abs(n + s - 2.0 * m) + abs(ne + se - 2.0 * e) +
                             abs(nw + sw - 2.0 * w);
    const float acrossColumns = 2.0 * abs(e + w - 2.0 * m) + abs(ne + nw - 2.0 * n) +
                                abs(se + sw - 2.0 * s);
    const bool horizontal = acrossRows >= acrossColumns;

    // The neighbour across the edge: the side where the brightness changes more.
    const float before = horizontal ? s : w;
    const float after = horizontal ? n : e;
    const float gradientBefore = abs(before - m);
    const float gradientAfter = abs(after - m);
    const bool towardsBefore = gradientBefore >= gradientAfter;
    const float gradient = 0.25 * max(gradientBefore, gradientAfter);
    const float across = (horizontal ? texelSize.y : texelSize.x) * (towardsBefore ? -1.0 : 1.0);
    const float edgeLuma = 0.5 * (m + (towardsBefore ? before : after));

    // Walk along the edge, on the line between this pixel and its neighbour across, until the
    // brightness there no longer matches the edge's, in both directions.
    const vec2 uv = gl_FragCoord.xy * texelSize;
    const vec2 onEdge = uv + (horizontal ? vec2(0.0, 0.5 * across) : vec2(0.5 * across, 0.0));
    const vec2 along = horizontal ? vec2(texelSize.x, 0.0) : vec2(0.0, texelSize.y);
    vec2 backward = onEdge - along * searchSteps[0];
    vec2 forward = onEdge + along * searchSteps[0];
    float endBackward = lumaNear(backward) - edgeLuma;
    float endForward = lumaNear(forward) - edgeLuma;
    bool doneBackward = abs(endBackward) >= gradient;
    bool doneForward = abs(endForward) >= gradient;
    for (int i = 1; i < searchSteps.length() && !(doneBackward && doneForward); ++i) {
        if (!doneBackward) {
            backward -= along * searchSteps[i];
            endBackward = lumaNear(backward) - edgeLuma;
            doneBackward = abs(endBackward) >= gradient;
        }
        if (!doneForward) {
            forward += along * searchSteps[i];
            endForward = lumaNear(forward) - edgeLuma;
            doneForward = abs(endForward) >= gradient;
        }
    }

    // The nearer end decides: a pixel near where a step starts is blended most, one in the middle
    // of a long run not at all. Only when the brightness at that end moves away from this pixel's
    // side of the edge is the pixel on the step's lower side and worth blending.
    const float distanceBackward = horizontal ? uv.x - backward.x : uv.y - backward.y;
    const float distanceForward = horizontal ? forward.x - uv.x : forward.y - uv.y;
    const bool backwardNearer = distanceBackward < distanceForward;
    const float nearest = min(distanceBackward, distanceForward);
    const float edgeLength = distanceBackward + distanceForward;
    const float endLuma = backwardNearer ? endBackward : endForward;
    const bool blends = (endLuma < 0.0) != (m < edgeLuma);
    const float edgeOffset = blends ? 0.5 - nearest / edgeLength : 0.0;

    // A pixel unlike its whole neighbourhood (a thin line, a lone speck) is softened as well.
    const float neighbourhood = (2.0 * (n + s + e + w) + ne + nw + se + sw) / 12.0;
    const float unlike = clamp(abs(neighbourhood - m) / range, 0.0, 1.0);
    const float smoothUnlike = (3.0 - 2.0 * unlike) * unlike * unlike;
    const float subpixelOffset = smoothUnlike * smoothUnlike * subpixelStrength;

    const float offset = max(edgeOffset, subpixelOffset) * across;
    const vec2 sampleAt = uv + (horizontal ? vec2(0.0, offset) : vec2(offset, 0.0));
    colour = vec4(textureLod(source, sampleAt, 0.0).rgb, centre.a);
}
