/*
 * Gives the header's extern pointer its one definition, initially null.
 */
#include "shadows/shadow_programs.h"

std::shared_ptr<ExtendedShader> shadowVolumeShader;
