"""Closed solids of the level.

Every visible solid is a closed, consistently wound surface (counter-clockwise seen from outside)
so that the game's shadow volumes work: each edge is shared by exactly two triangles once equal
positions are welded (the game's rules check it on the written files, level/level_rules.h). Texture coordinates are planar projections of world positions, so textures
tile at the same scale across neighbouring solids.
"""

import math

from fbx_writer import MeshData
from fbx_writer import face_normal as fbx_face_normal


class Solid:
    """Closed polygon surface in world units: positions and counter-clockwise polygons."""

    def __init__(self, positions, polygons):
        self.positions = [tuple(float(c) for c in p) for p in positions]
        self.polygons = [list(poly) for poly in polygons]

    def bounds(self):
        xs, ys, zs = zip(*self.positions)
        return (min(xs), min(ys), min(zs)), (max(xs), max(ys), max(zs))


def box(lo, hi):
    """Axis-aligned closed box between the corners `lo` and `hi`."""
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    if not (x0 < x1 and y0 < y1 and z0 < z1):
        raise ValueError("box corners out of order: %r %r" % (lo, hi))
    p = [(x, y, z) for x in (x0, x1) for y in (y0, y1) for z in (z0, z1)]
    # index = 4*xi + 2*yi + zi
    faces = [[1, 5, 7, 3], [4, 0, 2, 6], [5, 4, 6, 7], [0, 1, 3, 2], [3, 7, 6, 2], [0, 4, 5, 1]]
    return Solid(p, faces)


def arch(centre, z_range, inner_radius, half_width, top, segments=8):
    """A wall piece above a round-headed opening, facing along z.

    The piece fills the rectangle [cx - half_width, cx + half_width] x [cy, top] minus the
    half disc of `inner_radius` around (cx, cy). It is one closed surface: the front and back
    caps are rings of quads between the inner arc and the outer rectangle, joined by side quads.
    The rectangle's upper corners must lie on segment directions, so top - cy must equal
    half_width (corners at 45 and 135 degrees) and `segments` must be a multiple of 4.
    """
    cx, cy = centre
    if abs((top - cy) - half_width) > 1e-9 or segments % 4:
        raise ValueError("arch corners must fall on segment directions")
    if inner_radius >= half_width:
        raise ValueError("the arch needs stone beside the opening")
    inner, outer = [], []
    for k in range(segments + 1):
        a = math.pi * k / segments
        c, s = math.cos(a), math.sin(a)
        inner.append((cx + inner_radius * round(c, 12), cy + inner_radius * round(s, 12)))
        # radial projection onto the rectangle's sides and top
        scale = min(half_width / abs(c) if abs(c) > 1e-12 else float("inf"),
                    (top - cy) / s if s > 1e-12 else float("inf"))
        outer.append((cx + round(c * scale, 12), cy + round(s * scale, 12)))
    z0, z1 = z_range
    n = segments + 1
    positions = []
    for z in (z1, z0):  # front ring (z1, facing +z) then back ring
        positions += [(x, y, z) for x, y in inner] + [(x, y, z) for x, y in outer]
    fi, fo, bi, bo = 0, n, 2 * n, 3 * n  # offsets: front inner/outer, back inner/outer
    polygons = []
    for k in range(segments):
        # angles rise counter-clockwise seen from +z
        polygons.append([fi + k, fo + k, fo + k + 1, fi + k + 1])  # front cap
        polygons.append([bi + k, bi + k + 1, bo + k + 1, bo + k])  # back cap
        polygons.append([fi + k, fi + k + 1, bi + k + 1, bi + k])  # soffit, faces the centre
        polygons.append([fo + k, bo + k, bo + k + 1, fo + k + 1])  # outer faces
    polygons.append([fi, bi, bo, fo])  # springing at angle 0, faces down
    polygons.append([fi + segments, fo + segments, bo + segments, bi + segments])
    return Solid(positions, polygons)


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def face_normal(points):
    normal = fbx_face_normal(points)
    if normal is None:
        raise ValueError("degenerate polygon")
    return normal


def mesh_data(solids, tile):
    """One MeshData of several solids (no shared control points), with world-planar UVs."""
    positions, polygons, normals, uvs = [], [], [], []
    for solid in solids:
        base = len(positions)
        positions += solid.positions
        for poly in solid.polygons:
            points = [solid.positions[i] for i in poly]
            n = face_normal(points)
            axis = max(range(3), key=lambda a: abs(n[a]))
            polygons.append([base + i for i in poly])
            normals += [n] * len(poly)
            for x, y, z in points:
                u, v = {0: (z, y), 1: (x, z), 2: (x, y)}[axis]
                uvs.append((round(u / tile, 9), round(v / tile, 9)))
    return MeshData(positions, polygons, normals, uvs)
