/*
 * Defines the shared brightness factor, which starts at a neutral 1.0.
 */
#include "framework/brightness.h"

float brightness = 1.0f;
