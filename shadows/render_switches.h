// The switches of the frame's optimisations: each one can be turned off at run time, and with
// every switch off the frame is drawn the plain way (the reference the picture tests compare
// against). Every optimisation leaves the picture as it is, within rounding: it only skips work
// whose result cannot be seen.
//
// Two switches turn picture passes on and off instead (`picturePasses`): the edge smoothing
// and the sharpening upscale between the scene target and the window (app/render/post_passes.h).
// They change the picture on purpose, only at the render levels that ask for them; their own
// picture tests check the change.
#pragma once

#include <array>

struct RenderSwitches {
    // Light pass, per light: the stencil clear, the shadow volumes and the lit meshes are
    // scissored to the window rectangle the light's sphere projects to. A light adds nothing
    // beyond the lit programs' fade radius (23 units), so nothing outside can change.
    bool lightScissor = true;
    // Ambient pass: only the glow lights whose sphere meets the view frustum are handed to the
    // ambient program (a glow adds nothing beyond its radius either).
    bool glowCulling = true;
    // The level's textures sampled as plain RGBA texels instead of DXT blocks (decoded once,
    // when the switch changes; app/render/texture_format.h).
    bool uncompressedTextures = true;
    // HUD: one glyph atlas and one draw per string (the text renderer's own switch).
    bool hudAtlas = true;
    // Light pass: each shadow volume ends at the light's reach (closed with a far cap there)
    // instead of at infinity; beyond the reach the light adds nothing. Off in the game: with
    // depth-pass counting the finite volumes need far caps where the infinite ones need none, and
    // the two costs cancelled out within the noise (docs/light-pass.md); kept for the harness.
    bool volumeReach = false;
    // Light pass: a volume that cannot hold the eye is counted depth-pass, without its far cap
    // where no ray from the eye to a lit surface can cross it; the others stay depth-fail.
    bool depthPassVolumes = true;
    // Ambient pass: the visible meshes drawn nearest first, so the depth test turns away more
    // hidden fragments before the ambient program shades them.
    bool frontToBack = true;
    // Edge smoothing (FXAA) at the render size where the render level asks for it.
    bool fxaa = true;
    // The upscale sharpens as it scales when the scene is drawn smaller than the window.
    bool sharpenUpscale = true;

    // What the game runs: every switch on but those marked off above.
    static RenderSwitches allOn() { return RenderSwitches{}; }
    // Every switch off: the reference path.
    static RenderSwitches allOff() {
        RenderSwitches s;
        for (const Entry& entry : entries()) s.*entry.flag = false;
        for (const Entry& entry : picturePasses()) s.*entry.flag = false;
        return s;
    }

    // The switches by name, for the harness's table and the tests.
    struct Entry {
        const char* name;
        bool RenderSwitches::*flag;
    };
    static const std::array<Entry, 7>& entries() {
        static const std::array<Entry, 7> list = {{
            {"light scissor", &RenderSwitches::lightScissor},
            {"glow culling", &RenderSwitches::glowCulling},
            {"uncompressed textures", &RenderSwitches::uncompressedTextures},
            {"HUD atlas", &RenderSwitches::hudAtlas},
            {"volumes to the reach", &RenderSwitches::volumeReach},
            {"depth-pass volumes", &RenderSwitches::depthPassVolumes},
            {"front to back", &RenderSwitches::frontToBack},
        }};
        return list;
    }
    // The picture passes by name (not optimisations: the harness times them at the levels that
    // use them).
    static const std::array<Entry, 2>& picturePasses() {
        static const std::array<Entry, 2> list = {{
            {"FXAA", &RenderSwitches::fxaa},
            {"sharpening upscale", &RenderSwitches::sharpenUpscale},
        }};
        return list;
    }
};
