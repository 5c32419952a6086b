// What the F7 panel shows of the portal culling (app/render/portal_culling.h) in the last frame,
// set by the scene passes each frame (FramePasses::portalCounters).
#pragma once

#include <cstdint>

// `active` is false when the frame was drawn without the culling (no level data, the switch off,
// the eye in no area); the counts are then 0.
struct PortalCounters {
    bool active = false;
    std::int32_t areasSeen = 0;
    std::int32_t areas = 0;
    std::int32_t culledMeshes = 0;  // meshes of the scene and the key left out
    std::int32_t culledLights = 0;  // shadow lights left out (the light pass's count)
    std::int32_t culledGlows = 0;   // glow lights not handed to the ambient program
};
