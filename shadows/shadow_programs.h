// The process-wide programs of the light pass. The game start-up builds them once with the other
// scene programs and assigns them here:
//   - the shadow-volume program ("shadow_volume.vert", ".geom", ".frag"): the frame sequence
//     sets its "viewProjMatrix" once per frame, the light pass its "lightPos" per light and the
//     models its "modelMatrix" per caster;
//   - the light-bounds program ("light_bounds.vert", ".frag") of the lights' occlusion queries:
//     the queries set its uniforms themselves.
#pragma once

#include <memory>

#include "framework/shader.h"

// Empty until start-up assigns it; the light pass draws no volumes (and so casts no shadows)
// while it is empty.
extern std::shared_ptr<ExtendedShader> shadowVolumeShader;
// Empty until start-up assigns it; no occlusion query is issued while it is empty.
extern std::shared_ptr<Shader> lightBoundsShader;
