// Collision flags returned by a character-controller move: which sides of the capsule touched
// something during that move. The bit values are fixed because the player's movement logic
// keeps the last move's flags and tests them in the next frame.
#pragma once

#include <cstdint>

struct ControllerCollisionFlag {
    enum Enum : std::uint8_t {
        eCOLLISION_SIDES = 1,  // the horizontal part of the move hit something
        eCOLLISION_UP = 2,     // the upward part hit something (head against a ceiling)
        eCOLLISION_DOWN = 4,   // the downward part hit something (standing)
    };
};

using ControllerCollisionFlags = std::uint8_t;
