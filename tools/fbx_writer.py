"""Writer of FBX 7.4 scene files for the game's level, item and light files: binary, the form
Blender reads and writes, or the same elements as ASCII text (the scene tests' fixtures).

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
    text = scene.to_text()                # the whole file in FBX ASCII, as a str
    data = scene.to_binary()              # the whole file in binary FBX 7.4, as bytes
    scene.write("assets/scenes/x.fbx")    # the binary file
    scene.write("x.fbx", ascii=True)      # the ASCII text, "\n" line ends, UTF-8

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
import struct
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
        """The file in FBX 7.4 ASCII: the same elements as the binary file, as text (the test
        fixtures keep this form; a dump of a binary file for a diff is the same text)."""
        out = ["; FBX 7.4.0 project file\n",
               "; Written by the Umbravault fbx_writer\n",
               "; ----------------------------------------------------\n\n"]
        elements = self._elements()
        for k, element in enumerate(elements):
            _ascii_element(out.append, element, "")
            if 0 < k < len(elements) - 1:
                out.append("\n")
        return "".join(out)

    def to_binary(self):
        """The file in binary FBX 7.4, the form Blender reads and writes: uncompressed arrays,
        32-bit record offsets, the footer Blender's exporter writes (no time stamp in it)."""
        out = bytearray(_BINARY_MAGIC)
        out += struct.pack("<I", FBX_VERSION)
        for element in self._elements():
            _binary_element(out, element)
        out += _SENTINEL
        out += _FOOTER_ID + bytes(4)
        out += bytes(16 - len(out) % 16)  # alignment: 1 to 16 bytes, never none
        out += struct.pack("<I", FBX_VERSION) + bytes(120) + _FOOTER_MAGIC
        return bytes(out)

    def _elements(self):
        """The document as a list of top-level elements (see _E)."""
        settings = [_P(name, "int", "Integer", "", value) for name, value in (
            ("UpAxis", 1), ("UpAxisSign", 1), ("FrontAxis", 2), ("FrontAxisSign", 1),
            ("CoordAxis", 0), ("CoordAxisSign", 1), ("OriginalUpAxis", 1),
            ("OriginalUpAxisSign", 1))]
        settings += [
            _P("UnitScaleFactor", "double", "Number", "", 1.0),
            _P("OriginalUnitScaleFactor", "double", "Number", "", 1.0),
            _P("TimeMode", "enum", "", "", 14),  # custom frame rate
            _P("CustomFrameRate", "double", "Number", "", self.frame_rate),
            _P("TimeSpanStart", "KTime", "Time", "", self._ktime(self.animation_start)),
            _P("TimeSpanStop", "KTime", "Time", "", self._ktime(self.animation_stop))]
        document = [
            _E("FBXHeaderExtension", children=[
                _E("FBXHeaderVersion", _I(1003)), _E("FBXVersion", _I(FBX_VERSION)),
                _E("Creator", _S("Umbravault fbx_writer"))]),
            _E("GlobalSettings", children=[
                _E("Version", _I(1000)), _E("Properties70", children=settings)])]

        counts = [("GlobalSettings", 1), ("Model", len(self._nodes)),
                  ("Geometry", len(self._geometries)), ("Material", len(self._materials)),
                  ("Texture", len(self._textures)), ("NodeAttribute", len(self._lights))]
        if self._animations:
            curves = sum(len(c) for _, _, _, c in self._animations)
            counts += [("AnimationStack", 1), ("AnimationLayer", 1),
                       ("AnimationCurveNode", len(self._animations)),
                       ("AnimationCurve", curves)]
        counts = [(k, n) for k, n in counts if n]
        definitions = [_E("Version", _I(100)), _E("Count", _I(sum(n for _, n in counts)))]
        definitions += [_E("ObjectType", _S(kind), children=[_E("Count", _I(n))])
                        for kind, n in counts]
        document.append(_E("Definitions", children=definitions))

        objects, connections = [], []

        def connect(kind, child, parent, prop=None):
            props = [_S(kind), _L(child), _L(parent)] + ([_S(prop)] if prop else [])
            connections.append(_E("C", *props))

        for ident, name, data, node, material in self._geometries:
            objects.append(self._geometry(ident, name, data))
            connect("OO", ident, node.id)
        for node in self._nodes:
            objects.append(self._model(node))
            connect("OO", node.id, 0 if node.parent is None else node.parent.id)
        for ident, name, data, node, material in self._geometries:
            connect("OO", material.id, node.id)
        for material in self._materials:
            objects.append(self._material(material))
        for ident, file_name, material, slot in self._textures:
            objects.append(self._texture(ident, file_name))
            connect("OP", ident, material.id, slot)
        for ident, node, colour, intensity in self._lights:
            objects.append(self._light(ident, node, colour, intensity))
            connect("OO", ident, node.id)
        if self._animations:
            stack, layer = self._stack_id, self._layer_id
            start, stop = self._ktime(self.animation_start), self._ktime(self.animation_stop)
            objects.append(_E("AnimationStack", _L(stack), _N("AnimStack", "Take 001"), _S(""),
                              children=[_E("Properties70", children=[
                                  _P("LocalStart", "KTime", "Time", "", start),
                                  _P("LocalStop", "KTime", "Time", "", stop),
                                  _P("ReferenceStart", "KTime", "Time", "", start),
                                  _P("ReferenceStop", "KTime", "Time", "", stop)])]))
            objects.append(_E("AnimationLayer", _L(layer), _N("AnimLayer", "BaseLayer"), _S(""),
                              children=[]))
            connect("OO", layer, stack)
            for node, prop, curve_node, curves in self._animations:
                short = "T" if prop == "Lcl Translation" else "R"
                objects.append(_E("AnimationCurveNode", _L(curve_node),
                                  _N("AnimCurveNode", short), _S(""),
                                  children=[_E("Properties70", children=[
                                      _P("d|" + axis, "Number", "", "A", keys[0][1])
                                      for _, axis, keys in curves])]))
                connect("OO", curve_node, layer)
                connect("OP", curve_node, node.id, prop)
                for curve, axis, keys in curves:
                    objects.append(self._curve(curve, keys))
                    connect("OP", curve, curve_node, "d|" + axis)
        document.append(_E("Objects", children=objects))
        document.append(_E("Connections", children=connections))
        return document

    def _geometry(self, ident, name, data):
        indices = []
        for poly in data.polygons:
            indices.extend(poly[:-1])
            indices.append(-poly[-1] - 1)  # the last corner of a polygon is stored as ~i
        children = [
            _E("Vertices", _A("d", [c for p in data.positions for c in p])),
            _E("PolygonVertexIndex", _A("i", indices)),
            _E("GeometryVersion", _I(124)),
            _layer_element("LayerElementNormal", "", "ByPolygonVertex", "Direct",
                           "Normals", _A("d", [c for n in data.normals for c in n]))]
        if data.uvs is not None:
            children.append(_layer_element("LayerElementUV", "UVMap", "ByPolygonVertex",
                                           "Direct", "UV",
                                           _A("d", [c for uv in data.uvs for c in uv])))
        children.append(_layer_element("LayerElementMaterial", "", "AllSame", "IndexToDirect",
                                       "Materials", _A("i", [0])))
        elements = ["LayerElementNormal", "LayerElementMaterial"]
        if data.uvs is not None:
            elements.append("LayerElementUV")
        children.append(_E("Layer", _I(0), children=[_E("Version", _I(100))] + [
            _E("LayerElement", children=[_E("Type", _S(element)), _E("TypedIndex", _I(0))])
            for element in elements]))
        return _E("Geometry", _L(ident), _N("Geometry", name), _S("Mesh"), children=children)

    def _model(self, node):
        return _E("Model", _L(node.id), _N("Model", node.name), _S(node.kind), children=[
            _E("Version", _I(232)),
            _E("Properties70", children=[
                _P("RotationActive", "bool", "", "", 1),
                _P("InheritType", "enum", "", "", 1),
                _P("Lcl Translation", "Lcl Translation", "", "A", *node.translation),
                _P("Lcl Rotation", "Lcl Rotation", "", "A", *node.rotation),
                _P("Lcl Scaling", "Lcl Scaling", "", "A", *node.scaling)]),
            _E("Shading", ("C", True)),
            _E("Culling", _S("CullingOff"))])

    def _material(self, material):
        props = []
        for prop, colour in (("DiffuseColor", material.diffuse),
                             ("AmbientColor", material.ambient),
                             ("SpecularColor", material.specular)):
            if colour is not None:
                props.append(_P(prop, "Color", "", "A", *colour))
                props.append(_P(prop.replace("Color", "Factor"), "Number", "", "A", 1.0))
        if material.shininess is not None:
            props.append(_P("ShininessExponent", "Number", "", "A", material.shininess))
        return _E("Material", _L(material.id), _N("Material", material.name), _S(""), children=[
            _E("Version", _I(102)), _E("ShadingModel", _S("phong")), _E("MultiLayer", _I(0)),
            _E("Properties70", children=props)])

    def _texture(self, ident, file_name):
        return _E("Texture", _L(ident), _N("Texture", file_name), _S(""), children=[
            _E("Type", _S("TextureVideoClip")), _E("Version", _I(202)),
            _E("TextureName", _N("Texture", file_name)), _E("Media", _N("Video", file_name)),
            _E("FileName", _S(_name(file_name))), _E("RelativeFilename", _S(_name(file_name)))])

    def _light(self, ident, node, colour, intensity):
        return _E("NodeAttribute", _L(ident), _N("NodeAttribute", node.name), _S("Light"),
                  children=[
                      _E("Properties70", children=[
                          _P("LightType", "enum", "", "", 0),
                          _P("Color", "Color", "", "A", *colour),
                          _P("Intensity", "Number", "", "A", intensity),
                          _P("DecayType", "enum", "", "", 0)]),
                      _E("TypeFlags", _S("Light")), _E("GeometryVersion", _I(124))])

    def _curve(self, ident, keys):
        return _E("AnimationCurve", _L(ident), _N("AnimCurve", ""), _S(""), children=[
            _E("Default", _D(keys[0][1])),
            _E("KeyVer", _I(4008)),
            _E("KeyTime", _A("l", [self._ktime(t) for t, _ in keys])),
            _E("KeyValueFloat", _A("f", [v for _, v in keys])),
            # one attribute block for all keys: linear interpolation
            _E("KeyAttrFlags", _A("i", [260])),
            _E("KeyAttrDataFloat", _A("f", [0, 0, 255790911, 0])),
            _E("KeyAttrRefCount", _A("i", [len(keys)]))])

    def write(self, path, ascii=False):
        """Writes the binary file (ascii=True: the ASCII form of to_text)."""
        for first, second in self.merged_materials():
            sys.stderr.write("fbx_writer: materials %r and %r differ only in name; the importer "
                             "merges them into %r (%s)\n" % (first, second, first, path))
        directory = os.path.dirname(path)
        if directory:
            os.makedirs(directory, exist_ok=True)
        if ascii:
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(self.to_text())
        else:
            with open(path, "wb") as f:
                f.write(self.to_binary())


# -- the document's elements and their two encodings ------------------------------------------
#
# An element is a name, a list of typed values and, when it has braces in the ASCII form,
# a list of child elements (possibly empty: Assimp needs the braces of an AnimationLayer). A
# value is (code, value) with the binary format's type codes: I int32, L int64, D double,
# C bool, S string, N an object name (class, name), or an array code (i, l, d, f) with a list.

FBX_VERSION = 7400
_BINARY_MAGIC = b"Kaydara FBX Binary  \x00\x1a\x00"
_SENTINEL = bytes(13)  # the null record that ends a list of children (32-bit offsets)
_FOOTER_ID = b"\xfa\xbc\xab\x09\xd0\xc8\xd4\x66\xb1\x76\xfb\x83\x1c\xf7\x26\x7e"
_FOOTER_MAGIC = b"\xf8\x5a\x8c\x6a\xde\xf5\xd9\x7e\xec\xe9\x0c\xe3\x75\x8f\x29\x0b"


class _E:
    def __init__(self, name, *values, children=None):
        self.name = name
        self.values = values
        self.children = children


def _I(value):
    return ("I", int(value))


def _L(value):
    return ("L", int(value))


def _D(value):
    return ("D", float(value))


def _S(text):
    return ("S", str(text))


def _N(kind, name):
    return ("N", (kind, _name(name)))


def _A(code, values):
    return (code, list(values))


def _P(name, ptype, label, flags, *values):
    """A Properties70 entry; the value's type follows the property type as the FBX SDK writes
    it (Assimp reads int, enum and bool as int32 and KTime as int64 in binary files)."""
    if ptype in ("int", "enum", "bool"):
        typed = [_I(v) for v in values]
    elif ptype == "KTime":
        typed = [_L(v) for v in values]
    else:
        typed = [_D(v) for v in values]
    return _E("P", _S(name), _S(ptype), _S(label), _S(flags), *typed)


def _layer_element(element, name, mapping, reference, array_name, array):
    return _E(element, _I(0), children=[
        _E("Version", _I(101)), _E("Name", _S(name)),
        _E("MappingInformationType", _S(mapping)),
        _E("ReferenceInformationType", _S(reference)),
        _E(array_name, array)])


def _ascii_value(code, value):
    if code in ("I", "L"):
        return str(value)
    if code == "D":
        return _num(value)
    if code == "C":
        return "T" if value else "F"
    if code == "S":
        return '"%s"' % value
    return '"%s::%s"' % value  # N


def _ascii_element(w, element, indent):
    values = element.values
    if len(values) == 1 and values[0][0] in "ildf":
        code, array = values[0]
        text = [str(v) for v in array] if code in "il" else [_num(v) for v in array]
        w("%s%s: *%d {\n%s\ta: %s\n%s}\n"
          % (indent, element.name, len(array), indent, ",".join(text), indent))
        return
    line = ""
    for k, (code, value) in enumerate(values):
        if k:
            line += ", " if code in ("S", "N") else ","
        line += _ascii_value(code, value)
    if element.children is None:
        w("%s%s: %s\n" % (indent, element.name, line))
        return
    w("%s%s: %s {\n" % (indent, element.name, line))
    for child in element.children:
        _ascii_element(w, child, indent + "\t")
    w("%s}\n" % indent)


def _binary_value(code, value):
    if code == "I":
        return b"I" + struct.pack("<i", value)
    if code == "L":
        return b"L" + struct.pack("<q", value)
    if code == "D":
        return b"D" + struct.pack("<d", value)
    if code == "C":
        return b"C" + struct.pack("<?", value)
    if code in ("S", "N"):
        # an object name is stored as name, 0x00 0x01, class (the ASCII form's "Class::name")
        data = value.encode("utf-8") if code == "S" else (
            value[1].encode("utf-8") + b"\x00\x01" + value[0].encode("utf-8"))
        return b"S" + struct.pack("<I", len(data)) + data
    item = {"i": "i", "l": "q", "d": "d", "f": "f"}[code]
    data = struct.pack("<%d%s" % (len(value), item), *value)
    return code.encode("ascii") + struct.pack("<III", len(value), 0, len(data)) + data


def _binary_element(out, element):
    """Appends one record: end offset, value count, value bytes, name, values, children and
    the null record after them when the element has braces."""
    start = len(out)
    values = b"".join(_binary_value(code, value) for code, value in element.values)
    name = element.name.encode("ascii")
    out += bytes(12)  # end offset, value count, value length: filled in below
    out += struct.pack("<B", len(name)) + name + values
    if element.children is not None:
        for child in element.children:
            _binary_element(out, child)
        out += _SENTINEL
    if len(out) >= 1 << 32:
        raise ValueError("a binary FBX 7.4 file is limited to 4 GiB")
    out[start:start + 12] = struct.pack("<III", len(out), len(element.values), len(values))
