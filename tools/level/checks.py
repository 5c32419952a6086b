"""Playability checks of the level description, run by the generator before it writes anything.

Each check returns a list of faults (readable lines); the generator refuses to write files while
any exists. The jump check simulates the player's own movement rules frame by frame at 60 fps
(charge, launch, fall, ceiling stop, landing) against the level's collision boxes, with the
capsule as a box of its radius plus contact offset; the simulator is first calibrated against
the reach table the controller was measured with.
"""

from shapes import closed_surface_faults, outward_faults

DT = 1.0 / 60.0
MOVE_SPEED = 14.0
HALF_HEIGHT = 2.45  # capsule centre to its lowest point (radius 0.2 + cylinder 4.5 / 2)
CONTACT = 0.1  # contact offset: the capsule rests this far above a floor
REACH = 0.2 + CONTACT  # horizontal half size of the simulated capsule
STAND = HALF_HEIGHT + CONTACT  # floor to capsule centre
EYE = 2.25  # capsule centre to eye
HEADROOM = 5.2  # clear height a platform needs above its top along its path
CLEARANCE = 0.2  # least gap between a platform's path and standing space or solids
DOCK_GAP = 0.35  # widest step between a docked platform and its ledge
DOCK_HOLD = 2.0  # shortest stop at a dock, seconds
MIN_WINDOW = 6  # charge frames that must all land a jump, unless the full charge lands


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


def _blocked(boxes, body_box):
    return any(_overlap(b, body_box) for b in boxes)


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


def calibration_faults():
    """The simulator against the reach table of a full jump on open ground (60 fps)."""
    faults = []
    for rise, reach in ((0, 20), (3, 18), (5, 16.5), (6, 15)):
        # a deep landing slab at that height, far enough not to stop the rise; reach = where
        # the jump comes down
        slab = ((6.0, rise - 1.0, -100.0), (400.0, rise, 100.0))
        ground = ((-100.0, -1.0, -100.0), (0.0, 0.0, 100.0))
        landed, p = simulate_jump([ground, slab], (-REACH, STAND, 0.0), (1, 0), 29)
        if not landed or abs(p[0] - reach) > 1.5:
            faults.append("jump simulator: full jump to +%g lands at %.2f, table says %g"
                          % (rise, p[0], reach))
    return faults


def _inside(footprint, p, margin):
    (lo, hi) = footprint
    return lo[0] + margin <= p[0] <= hi[0] - margin and lo[2] + margin <= p[2] <= hi[2] - margin


def _gap_along(footprint, start, direction):
    """Horizontal distance from `start` along `direction` to the footprint; None if missed."""
    (lo, hi) = footprint
    enter, leave = 0.0, float("inf")
    for p, d, a, b in ((start[0], direction[0], lo[0], hi[0]),
                       (start[1], direction[1], lo[2], hi[2])):
        if d == 0:
            if not a <= p <= b:
                return None
            continue
        t0, t1 = sorted(((a - p) / d, (b - p) / d))
        enter, leave = max(enter, t0), min(leave, t1)
    return enter if enter <= leave else None


def jump_faults(level, boxes, report):
    faults = []
    for jump in level.jumps:
        source, target = level.ledges[jump.source], level.ledges[jump.target]
        x, z = jump.takeoff
        start = (x, source[1][1] + STAND, z)
        if not _inside(source, start, 0.0):
            faults.append("jump %s->%s: take-off point is not on %s"
                          % (jump.source, jump.target, jump.source))
            continue
        rise = target[1][1] - source[1][1]
        if rise > 5.0:
            faults.append("jump %s->%s climbs %.2f, more than 5" % (jump.source, jump.target,
                                                                    rise))
        gap = _gap_along(target, (x, z), jump.direction)
        if gap is None or gap > (12.0 if rise > 0 else 15.0):
            faults.append("jump %s->%s: the gap to %s is %s, more than a jump with margin"
                          % (jump.source, jump.target, jump.target,
                             "endless" if gap is None else "%.2f" % gap))
        landing = []
        for frames in range(1, 30):
            landed, p = simulate_jump(boxes, start, jump.direction, frames)
            on_target = (landed and abs(p[1] - (target[1][1] + STAND)) < 1e-6
                         and _inside(target, p, 0.2))
            landing.append(on_target)
        best, run = 0, 0
        for ok in landing:
            run = run + 1 if ok else 0
            best = max(best, run)
        full = landing[-1]
        report.append("jump %s->%s: rise %+.1f, gap %.1f, %d of 29 charges land (longest run "
                      "%d)%s" % (jump.source, jump.target, rise, gap, sum(landing), best,
                         ", full charge lands" if full else ""))
        if not full and best < MIN_WINDOW:
            faults.append("jump %s->%s: only %d charge frames in a row land, need %d or the "
                          "full charge" % (jump.source, jump.target, best, MIN_WINDOW))
        # headroom: a full jump must not meet a ceiling above the take-off ledge
        ceiling = ((start[0] - REACH, source[1][1], start[2] - REACH),
                   (start[0] + REACH, source[1][1] + 13.0, start[2] + REACH))
        if _blocked(boxes, ceiling):
            faults.append("jump %s->%s: less than 13 units clear above the take-off"
                          % (jump.source, jump.target))
    return faults


def standing_volumes(boxes):
    """The space above every solid's top where a player can stand, up to head height."""
    return [((lo[0], hi[1], lo[2]), (hi[0], hi[1] + HEADROOM, hi[2])) for lo, hi in boxes]


def platform_faults(level, boxes, names):
    faults = []
    volumes = standing_volumes(boxes)
    sweeps = []
    for platform in level.platforms:
        keys = platform.keys
        times = [t for t, _ in keys]
        if times[0] != 0 or times[-1] != 170:
            faults.append("%s: keys must run from 0 to 170" % platform.name)
        if keys[0][1] != keys[-1][1]:
            faults.append("%s: the key at 170 must equal the key at 0" % platform.name)
        if times != sorted(set(times)):
            faults.append("%s: key times must rise" % platform.name)
        lo, hi = platform.swept_box()
        sweep = (lo, (hi[0], hi[1] + HEADROOM, hi[2]))  # its path plus a rider's height
        sweeps.append((platform.name, sweep))
        for name, solid_box, volume in zip(names, boxes, volumes):
            if _overlap(solid_box, sweep, CLEARANCE):
                faults.append("%s: path or headroom meets the solid %s" % (platform.name, name))
            elif _overlap(volume, (lo, hi), CLEARANCE):
                faults.append("%s: path crosses standing space above %s" % (platform.name,
                                                                             name))
        holds = platform.holds()
        if len(holds) != len(platform.docks):
            faults.append("%s: %d stops for %d docks" % (platform.name, len(holds),
                                                         len(platform.docks)))
            continue
        for (t0, t1, centre), dock in zip(holds, platform.docks):
            if (t1 - t0) / 10.0 < DOCK_HOLD:
                faults.append("%s: stops at %s for only %.1f s" % (platform.name, dock,
                                                                   (t1 - t0) / 10.0))
            plo, phi = platform.box_at(centre)
            llo, lhi = level.ledges[dock]
            step = phi[1] - lhi[1]
            if not 0.0 <= step < CONTACT:
                faults.append("%s: top is %.2f above %s at its stop, must be 0..0.1"
                              % (platform.name, step, dock))
            gap_x = max(llo[0] - phi[0], plo[0] - lhi[0])
            gap_z = max(llo[2] - phi[2], plo[2] - lhi[2])
            gap = max(gap_x, gap_z)
            if not (0.0 < gap <= DOCK_GAP and min(gap_x, gap_z) < 0):
                faults.append("%s: stops %.2f away from %s, must be beside it within %.2f"
                              % (platform.name, gap, dock, DOCK_GAP))
    for i, (a, sa) in enumerate(sweeps):
        for b, sb in sweeps[i + 1:]:
            if _overlap(sa, sb, CLEARANCE):
                faults.append("platforms %s and %s share space" % (a, b))
    return faults


def zone_faults(level, boxes):
    faults = []
    for zone, (lo, hi) in level.zones.items():
        cx, cz = (lo[0] + hi[0]) / 2, (lo[2] + hi[2]) / 2
        # the highest top under the zone's centre, within reach of its eye heights
        tops = [b[1][1] for b in boxes if b[0][0] <= cx <= b[1][0] and b[0][2] <= cz <= b[1][2]
                and b[1][1] + STAND + EYE < hi[1]]
        if not tops or not lo[1] < max(tops) + STAND + EYE < hi[1]:
            faults.append("%s zone: no floor puts a standing eye between y %g and %g"
                          % (zone, lo[1], hi[1]))
            continue
        floor = max(tops)
        # the floor must span the zone's x/z box
        under = [b for b in boxes if b[1][1] == floor]
        for x in (lo[0] + 0.01, hi[0] - 0.01):
            for z in (lo[2] + 0.01, hi[2] - 0.01):
                if not any(b[0][0] <= x <= b[1][0] and b[0][2] <= z <= b[1][2] for b in under):
                    faults.append("%s zone: corner (%g, %g) has no floor at y %g"
                                  % (zone, x, z, floor))
    spawn = level.spawn
    below = [b[1][1] for b in boxes if b[0][0] <= spawn[0] <= b[1][0]
             and b[0][2] <= spawn[2] <= b[1][2] and b[1][1] <= spawn[1] - STAND]
    if not below or max(below) != 0.0:
        faults.append("spawn: the floor under it is not the hall floor at y 0")
    return faults


def light_faults(level, boxes):
    faults = []
    shadow = [l for l in level.lights if "glow" not in l.name]
    if len(shadow) < 8:
        faults.append("only %d shadow-casting torches, need at least 8" % len(shadow))
    names = [l.name for l in level.lights]
    if len(set(names)) != len(names):
        faults.append("light names must be unique")
    for light in level.lights:
        if ("glow" in light.name) != (light.holder == "brazier"):
            faults.append("%s: glow lights are braziers, wall torches cast shadows" % light.name)
        point = (light.position, light.position)
        if _blocked(boxes, point):
            faults.append("%s: the flame is inside a solid" % light.name)
    return faults


def material_faults(level):
    faults = []
    for scene_file in level.files:
        for material in scene_file.materials:
            if not material.solids:
                faults.append("%s: material %s has no solids" % (scene_file.name,
                                                                 material.name))
            for solid in material.solids:
                faults += ["%s/%s: %s" % (scene_file.name, material.name, f)
                           for f in outward_faults(solid)]
            # every visible mesh is closed, so that shadow casters build their adjacency
            for fault in closed_surface_faults(material.solids)[:5]:
                faults.append("%s/%s: %s" % (scene_file.name, material.name, fault))
    return faults


def all_faults(level, report):
    boxes, names = [], []
    for scene_file in level.files:
        for name, solid in scene_file.collision:
            boxes.append(solid.bounds())
            names.append(name)
    faults = calibration_faults()
    faults += material_faults(level)
    faults += zone_faults(level, boxes)
    faults += light_faults(level, boxes)
    faults += platform_faults(level, boxes, names)
    faults += jump_faults(level, boxes, report)
    return faults
