// The frame's switches in one set, each kept by the room whose work it changes: the light pass's
// (shadows/light_switches.h), the ambient pass's (below, the frame passes' own), the textures'
// form (app/render/texture_format.h), the HUD's atlas (the text renderer's, overlay/), and the
// picture passes (app/render/post_passes.h). The harness times them by name from one table and the
// picture tests compare every switch off against every switch on.
//
// The optimisations each leave the picture as it is, within rounding: they only skip work whose
// result cannot be seen, and with every one off the frame is drawn the plain way (the reference
// the picture tests compare against). The two picture passes (`picturePasses`), the edge
// smoothing and the sharpening upscale, change the picture on purpose, only at the render levels
// that ask for them; their own picture tests check the change.
#pragma once

#include <array>

#include "app/render/post_passes.h"
#include "app/render/texture_format.h"
#include "shadows/light_switches.h"

struct RenderSwitches {
    LightPassSwitches light;
    // Ambient pass: only the glow lights whose sphere meets the view frustum are handed to the
    // ambient program (a glow adds nothing beyond its radius either).
    bool glowCulling = true;
    // Ambient pass: the visible meshes drawn nearest first, so the depth test turns away more
    // hidden fragments before the ambient program shades them.
    bool frontToBack = true;
    // Ambient pass: the ambient program compiled for the number of glow lights handed to it, so
    // its glow loop has a constant trip count (app/render/glow_programs.h).
    bool glowLoopPerCount = true;
    // Every pass: with a level's areas and portals (FramePasses::setPortalWorld), only what the
    // portals show can be seen is drawn: lights whose reach holds an area in sight, scissored to
    // what those areas are seen through, the meshes in those areas, and per light the casters
    // that can shadow them (app/render/portal_culling.h).
    bool portalCulling = true;
    TextureFormats::Switch textures;
    // HUD: one glyph atlas and one draw per string, the text renderer's own switch
    // (TextRenderer::useAtlas, overlay/text_renderer.h), handed to it before the HUD is drawn.
    bool hudAtlas = true;
    PostPasses::Switches post;

    // What the game runs: every switch on but those each room marks off.
    static RenderSwitches allOn() { return RenderSwitches{}; }
    // Every switch off: the reference path.
    static RenderSwitches allOff() {
        RenderSwitches s;
        for (const Entry& entry : entries()) entry.of(s) = false;
        for (const Entry& entry : picturePasses()) entry.of(s) = false;
        return s;
    }

    // The switches by name, for the harness's table and the tests.
    struct Entry {
        const char* name;
        bool& (*flag)(RenderSwitches&);
        bool& of(RenderSwitches& s) const { return flag(s); }
        bool of(const RenderSwitches& s) const { return flag(const_cast<RenderSwitches&>(s)); }
    };
    static const std::array<Entry, 9>& entries() {
        static const std::array<Entry, 9> list = {{
            {"light scissor", [](RenderSwitches& s) -> bool& { return s.light.lightScissor; }},
            {"glow culling", [](RenderSwitches& s) -> bool& { return s.glowCulling; }},
            {"uncompressed textures",
             [](RenderSwitches& s) -> bool& { return s.textures.uncompressed; }},
            {"HUD atlas", [](RenderSwitches& s) -> bool& { return s.hudAtlas; }},
            {"volumes to the reach",
             [](RenderSwitches& s) -> bool& { return s.light.volumeReach; }},
            {"depth-pass volumes",
             [](RenderSwitches& s) -> bool& { return s.light.depthPassVolumes; }},
            {"front to back", [](RenderSwitches& s) -> bool& { return s.frontToBack; }},
            {"portal culling", [](RenderSwitches& s) -> bool& { return s.portalCulling; }},
            {"glow loop per count", [](RenderSwitches& s) -> bool& { return s.glowLoopPerCount; }},
        }};
        return list;
    }
    // The picture passes by name (not optimisations: the harness times them at the levels that
    // use them).
    static const std::array<Entry, 2>& picturePasses() {
        static const std::array<Entry, 2> list = {{
            {"FXAA", [](RenderSwitches& s) -> bool& { return s.post.fxaa; }},
            {"sharpening upscale", [](RenderSwitches& s) -> bool& { return s.post.sharpen; }},
        }};
        return list;
    }
};
