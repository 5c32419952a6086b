// The light pass's optimisation switches: each one can be turned off at run time, and with every
// switch off the pass draws the plain way. Each leaves the picture as it is, within rounding: it
// only skips work whose result cannot be seen. The frame's whole set of switches, with these
// among them, is app/render/render_switches.h.
#pragma once

struct LightPassSwitches {
    // Per light: the stencil clear, the shadow volumes and the lit meshes are scissored to the
    // window rectangle the light's sphere projects to. A light adds nothing beyond the lit
    // programs' fade radius (23 units), so nothing outside can change.
    bool lightScissor = true;
    // Each shadow volume ends at the light's reach (closed with a far cap there) instead of at
    // infinity; beyond the reach the light adds nothing. Off in the game: with depth-pass counting
    // the finite volumes need far caps where the infinite ones need none, and the two costs
    // cancelled out within the noise (docs/light-pass.md); kept for the harness.
    bool volumeReach = false;
    // A volume that cannot hold the eye is counted depth-pass, without its far cap where no ray
    // from the eye to a lit surface can cross it; the others stay depth-fail.
    bool depthPassVolumes = true;

    // Every switch off: the reference path.
    static LightPassSwitches allOff() { return {false, false, false}; }
};
