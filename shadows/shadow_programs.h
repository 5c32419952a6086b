// The process-wide shadow-volume program used by the light pass. The game start-up builds it
// once with the other scene programs ("shadow_volume.vert", ".geom", ".frag") and assigns it
// here; the frame sequence sets its "viewProjMatrix" once per frame, the light pass its
// "lightPos" per light and the models its "modelMatrix" per caster.
#pragma once

#include <memory>

#include "framework/shader.h"

// Empty until start-up assigns it; the light pass draws no volumes (and so casts no shadows)
// while it is empty.
extern std::shared_ptr<ExtendedShader> shadowVolumeShader;
