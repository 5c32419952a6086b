// The best run's ghost as the player sees it: a translucent runner of the player's height (a head
// about the eye where the player's eye is, a neck, shoulders, arms, two legs down to the capsule
// controller's bottom) with a small key in its right hand once the best run had taken the key.
// One mesh built here, one draw call: the key's vertices are folded into a point (nothing drawn)
// while the key is not carried. It is drawn into
// the scene after the light pass, so it casts no shadow volume and is lit by nothing; it is not
// in the physics world, so nothing collides with it; a figure outside the frustum is not drawn.
#pragma once

#include <memory>

#include "app/play/ghost_race.h"
#include "framework/gl_name.h"
#include "framework/shader.h"

class Camera;
class Frustum;

class GhostFigure {
public:
    // The player's capsule: its radius and the distance from the eye down to its centre and on to
    // the bottom of its upright part (physics/player.h). The runner lies inside the sphere about
    // the capsule's centre that reaches the capsule's ends.
    static constexpr float radius = 0.2f;
    static constexpr float eyeAboveCentre = 2.25f;
    static constexpr float halfHeight = 2.25f;
    // How much of the scene shows through the figure.
    static constexpr float opacity = 0.45f;

    // Builds the mesh and the program ("ghost.vert", "ghost.frag"); needs a current context.
    GhostFigure();

    // Draws the figure at `pose` seen from `camera` into the bound framebuffer, unless the
    // frustum (uncounted) tells it is out of view. Sets the state it needs: depth test on with
    // writes off, blending (source alpha, one minus source alpha), back faces culled, stencil
    // off; leaves depth writes on and blending off, as the passes before it do, and face culling
    // as it found it (the player's choice, F). Returns whether it drew.
    bool draw(const Camera& camera, const GhostPose& pose, const Frustum& frustum);

private:
    std::shared_ptr<Shader> program;
    GlVertexArray vertexArray;
    GlBuffer vertices;
    GlBuffer indices;
    GLsizei indexCount = 0;
};

// The game's ghost as the frame draws it, after the scene passes: `figure` at the race's pose
// `alpha` of the way between the last two steps (app/play/ghost_race.h), tested against the
// process-wide frustum, while G has it shown (GameState::showGhost). Nothing without a figure or a
// best run. Returns whether it drew.
bool drawGhost(GhostFigure* figure, const GhostRace& race, const Camera& camera, float alpha);
