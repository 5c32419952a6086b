"""The player's jump, simulated frame by frame at 60 fps for placing the route's landings: the
generator writes each `jump X Z FOOT` step where a full charge from the take-off comes down
(charge, launch, fall, ceiling stop, landing) against the level's collision boxes, with the
capsule as a box of its radius plus contact offset. The simulator only places numbers; the rules
of a level, the jumps' landings among them, are the game's own (level/level_rules.h), run with the
real controller by the game's test test_level on the written files.
"""

DT = 1.0 / 60.0
MOVE_SPEED = 14.0
HALF_HEIGHT = 2.45  # capsule centre to its lowest point (radius 0.2 + cylinder 4.5 / 2)
CONTACT = 0.1  # contact offset: the capsule rests this far above a floor
REACH = 0.2 + CONTACT  # horizontal half size of the simulated capsule
STAND = HALF_HEIGHT + CONTACT  # floor to capsule centre


def _overlap(a, b, margin=0.0):
    (alo, ahi), (blo, bhi) = a, b
    return all(alo[k] < bhi[k] + margin and blo[k] < ahi[k] + margin for k in range(3))


class Body:
    """The capsule as the simulation sees it: centre, and a box around it."""

    def __init__(self, x, y, z):
        self.p = [x, y, z]

    def box(self, p=None):
        x, y, z = p or self.p
        return ((x - REACH, y - STAND, z - REACH), (x + REACH, y + STAND, z + REACH))


def _move_axis(body, boxes, axis, amount):
    """Moves along one axis, stopping at the first box in the way; True when stopped."""
    if amount == 0.0:
        return False
    target = list(body.p)
    target[axis] += amount
    lo, hi = body.box(target)
    hits = [b for b in boxes if _overlap(b, (lo, hi)) and not _overlap(b, body.box())]
    if not hits:
        body.p = target
        return False
    half = STAND if axis == 1 else REACH
    if amount > 0:
        body.p[axis] = min(b[0][axis] for b in hits) - half - 1e-9
    else:
        body.p[axis] = max(b[1][axis] for b in hits) + half + 1e-9
    return True


def simulate_jump(boxes, start, direction, charge_frames, max_frames=400):
    """Charges for `charge_frames` frames (29 is the automatic launch of a full charge), jumps,
    and returns (landed, centre) once the body stands again, or (False, centre) after a fall."""
    body = Body(*start)
    jump_power, jump_forward = 2.25, 1.0
    vertical = -1.0
    frames = 0
    # charging on the ground: the charge grows each frame the key is held
    while True:
        frames += 1
        if jump_power < 4.25:
            jump_power += 4.25 * DT
        if jump_forward < 2.6:
            jump_forward += 2.6 * DT
        if jump_power >= 4.25 or frames >= charge_frames:
            break
    if jump_power < 4.25:
        frames += 1  # the release frame launches
    dx, dz = direction
    for _ in range(max_frames):
        dy = (vertical + jump_power) * DT * MOVE_SPEED
        up = False
        if dy > 0:
            up = _move_axis(body, boxes, 1, dy)
        _move_axis(body, boxes, 0, dx * jump_forward * DT * MOVE_SPEED)
        _move_axis(body, boxes, 2, dz * jump_forward * DT * MOVE_SPEED)
        if dy <= 0 and _move_axis(body, boxes, 1, dy):
            return True, tuple(body.p)
        if up:
            jump_power, vertical = 0.0, 0.0
            jump_forward *= 0.75
        vertical -= 10 * DT
        if body.p[1] < start[1] - 60:
            break
    return False, tuple(body.p)
