"""Writer of FBX 7.4 ASCII scene files for the game's level, item and light files.

Standard library only. The output is deterministic: the same calls give the same bytes on every
run (object ids are numbered in creation order, numbers are printed in Python's shortest
round-trip form, nothing depends on the clock or on hashing).

The files are written for Assimp 5.2 as the game imports them (see ASSETS.md): no pivots or
geometric offsets are ever written, so node transformations reach the game exactly as given.

API
---

    from fbx_writer import Scene, MeshData, box, plane

    scene = Scene()                       # or Scene(frame_rate=10.0, animation_stop=170.0)

    stone = scene.material(
        "Stone",
        diffuse=(0.8, 0.8, 0.8),          # DiffuseColor; None leaves it out of the file
        ambient=(0.2, 0.2, 0.2),          # AmbientColor, optional
        specular=(0.5, 0.5, 0.5),         # SpecularColor, optional
        shininess=32.0,                   # ShininessExponent, optional ($mat.shininess)
        diffuse_texture="stone.dds",      # bare file name, connected to DiffuseColor
        specular_texture="stone_s.dds")   # connected to SpecularColor

    floor = scene.mesh(
        "Floor",                          # node (Model) name
        box((20.0, 1.0, 20.0), centre=(0.0, -0.5, 0.0)),   # a MeshData
        stone,                            # one material per mesh
        translation=(0, 0, 0),            # local translation
        rotation=(0, 0, 0),               # local Euler rotation in degrees, X then Y then Z
        scaling=(1, 1, 1),                # local scaling
        parent=None,                      # None: below the root; or a node returned earlier
        geometry_name=None)               # the imported mesh's name; defaults to the node name

    group = scene.node("Platforms", translation=(0, 2, 0))     # an empty transform node

    scene.point_light("torch_glow", colour=(1.0, 0.6, 0.2), position=(3, 2, 0))
        # written as Color = colour and Intensity = 3000, which the game reads back as colour
        # (Assimp multiplies by Intensity / 100, the game divides by 30). `intensity` overrides.

    scene.animate(group,
                  translation_keys=[(0, (0, 2, 0)), (85, (0, 6, 0)), (170, (0, 2, 0))],
                  rotation_keys=None)      # [(time, (rx, ry, rz) degrees), ...]
        # key times are in frames of `frame_rate`; the importer hands them to the game as
        # written, counted from animation_start (0), keys after animation_stop are dropped.

    scene.merged_materials()              # [(name, name), ...] the importer would merge
    text = scene.to_text()                # the whole file as a str
    scene.write("assets/scenes/x.fbx")    # same text, "\n" line ends, UTF-8

MeshData(positions, polygons, normals=None, uvs=None):
    positions  list of (x, y, z) control points
    polygons   list of index lists (triangles, quads, ...) in counter-clockwise order seen from
               the front
    normals    one (x, y, z) per polygon corner, in polygon order (ByPolygonVertex); None gives
               each polygon its flat face normal
    uvs        one (u, v) per polygon corner, in polygon order; None writes no UV layer (the
               game then reads (0, 0) everywhere)

Helpers returning MeshData: box(size, centre) (a closed box of six quads, outward normals,
one UV square per face) and plane(size_x, size_z, centre) (one upward quad).
"""

import math
import os
import sys

KTIME_PER_SECOND = 46186158000  # FBX time unit: ticks per second


def _num(value):
    """Shortest text that reads back as the same double; integers without a fraction."""
    value = float(value)
    if not math.isfinite(value):
        raise ValueError("FBX values must be finite")
    if value == int(value) and abs(value) < 1e15:
        return str(int(value)) if value != 0 or math.copysign(1.0, value) > 0 else "-0"
    return repr(value)


def _name(text):
    text = str(text)
    if '"' in text or "\n" in text or "::" in text:
        raise ValueError("names may not contain quotes, line breaks or '::': %r" % text)
    return text


def _vec(values, size):
    values = tuple(float(v) for v in values)
    if len(values) != size:
        raise ValueError("expected %d components, got %d" % (size, len(values)))
    return values


class MeshData:
    def __init__(self, positions, polygons, normals=None, uvs=None):
        self.positions = [_vec(p, 3) for p in positions]
        self.polygons = [[int(i) for i in poly] for poly in polygons]
        corners = sum(len(poly) for poly in self.polygons)
        for poly in self.polygons:
            if len(poly) < 3:
                raise ValueError("a polygon needs at least three corners")
            for i in poly:
                if not 0 <= i < len(self.positions):
                    raise ValueError("polygon index %d out of range" % i)
        if normals is None:
            normals = []
            for poly in self.polygons:
                n = face_normal([self.positions[i] for i in poly]) or (0.0, 1.0, 0.0)
                normals.extend([n] * len(poly))
        self.normals = [_vec(n, 3) for n in normals]
        if len(self.normals) != corners:
            raise ValueError("need one normal per polygon corner (%d)" % corners)
        self.uvs = None if uvs is None else [_vec(uv, 2) for uv in uvs]
        if self.uvs is not None and len(self.uvs) != corners:
            raise ValueError("need one uv per polygon corner (%d)" % corners)


def face_normal(points):
    """Unit normal of a planar polygon by Newell's method (robust for any polygon, winding
    counter-clockwise seen from the front); None for a degenerate one."""
    nx = ny = nz = 0.0
    for k, (x0, y0, z0) in enumerate(points):
        x1, y1, z1 = points[(k + 1) % len(points)]
        nx += (y0 - y1) * (z0 + z1)
        ny += (z0 - z1) * (x0 + x1)
        nz += (x0 - x1) * (y0 + y1)
    length = math.sqrt(nx * nx + ny * ny + nz * nz)
    if length == 0.0:
        return None
    return (nx / length, ny / length, nz / length)


def box(size, centre=(0.0, 0.0, 0.0)):
    """A closed box of six quads around `centre`, outward normals, a full UV square per face."""
    sx, sy, sz = (s * 0.5 for s in _vec(size, 3))
    cx, cy, cz = _vec(centre, 3)
    positions = [(cx + x * sx, cy + y * sy, cz + z * sz)
                 for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)]

    def index(x, y, z):
        return ((x > 0) * 4) + ((y > 0) * 2) + (z > 0)

    faces = [  # corners counter-clockwise seen from outside, normal
        ([(-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)], (0, 0, 1)),
        ([(1, -1, -1), (-1, -1, -1), (-1, 1, -1), (1, 1, -1)], (0, 0, -1)),
        ([(1, -1, 1), (1, -1, -1), (1, 1, -1), (1, 1, 1)], (1, 0, 0)),
        ([(-1, -1, -1), (-1, -1, 1), (-1, 1, 1), (-1, 1, -1)], (-1, 0, 0)),
        ([(-1, 1, 1), (1, 1, 1), (1, 1, -1), (-1, 1, -1)], (0, 1, 0)),
        ([(-1, -1, -1), (1, -1, -1), (1, -1, 1), (-1, -1, 1)], (0, -1, 0)),
    ]
    polygons, normals, uvs = [], [], []
    for corners, normal in faces:
        polygons.append([index(*c) for c in corners])
        normals.extend([normal] * 4)
        uvs.extend([(0, 0), (1, 0), (1, 1), (0, 1)])
    return MeshData(positions, polygons, normals, uvs)


def plane(size_x, size_z, centre=(0.0, 0.0, 0.0)):
    """One upward-facing quad of size_x by size_z around `centre`."""
    hx, hz = size_x * 0.5, size_z * 0.5
    cx, cy, cz = _vec(centre, 3)
    positions = [(cx - hx, cy, cz + hz), (cx + hx, cy, cz + hz),
                 (cx + hx, cy, cz - hz), (cx - hx, cy, cz - hz)]
    return MeshData(positions, [[0, 1, 2, 3]], [(0, 1, 0)] * 4,
                    [(0, 0), (1, 0), (1, 1), (0, 1)])


class Node:
    """A scene node (FBX Model); returned by Scene.node / mesh / point_light."""

    def __init__(self, ident, name, kind, translation, rotation, scaling, parent):
        self.id = ident
        self.name = name
        self.kind = kind  # "Null", "Mesh" or "Light"
        self.translation = _vec(translation, 3)
        self.rotation = _vec(rotation, 3)
        self.scaling = _vec(scaling, 3)
        self.parent = parent


class Material:
    def __init__(self, ident, name, diffuse, ambient, specular, shininess, diffuse_texture,
                 specular_texture):
        self.id = ident
        self.name = name
        self.diffuse = None if diffuse is None else _vec(diffuse, 3)
        self.ambient = None if ambient is None else _vec(ambient, 3)
        self.specular = None if specular is None else _vec(specular, 3)
        self.shininess = None if shininess is None else float(shininess)
        self.diffuse_texture = diffuse_texture
        self.specular_texture = specular_texture


class Scene:
    def __init__(self, frame_rate=10.0, animation_start=0.0, animation_stop=170.0):
        self.frame_rate = float(frame_rate)
        self.animation_start = float(animation_start)
        self.animation_stop = float(animation_stop)
        self._next_id = 1000000
        self._stack_id = self._id()
        self._layer_id = self._id()
        self._nodes = []
        self._materials = []
        self._textures = []  # (id, file name, material, slot)
        self._geometries = []  # (id, name, MeshData, node, material)
        self._lights = []  # (attribute id, node, colour, intensity)
        self._animations = []  # (node, property, curve node id, [(curve id, axis, keys)])

    def _id(self):
        self._next_id += 1
        return self._next_id

    def _check_parent(self, parent):
        if parent is not None and not isinstance(parent, Node):
            raise TypeError("parent must be a node of this scene or None")

    def node(self, name, translation=(0, 0, 0), rotation=(0, 0, 0), scaling=(1, 1, 1),
             parent=None):
        self._check_parent(parent)
        node = Node(self._id(), name, "Null", translation, rotation, scaling, parent)
        self._nodes.append(node)
        return node

    def material(self, name, diffuse=(0.8, 0.8, 0.8), ambient=None, specular=None,
                 shininess=None, diffuse_texture=None, specular_texture=None):
        material = Material(self._id(), name, diffuse, ambient, specular, shininess,
                            diffuse_texture, specular_texture)
        self._materials.append(material)
        for slot, file_name in (("DiffuseColor", diffuse_texture),
                                ("SpecularColor", specular_texture)):
            if file_name is not None:
                self._textures.append((self._id(), file_name, material, slot))
        return material

    def mesh(self, name, data, material, translation=(0, 0, 0), rotation=(0, 0, 0),
             scaling=(1, 1, 1), parent=None, geometry_name=None):
        self._check_parent(parent)
        if not isinstance(data, MeshData):
            raise TypeError("mesh data must be a MeshData")
        if not isinstance(material, Material):
            raise TypeError("every mesh needs one material of this scene")
        node = Node(self._id(), name, "Mesh", translation, rotation, scaling, parent)
        self._nodes.append(node)
        self._geometries.append((self._id(), geometry_name or name, data, node, material))
        return node

    def point_light(self, name, colour, position, parent=None, intensity=3000.0):
        self._check_parent(parent)
        node = Node(self._id(), name, "Light", position, (0, 0, 0), (1, 1, 1), parent)
        self._nodes.append(node)
        self._lights.append((self._id(), node, _vec(colour, 3), float(intensity)))
        return node

    def animate(self, node, translation_keys=None, rotation_keys=None):
        if not isinstance(node, Node):
            raise TypeError("only nodes of this scene can be animated")
        for prop, keys in (("Lcl Translation", translation_keys),
                           ("Lcl Rotation", rotation_keys)):
            if not keys:
                continue
            keys = [(float(t), _vec(v, 3)) for t, v in keys]
            times = [t for t, _ in keys]
            if times != sorted(times) or len(set(times)) != len(times):
                raise ValueError("key times must rise strictly")
            curves = [(self._id(), axis, [(t, v[k]) for t, v in keys])
                      for k, axis in enumerate("XYZ")]
            self._animations.append((node, prop, self._id(), curves))

    # -- output -------------------------------------------------------------------------

    def _ktime(self, frames):
        return int(round(frames * KTIME_PER_SECOND / self.frame_rate))

    def merged_materials(self):
        """Pairs of material names the importer would merge into one: materials that differ
        only in name (it keeps the first name, so a "Collision" material could turn visible
        geometry into collision geometry or the reverse). write() warns about each pair."""
        seen = {}
        pairs = []
        used = set(material.id for _, _, _, _, material in self._geometries)
        for m in (m for m in self._materials if m.id in used):
            key = (m.diffuse, m.ambient, m.specular, m.shininess, m.diffuse_texture,
                   m.specular_texture)
            if key in seen:
                pairs.append((seen[key], m.name))
            else:
                seen[key] = m.name
        return pairs

    def to_text(self):
        out = []
        w = out.append
        w("; FBX 7.4.0 project file\n")
        w("; Written by the Umbravault fbx_writer\n")
        w("; ----------------------------------------------------\n\n")
        w("FBXHeaderExtension:  {\n")
        w("\tFBXHeaderVersion: 1003\n")
        w("\tFBXVersion: 7400\n")
        w('\tCreator: "Umbravault fbx_writer"\n')
        w("}\n")
        w("GlobalSettings:  {\n")
        w("\tVersion: 1000\n")
        w("\tProperties70:  {\n")
        for name, ptype, value in (
                ("UpAxis", "int", 1), ("UpAxisSign", "int", 1),
                ("FrontAxis", "int", 2), ("FrontAxisSign", "int", 1),
                ("CoordAxis", "int", 0), ("CoordAxisSign", "int", 1),
                ("OriginalUpAxis", "int", 1), ("OriginalUpAxisSign", "int", 1)):
            w('\t\tP: "%s", "%s", "Integer", "",%d\n' % (name, ptype, value))
        w('\t\tP: "UnitScaleFactor", "double", "Number", "",1\n')
        w('\t\tP: "OriginalUnitScaleFactor", "double", "Number", "",1\n')
        w('\t\tP: "TimeMode", "enum", "", "",14\n')  # custom frame rate
        w('\t\tP: "CustomFrameRate", "double", "Number", "",%s\n' % _num(self.frame_rate))
        w('\t\tP: "TimeSpanStart", "KTime", "Time", "",%d\n' % self._ktime(self.animation_start))
        w('\t\tP: "TimeSpanStop", "KTime", "Time", "",%d\n' % self._ktime(self.animation_stop))
        w("\t}\n")
        w("}\n\n")

        counts = [("GlobalSettings", 1), ("Model", len(self._nodes)),
                  ("Geometry", len(self._geometries)), ("Material", len(self._materials)),
                  ("Texture", len(self._textures)), ("NodeAttribute", len(self._lights))]
        if self._animations:
            curves = sum(len(c) for _, _, _, c in self._animations)
            counts += [("AnimationStack", 1), ("AnimationLayer", 1),
                       ("AnimationCurveNode", len(self._animations)),
                       ("AnimationCurve", curves)]
        counts = [(k, n) for k, n in counts if n]
        w("Definitions:  {\n")
        w("\tVersion: 100\n")
        w("\tCount: %d\n" % sum(n for _, n in counts))
        for kind, n in counts:
            w('\tObjectType: "%s" {\n\t\tCount: %d\n\t}\n' % (kind, n))
        w("}\n\n")

        connections = []
        w("Objects:  {\n")
        for ident, name, data, node, material in self._geometries:
            self._write_geometry(w, ident, name, data)
            connections.append('\tC: "OO",%d,%d\n' % (ident, node.id))
        for node in self._nodes:
            self._write_model(w, node)
            parent = 0 if node.parent is None else node.parent.id
            connections.append('\tC: "OO",%d,%d\n' % (node.id, parent))
        for ident, name, data, node, material in self._geometries:
            connections.append('\tC: "OO",%d,%d\n' % (material.id, node.id))
        for material in self._materials:
            self._write_material(w, material)
        for ident, file_name, material, slot in self._textures:
            self._write_texture(w, ident, file_name)
            connections.append('\tC: "OP",%d,%d, "%s"\n' % (ident, material.id, slot))
        for ident, node, colour, intensity in self._lights:
            self._write_light(w, ident, node, colour, intensity)
            connections.append('\tC: "OO",%d,%d\n' % (ident, node.id))
        if self._animations:
            stack, layer = self._stack_id, self._layer_id
            w('\tAnimationStack: %d, "AnimStack::Take 001", "" {\n' % stack)
            w("\t\tProperties70:  {\n")
            w('\t\t\tP: "LocalStart", "KTime", "Time", "",%d\n' % self._ktime(self.animation_start))
            w('\t\t\tP: "LocalStop", "KTime", "Time", "",%d\n' % self._ktime(self.animation_stop))
            w('\t\t\tP: "ReferenceStart", "KTime", "Time", "",%d\n'
              % self._ktime(self.animation_start))
            w('\t\t\tP: "ReferenceStop", "KTime", "Time", "",%d\n'
              % self._ktime(self.animation_stop))
            w("\t\t}\n\t}\n")
            w('\tAnimationLayer: %d, "AnimLayer::BaseLayer", "" {\n\t}\n' % layer)
            connections.append('\tC: "OO",%d,%d\n' % (layer, stack))
            for node, prop, curve_node, curves in self._animations:
                short = "T" if prop == "Lcl Translation" else "R"
                w('\tAnimationCurveNode: %d, "AnimCurveNode::%s", "" {\n' % (curve_node, short))
                w("\t\tProperties70:  {\n")
                for _, axis, keys in curves:
                    w('\t\t\tP: "d|%s", "Number", "", "A",%s\n' % (axis, _num(keys[0][1])))
                w("\t\t}\n\t}\n")
                connections.append('\tC: "OO",%d,%d\n' % (curve_node, layer))
                connections.append('\tC: "OP",%d,%d, "%s"\n' % (curve_node, node.id, prop))
                for curve, axis, keys in curves:
                    self._write_curve(w, curve, keys)
                    connections.append('\tC: "OP",%d,%d, "d|%s"\n' % (curve, curve_node, axis))
        w("}\n\n")
        w("Connections:  {\n")
        out.extend(connections)
        w("}\n")
        return "".join(out)

    @staticmethod
    def _array(w, indent, name, values):
        w("%s%s: *%d {\n%s\ta: %s\n%s}\n"
          % (indent, name, len(values), indent, ",".join(values), indent))

    def _write_geometry(self, w, ident, name, data):
        w('\tGeometry: %d, "Geometry::%s", "Mesh" {\n' % (ident, _name(name)))
        self._array(w, "\t\t", "Vertices", [_num(c) for p in data.positions for c in p])
        indices = []
        for poly in data.polygons:
            indices.extend(str(i) for i in poly[:-1])
            indices.append(str(-poly[-1] - 1))  # the last corner of a polygon is stored as ~i
        self._array(w, "\t\t", "PolygonVertexIndex", indices)
        w("\t\tGeometryVersion: 124\n")
        w("\t\tLayerElementNormal: 0 {\n")
        w("\t\t\tVersion: 101\n")
        w('\t\t\tName: ""\n')
        w('\t\t\tMappingInformationType: "ByPolygonVertex"\n')
        w('\t\t\tReferenceInformationType: "Direct"\n')
        self._array(w, "\t\t\t", "Normals", [_num(c) for n in data.normals for c in n])
        w("\t\t}\n")
        if data.uvs is not None:
            w("\t\tLayerElementUV: 0 {\n")
            w("\t\t\tVersion: 101\n")
            w('\t\t\tName: "UVMap"\n')
            w('\t\t\tMappingInformationType: "ByPolygonVertex"\n')
            w('\t\t\tReferenceInformationType: "Direct"\n')
            self._array(w, "\t\t\t", "UV", [_num(c) for uv in data.uvs for c in uv])
            w("\t\t}\n")
        w("\t\tLayerElementMaterial: 0 {\n")
        w("\t\t\tVersion: 101\n")
        w('\t\t\tName: ""\n')
        w('\t\t\tMappingInformationType: "AllSame"\n')
        w('\t\t\tReferenceInformationType: "IndexToDirect"\n')
        self._array(w, "\t\t\t", "Materials", ["0"])
        w("\t\t}\n")
        w("\t\tLayer: 0 {\n")
        w("\t\t\tVersion: 100\n")
        elements = ["LayerElementNormal", "LayerElementMaterial"]
        if data.uvs is not None:
            elements.append("LayerElementUV")
        for element in elements:
            w('\t\t\tLayerElement:  {\n\t\t\t\tType: "%s"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n'
              % element)
        w("\t\t}\n")
        w("\t}\n")

    def _write_model(self, w, node):
        w('\tModel: %d, "Model::%s", "%s" {\n' % (node.id, _name(node.name), node.kind))
        w("\t\tVersion: 232\n")
        w("\t\tProperties70:  {\n")
        w('\t\t\tP: "RotationActive", "bool", "", "",1\n')
        w('\t\t\tP: "InheritType", "enum", "", "",1\n')
        w('\t\t\tP: "Lcl Translation", "Lcl Translation", "", "A",%s\n'
          % ",".join(_num(c) for c in node.translation))
        w('\t\t\tP: "Lcl Rotation", "Lcl Rotation", "", "A",%s\n'
          % ",".join(_num(c) for c in node.rotation))
        w('\t\t\tP: "Lcl Scaling", "Lcl Scaling", "", "A",%s\n'
          % ",".join(_num(c) for c in node.scaling))
        w("\t\t}\n")
        w("\t\tShading: T\n")
        w('\t\tCulling: "CullingOff"\n')
        w("\t}\n")

    def _write_material(self, w, material):
        w('\tMaterial: %d, "Material::%s", "" {\n' % (material.id, _name(material.name)))
        w("\t\tVersion: 102\n")
        w('\t\tShadingModel: "phong"\n')
        w("\t\tMultiLayer: 0\n")
        w("\t\tProperties70:  {\n")
        for prop, colour in (("DiffuseColor", material.diffuse),
                             ("AmbientColor", material.ambient),
                             ("SpecularColor", material.specular)):
            if colour is not None:
                w('\t\t\tP: "%s", "Color", "", "A",%s\n' % (prop, ",".join(_num(c) for c in colour)))
                factor = prop.replace("Color", "Factor")
                w('\t\t\tP: "%s", "Number", "", "A",1\n' % factor)
        if material.shininess is not None:
            w('\t\t\tP: "ShininessExponent", "Number", "", "A",%s\n' % _num(material.shininess))
        w("\t\t}\n")
        w("\t}\n")

    def _write_texture(self, w, ident, file_name):
        name = _name(file_name)
        w('\tTexture: %d, "Texture::%s", "" {\n' % (ident, name))
        w('\t\tType: "TextureVideoClip"\n')
        w("\t\tVersion: 202\n")
        w('\t\tTextureName: "Texture::%s"\n' % name)
        w('\t\tMedia: "Video::%s"\n' % name)
        w('\t\tFileName: "%s"\n' % name)
        w('\t\tRelativeFilename: "%s"\n' % name)
        w("\t}\n")

    def _write_light(self, w, ident, node, colour, intensity):
        w('\tNodeAttribute: %d, "NodeAttribute::%s", "Light" {\n'
          % (ident, _name(node.name)))
        w("\t\tProperties70:  {\n")
        w('\t\t\tP: "LightType", "enum", "", "",0\n')
        w('\t\t\tP: "Color", "Color", "", "A",%s\n' % ",".join(_num(c) for c in colour))
        w('\t\t\tP: "Intensity", "Number", "", "A",%s\n' % _num(intensity))
        w('\t\t\tP: "DecayType", "enum", "", "",0\n')
        w("\t\t}\n")
        w('\t\tTypeFlags: "Light"\n')
        w("\t\tGeometryVersion: 124\n")
        w("\t}\n")

    def _write_curve(self, w, ident, keys):
        w('\tAnimationCurve: %d, "AnimCurve::", "" {\n' % ident)
        w("\t\tDefault: %s\n" % _num(keys[0][1]))
        w("\t\tKeyVer: 4008\n")
        self._array(w, "\t\t", "KeyTime", [str(self._ktime(t)) for t, _ in keys])
        self._array(w, "\t\t", "KeyValueFloat", [_num(v) for _, v in keys])
        # one attribute block for all keys: linear interpolation
        self._array(w, "\t\t", "KeyAttrFlags", ["260"])
        self._array(w, "\t\t", "KeyAttrDataFloat", ["0", "0", "255790911", "0"])
        self._array(w, "\t\t", "KeyAttrRefCount", [str(len(keys))])
        w("\t}\n")

    def write(self, path):
        for first, second in self.merged_materials():
            sys.stderr.write("fbx_writer: materials %r and %r differ only in name; the importer "
                             "merges them into %r (%s)\n" % (first, second, first, path))
        directory = os.path.dirname(path)
        if directory:
            os.makedirs(directory, exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(self.to_text())
