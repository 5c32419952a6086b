"""The Umbravault dungeon: the level description that the generator turns into scene files.

World units, y up, the player faces -z at the start. The route:

  spawn hall (floor y 0, around (0, 0, 20))
    -> through the arch into the tower (x -16..24, z -50..4, 62 high)
    -> liftHall up to ledge E1 (y 15)
    -> jump west onto E2 (y 19, against the west wall)
    -> ferryWest along the west wall across a 21-unit chasm to E3 (y 19)
    -> jump east onto E4 (y 23; the face of E5 stops an overlong jump)
    -> liftNorth up to E5 (y 37)
    -> jump east onto the gallery E6 (y 42, against the east wall)
    -> jump north onto the key ledge K (y 45): the key lies on a pedestal in the key zone
    -> drop back onto E6 by the step along the east wall
    -> ferryGallery across a 16-unit chasm to the balcony (y 42)
    -> through the upper corridor into the door room (y 42) and the heavy door at z 48.

The level description beside the scene files (level.ini) takes the name, the spawn, the zones,
the route the playthrough follows, the harness's views and the areas and portals from here too.

Every ledge is a solid block standing on the tower floor, so a fall always lands on the floor
and the climb can start again. Edit the numbers here and run tools/make_assets.sh: the generator
writes the files, and the game's test test_level runs the rules of a level on them (jumps,
platform clearances, closed solids, zones).
"""

from model import Level

# Torch light colours (the game reads the file's colour / 30 with Intensity 3000 = this colour).
TORCH = (1.0, 0.62, 0.3)
BRAZIER = (0.9, 0.5, 0.22)


def build():
    level = Level()
    level.name = "vault"
    level.title = "The Vault"
    level.textures = "textures/dungeon"
    level.spawn = (0.0, 6.0, 20.0)
    level.zones = {
        "key": ((14, 49, -48), (21, 51, -41)),
        "door": ((-3, 46, 41), (3, 48, 47)),
    }

    main = level.scene_file("dungeonMain")
    hall_floor = main.material("hall_floor", "stone_floor.dds", tile=8, shadow=False)
    hall_walls = main.material("hall_walls", "stone_wall.dds", tile=8)
    hall_ceiling = main.material("hall_ceiling", "stone_block.dds", tile=6, shadow=False)
    tower_floor = main.material("tower_floor", "stone_floor.dds", tile=8, shadow=False)
    # the tower's walls by side and storey, so that culling and light ranges skip the far ones
    tower_walls = {(side, storey): main.material("tower_wall_%s_%s" % (side, storey),
                                                 "stone_wall.dds", tile=8)
                   for side in ("west", "east", "north", "south") for storey in ("low", "high")}
    tower_ceiling = main.material("tower_ceiling", "stone_block.dds", tile=6, shadow=False)
    ledges_low = main.material("ledges_low", "stone_block.dds", tile=4)
    ledges_high = main.material("ledges_high", "stone_block.dds", tile=4)
    upper_floor = main.material("upper_floor", "stone_floor.dds", tile=8, shadow=False)
    upper_walls = main.material("upper_walls", "stone_wall.dds", tile=8)
    upper_ceiling = main.material("upper_ceiling", "stone_block.dds", tile=6, shadow=False)
    door = main.material("heavy_door", "iron_door.dds", tile=6, shininess=32)
    door_frame = main.material("door_frame", "stone_block.dds", tile=4)

    s = level.solid

    # Spawn hall: 20 x 30, 16 high, open to the tower through an arch in its north end.
    s(main, hall_floor, (-10, -1, 4), (10, 0, 34), ledge="hall_floor")
    s(main, hall_walls, (-11, 0, 4.5), (-10, 16.5, 35))
    s(main, hall_walls, (10, 0, 4.5), (11, 16.5, 35))
    s(main, hall_walls, (-10.5, 0, 34), (10.5, 16.5, 35))
    s(main, hall_ceiling, (-10.5, 16, 4.5), (10.5, 17, 34.5))

    # Tower: the floor has a recess for liftHall, which rests flush with it.
    s(main, tower_floor, (-16, -1, -50), (24, 0, 4), collide=False)
    s(main, None, (-16, -1, -50), (24, 0, -4.3), ledge="tower_floor_n")
    s(main, None, (-16, -1, 0.3), (24, 0, 4), ledge="tower_floor_s")
    s(main, None, (-16, -1, -4.3), (-2.3, 0, 0.3), ledge="tower_floor_w")
    s(main, None, (2.3, -1, -4.3), (24, 0, 0.3), ledge="tower_floor_e")
    for storey, y0, y1 in (("low", 0, 31), ("high", 31, 63)):
        s(main, tower_walls["west", storey], (-17, y0, -51), (-16, y1, 5))
        s(main, tower_walls["east", storey], (24, y0, -51), (25, y1, 5))
        s(main, tower_walls["north", storey], (-16.5, y0, -51), (24.5, y1, -50))
    south_low, south_high = tower_walls["south", "low"], tower_walls["south", "high"]
    # south wall, with the hall arch (x -4..4, up to 10) and the corridor mouth (x 14..24,
    # y 42..56); pieces overlap instead of meeting edge to edge
    s(main, south_low, (-16.5, 0, 4), (-4, 31, 5))
    s(main, south_low, (4, 0, 4), (24.5, 31, 5))
    s(main, south_low, (-4.5, 10, 4), (4.5, 31, 5))
    s(main, south_high, (-16.5, 31, 4), (14, 63, 5))
    s(main, south_high, (13.5, 31, 4), (24.5, 42, 5))
    s(main, south_high, (13.5, 56, 4), (24.5, 63, 5))
    s(main, tower_ceiling, (-16.5, 62, -50.5), (24.5, 63, 4.5))

    # Ledges of the climb: blocks standing on the tower floor.
    s(main, ledges_low, (-5, 0, -14), (5, 15, -4.3), ledge="E1")
    s(main, ledges_low, (-16, 0, -16), (-9, 19, -4), ledge="E2")
    s(main, ledges_low, (-16, 0, -50), (-9, 19, -37), ledge="E3")
    s(main, ledges_low, (-6, 0, -45.7), (2.3, 23, -36), ledge="E4")
    s(main, ledges_high, (2.3, 0, -50), (9, 37, -30), ledge="E5")
    s(main, ledges_high, (12, 0, -36), (24, 42, -18), ledge="E6")
    s(main, ledges_high, (12, 0, -50), (24, 45, -40), ledge="K")
    # a step along the east wall from the key ledge back down to E6 (it reaches into E6 so the
    # two blocks share no edge)
    s(main, ledges_high, (20, 0, -40), (24, 42, -35.5), ledge="E6_step")

    # Upper level: balcony and corridor (x 14..24) and the door room (x -8..14), floor y 42.
    s(main, upper_floor, (14, 41, -2), (24, 42, 48), ledge="gallery")
    s(main, upper_floor, (-8, 41, 33.5), (14.5, 42, 47.9), ledge="door_room")
    s(main, upper_walls, (13, 41, 4.5), (14, 56.5, 34))
    s(main, upper_walls, (-9, 41, 33), (14.5, 56.5, 34))
    s(main, upper_walls, (-9, 41, 33.5), (-8, 56.5, 49))
    s(main, upper_walls, (-8.5, 41, 48), (24.5, 56.5, 49))
    s(main, upper_walls, (24, 41, 4.5), (25, 56.5, 49))
    s(main, upper_ceiling, (-9, 56, 4.5), (25, 57, 49))

    # The heavy door in the north wall of the door room, in a stone frame.
    s(main, door, (-3, 42, 47.5), (3, 51, 48))
    s(main, door_frame, (-3.8, 42, 47.2), (-3, 52, 48))
    s(main, door_frame, (3, 42, 47.2), (3.8, 52, 48))
    s(main, door_frame, (-3.9, 51, 47.2), (3.9, 52, 48), collide=False)

    side = level.scene_file("dungeonSide")
    pillars = side.material("hall_pillars", "stone_block.dds", tile=4)
    arches = side.material("arches", "stone_block.dds", tile=4)
    crates = side.material("crates", "wood.dds", tile=1.6)
    sconces = side.material("sconces", "iron_door.dds", tile=1, shininess=32, shadow=False)
    sticks = side.material("torch_sticks", "wood.dds", tile=1, shadow=False)
    braziers = side.material("braziers", "iron_door.dds", tile=1.2, shininess=24)
    pedestal = side.material("key_pedestal", "stone_block.dds", tile=2)
    tower_pillars = side.material("tower_pillars", "stone_block.dds", tile=4)
    rubble = side.material("rubble", "stone_block.dds", tile=2)

    for x in (-7, 7):
        for z in (10, 18, 26):
            s(side, pillars, (x - 0.6, 0, z - 0.6), (x + 0.6, 16, z + 0.6))
    for (x, z), size in (((-8.2, 30.6), 1.6), ((-8.4, 28.3), 1.2), ((8.0, 7.6), 1.6),
                         ((8.3, 9.6), 1.0)):
        h = size / 2
        s(side, crates, (x - h, 0, z - h), (x + h, size, z + h))
    level.arch(side, arches, centre=(0, 6), z_range=(4, 5), inner_radius=3.6, half_width=4)
    level.arch(side, arches, centre=(0, 52), z_range=(47.4, 48), inner_radius=3.0,
               half_width=3.8)
    s(side, pedestal, (17.3, 45, -46.7), (18.7, 46.2, -45.3))
    # the tower's corners carry square columns from floor to vault
    for x0, z0 in ((-16, -50), (22.4, -50), (-16, 2.4), (22.4, 2.4)):
        s(side, tower_pillars, (x0, 0, z0), (x0 + 1.6, 62, z0 + 1.6))
    # fallen blocks on the tower floor, away from the lift and the foot of the ledges
    for (x, z), (w, h, d) in (((-12.0, -27.0), (1.6, 1.2, 1.4)),
                              ((-10.6, -28.6), (1.0, 0.8, 1.0)),
                              ((7.5, -10.0), (1.4, 1.0, 1.8)), ((16.0, -6.0), (1.2, 0.9, 1.2)),
                              ((-8.0, -1.5), (1.3, 1.1, 1.1))):
        s(side, rubble, (x - w / 2, 0, z - d / 2), (x + w / 2, h, z + d / 2))

    # Torches: shadow-casting wall sconces along the route; the light sits in the flame.
    sconce = [
        ("torch_hall_west", (-9.4, 7, 14), (1, 0)),
        ("torch_hall_east", (9.4, 7, 24), (-1, 0)),
        ("torch_tower_gate", (-7, 9, 3.4), (0, -1)),
        ("torch_tower_floor", (-15.4, 10, -28), (1, 0)),
        ("torch_west_ledge", (-15.4, 25, -10), (1, 0)),
        ("torch_ferry_landing", (-12.5, 25, -49.4), (0, 1)),
        ("torch_north_lift", (-5, 30, -49.4), (0, 1)),
        ("torch_gallery", (23.4, 48, -28), (-1, 0)),
        ("torch_key", (14, 51, -49.4), (0, 1)),
        ("torch_balcony", (23.4, 48, -8), (-1, 0)),
        ("torch_corridor", (23.4, 48, 20), (-1, 0)),
        ("torch_door_left", (-5.5, 48, 47.4), (0, -1)),
        ("torch_door_right", (5.5, 48, 47.4), (0, -1)),
    ]
    for name, position, normal in sconce:
        level.light(name, position, TORCH, "sconce")
        level.sconce(side, sconces, sticks, position, normal)
    # Glow braziers: ambient light only, standing on floors.
    for name, (x, floor, z) in (("brazier_glow_hall_left", (-6.5, 0, 31.5)),
                                ("brazier_glow_hall_right", (6.5, 0, 31.5)),
                                ("brazier_glow_key", (22.6, 45, -44.0))):
        s(side, braziers, (x - 0.25, floor, z - 0.25), (x + 0.25, floor + 1.0, z + 0.25),
          collide=False)
        s(side, braziers, (x - 0.6, floor + 1.0, z - 0.6), (x + 0.6, floor + 1.4, z + 0.6),
          collide=False)
        s(side, None, (x - 0.6, floor, z - 0.6), (x + 0.6, floor + 1.4, z + 0.6))
        level.light(name, (x, floor + 1.6, z), BRAZIER, "brazier")

    # Moving platforms: 4 x 0.5 x 4 wooden rafts. Keys are (time in tenths of a second, centre).
    def at(x, top, z):
        return (x, top - 0.25, z)

    level.platform("liftHall", (4, 0.5, 4), [
        (0, at(0, 0.05, -2)), (40, at(0, 0.05, -2)), (90, at(0, 15.05, -2)),
        (130, at(0, 15.05, -2)), (170, at(0, 0.05, -2))], docks=["tower_floor_s", "E1"])
    level.platform("ferryWest", (4, 0.5, 4), [
        (0, at(-12.5, 19.05, -18.3)), (30, at(-12.5, 19.05, -18.3)),
        (90, at(-12.5, 19.05, -34.7)), (120, at(-12.5, 19.05, -34.7)),
        (170, at(-12.5, 19.05, -18.3))], docks=["E2", "E3"])
    level.platform("liftNorth", (4, 0.5, 3.8), [
        (0, at(0, 23.05, -47.9)), (50, at(0, 23.05, -47.9)), (100, at(0, 37.05, -47.9)),
        (130, at(0, 37.05, -47.9)), (170, at(0, 23.05, -47.9))], docks=["E4", "E5"])
    level.platform("ferryGallery", (4, 0.5, 4), [
        (0, at(20, 42.05, -15.7)), (40, at(20, 42.05, -15.7)), (90, at(20, 42.05, -4.3)),
        (120, at(20, 42.05, -4.3)), (170, at(20, 42.05, -15.7))], docks=["E6", "gallery"])

    # Required jumps: take-off point of the capsule centre on the source edge, and direction.
    level.jump("E1", "E2", (-4.85, -9.5), (-1, 0))
    level.jump("E3", "E4", (-9.15, -41), (1, 0))
    level.jump("E5", "E6", (8.85, -33), (1, 0))
    level.jump("E6", "K", (18, -35.85), (0, -1))

    # The key lies on the pedestal in the key zone: a ring, a shaft and two teeth of gold.
    level.key_texture = "gold.dds"
    y0, y1 = 46.2, 46.3
    for lo, hi in (((17.25, -46.3), (17.85, -46.18)), ((17.25, -45.82), (17.85, -45.7)),
                   ((17.25, -46.25), (17.37, -45.75)), ((17.73, -46.25), (17.85, -45.75)),
                   ((17.82, -46.05), (18.65, -45.95)), ((18.3, -46.0), (18.4, -45.78)),
                   ((18.5, -46.0), (18.6, -45.83))):
        level.key_part((lo[0], y0, lo[1]), (hi[0], y1, hi[1]))

    # Areas: the open space of the rooms, each box against the walls around it; the hall takes
    # the arch's doorway, the corridor the mouth through the tower's south wall.
    level.area("hall", [((-10, 0, 5), (10, 16, 34)), ((-4, 0, 4), (4, 10, 5))])
    level.area("tower", [((-16, 0, -50), (24, 62, 4))])
    level.area("corridor", [((14, 42, 4), (24, 56, 47.9))])
    level.area("door_room", [((-8, 42, 34), (14, 56, 47.9))])
    level.portal("hall_arch", "hall", "tower", ((-4, 0, 4), (4, 10, 4)))
    level.portal("corridor_mouth", "tower", "corridor", ((14, 42, 4), (24, 56, 4)))
    level.portal("door_room_entry", "corridor", "door_room", ((14, 42, 34), (14, 56, 47.9)))

    # The route of the scripted playthrough (as a player plays it: walks, waits for each
    # platform at its stop and rides it, full-charge jumps). A jump gives its direction; the
    # generator finds where it lands with the jump simulator, and a ride's top from the keys.
    level.route = [
        ("land", 0.0),
        ("walk", 0.0, 1.0),
        ("wait", "liftHall", 2, 20),
        ("board", 0.0, -2.0),
        ("ride", "liftHall", 92, 120),
        ("walk", -3.0, -9.5, 15.0),
        ("walk", -4.8, -9.5),  # the west wall stops the full charge above E2
        ("jump", (-1, 0)),
        ("walk", -12.5, -15.3),
        ("wait", "ferryWest", 2, 15),
        ("board", -12.5, -18.3),
        ("ride", "ferryWest", 92, 112),
        ("walk", -12.5, -40.0, 19.0),
        ("walk", -9.3, -41.0),  # the face of E5 stops the full charge above E4
        ("jump", (1, 0)),
        ("walk", 0.0, -44.9),
        ("wait", "liftNorth", 2, 30),
        ("board", 0.0, -47.9),
        ("ride", "liftNorth", 102, 122),
        ("walk", 5.0, -47.9, 37.0),
        ("walk", 8.8, -33.0),
        ("jump", (1, 0)),
        ("walk", 18.0, -35.8),
        ("jump", (0, -1)),
        ("walk", 16.0, -44.0),
        ("take",),
        ("drop", 22.0, -38.0, 42.0),
        ("walk", 20.0, -18.5),
        ("wait", "ferryGallery", 2, 25),
        ("board", 20.0, -15.7),
        ("ride", "ferryGallery", 92, 112),
        ("walk", 20.0, 2.0, 42.0),
        ("walk", 19.0, 40.0),
        ("walk", 0.0, 44.0),
        ("escape",),
    ]

    # The frame harness's views along the way: eye and the point looked at.
    level.views = [
        ((0.0, 7.3, 30.0), (0.0, 5.0, 4.0)),
        ((0.0, 7.0, 10.0), (0.0, 9.0, -20.0)),
        ((5.0, 6.0, -20.0), (-15.0, 10.0, -28.0)),
        ((-10.0, 24.0, -20.0), (-12.0, 21.0, -45.0)),
        ((18.0, 47.0, -25.0), (17.0, 46.0, -46.0)),
        ((19.0, 47.0, 0.0), (19.0, 46.0, 30.0)),
        ((0.0, 47.0, 38.0), (0.0, 46.0, 48.0)),
    ]
    return level
