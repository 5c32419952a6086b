"""The vocabulary of the level description: files, materials, solids, platforms, lights, jumps,
and what the game's level description (level.ini) says beside them: the name, the route, the
harness's views, the areas and the portals between them.

The description (dungeon.py) fills one `Level` through these calls; the generator turns it into
FBX files; the game's rules (level/level_rules.h) prove the written files playable.
"""

from shapes import arch, box


class Material:
    def __init__(self, name, texture, tile, shininess, shadow):
        self.name = name
        self.texture = texture  # bare DDS file name below assets/textures/dungeon/
        self.tile = tile  # world units covered by one repeat of the texture
        self.shininess = shininess
        self.shadow = shadow  # False: the mesh is named with no_shadow and casts none
        self.solids = []

    @property
    def mesh_name(self):
        return self.name if self.shadow else self.name + "_no_shadow"


class SceneFile:
    """One static scene file: visible solids grouped by material, plus collision boxes."""

    def __init__(self, name):
        self.name = name
        self.materials = []
        self.collision = []  # (name, Solid) of boxes the player collides with

    def material(self, name, texture, tile=4.0, shininess=8.0, shadow=True):
        material = Material(name, texture, tile, shininess, shadow)
        self.materials.append(material)
        return material


class Platform:
    """A moving platform: a box that follows translation keys (time, centre) over 0..170."""

    def __init__(self, name, size, keys, docks):
        self.name = name
        self.size = size
        self.keys = keys
        self.docks = docks  # names of the ledges it serves, in the order of its holds

    def box_at(self, centre):
        half = [s / 2 for s in self.size]
        return (tuple(c - h for c, h in zip(centre, half)),
                tuple(c + h for c, h in zip(centre, half)))

    def swept_box(self):
        boxes = [self.box_at(c) for _, c in self.keys]
        lo = tuple(min(b[0][k] for b in boxes) for k in range(3))
        hi = tuple(max(b[1][k] for b in boxes) for k in range(3))
        return lo, hi

    def holds(self):
        """Intervals (start, end, centre) where consecutive keys keep the platform still,
        joined across the wrap from 170 to 0."""
        holds = []
        for (t0, c0), (t1, c1) in zip(self.keys, self.keys[1:]):
            if c0 == c1:
                holds.append([t0, t1, c0])
        if len(holds) > 1 and holds[0][0] == 0 and holds[-1][1] == 170 \
                and holds[0][2] == holds[-1][2]:
            first = holds.pop(0)
            holds[-1][1] += first[1]
        return holds


class Light:
    def __init__(self, name, position, colour, holder):
        self.name = name
        self.position = position
        self.colour = colour
        self.holder = holder  # "sconce" on a wall, or "brazier" on the floor


class Jump:
    """A required jump from one ledge to another: take-off point on the edge and direction."""

    def __init__(self, source, target, takeoff, direction):
        self.source = source
        self.target = target
        self.takeoff = takeoff  # (x, z) of the capsule centre at take-off
        self.direction = direction  # (dx, dz), unit length


class Level:
    def __init__(self):
        self.files = []
        self.ledges = {}  # name -> collision box (lo, hi) the player stands on
        self.platforms = []
        self.lights = []
        self.jumps = []
        self.key_parts = []  # Solids of the key, in world position
        self.key_texture = None
        self.spawn = None
        self.spawn_yaw = 0.0  # radians about y; 0 looks along -z
        self.spawn_pitch = 0.0
        self.zones = {}
        self.name = None  # what the settings and the records call the level
        self.title = None  # what the menu shows
        self.textures = None  # folder of the materials' textures, below assets/
        self.route = []  # steps of the scripted playthrough, see generate.route_lines
        self.views = []  # (eye, target) of the frame harness
        self.areas = []  # (name, [(lo, hi), ...]) in order
        self.portals = []  # (name, area, area, (lo, hi) of a flat rectangle)

    def scene_file(self, name):
        f = SceneFile(name)
        self.files.append(f)
        return f

    def solid(self, scene_file, material, lo, hi, collide=True, ledge=None):
        """A box that is drawn with `material` and, unless collide is False, is solid."""
        solid = box(lo, hi)
        if material is not None:
            material.solids.append(solid)
        if collide:
            name = ledge or "%s_%d" % (material.name if material else "block",
                                       len(scene_file.collision))
            scene_file.collision.append((name, solid))
            if ledge:
                if ledge in self.ledges:
                    raise ValueError("two ledges named " + ledge)
                self.ledges[ledge] = (lo, hi)
        return solid

    def platform(self, name, size, keys, docks):
        p = Platform(name, size, keys, docks)
        self.platforms.append(p)
        return p

    def light(self, name, position, colour, holder):
        self.lights.append(Light(name, position, colour, holder))

    def jump(self, source, target, takeoff, direction):
        self.jumps.append(Jump(source, target, takeoff, direction))

    def arch(self, scene_file, material, centre, z_range, inner_radius, half_width):
        """A round arch piece filling the head of an opening; solid like the wall around it."""
        solid = arch(centre, z_range, inner_radius, half_width, centre[1] + half_width)
        material.solids.append(solid)
        scene_file.collision.append(("%s_%d" % (material.name, len(scene_file.collision)),
                                     solid))

    def sconce(self, scene_file, iron, wood, flame, normal):
        """A wall torch: back plate, arm and cup of iron and a wooden torch under the flame.

        `normal` (x, z) points from the wall into the room; the wall face is 0.6 behind the
        flame. Not solid: it hangs above head height or beside the path.
        """
        fx, fy, fz = flame
        nx, nz = normal
        wall = (fx - 0.6 * nx, fz - 0.6 * nz)

        def piece(material, along, across, y0, y1, centre_off):
            # along: extent from the wall (start, end); across: half width parallel to the wall
            a0, a1 = along
            cx0, cz0 = wall[0] + nx * a0, wall[1] + nz * a0
            cx1, cz1 = wall[0] + nx * a1, wall[1] + nz * a1
            tx, tz = -nz, nx  # along the wall
            xs = [cx0 + tx * across, cx0 - tx * across, cx1 + tx * across, cx1 - tx * across]
            zs = [cz0 + tz * across, cz0 - tz * across, cz1 + tz * across, cz1 - tz * across]
            material.solids.append(box((min(xs), y0, min(zs)), (max(xs), y1, max(zs))))

        piece(iron, (0.0, 0.08), 0.18, fy - 1.0, fy - 0.3, 0)  # back plate
        piece(iron, (0.05, 0.62), 0.05, fy - 0.68, fy - 0.58, 0)  # arm
        piece(iron, (0.47, 0.73), 0.13, fy - 0.62, fy - 0.48, 0)  # cup
        piece(wood, (0.54, 0.66), 0.06, fy - 0.75, fy + 0.02, 0)  # torch

    def area(self, name, boxes):
        """A room or corridor of the level: a union of boxes of open space."""
        self.areas.append((name, boxes))

    def portal(self, name, first, second, rectangle):
        """An opening between two areas: a rectangle (lo, hi) flat along one axis."""
        self.portals.append((name, first, second, rectangle))

    def key_part(self, lo, hi):
        self.key_parts.append(box(lo, hi))
