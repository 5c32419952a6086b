// The FBX 7.4 binary form: a 27-byte header, node records (end offset, property count and
// length, name, typed properties, nested records closed by a 13-byte null record), a null
// record closing the top level and the usual footer. Property types by their one-letter codes:
// I int32, L int64, D double, S string, and the arrays i, l, f, d (length, encoding 0, byte
// length, data). Object names are "Name\0\x01Class", the binary spelling of "Class::Name".
#include "level/fbx_scene.h"

#include <cmath>
#include <cstring>
#include <variant>

namespace {

// One frame at frameRate is 4618615800 ticks, a whole number, so key times given in whole frames
// convert without rounding.
constexpr std::int64_t ktimePerSecond = 46186158000;
constexpr double frameRate = 10.0;
constexpr double animationStart = 0.0;
// In frames, so the span lasts 17 s. It sets only the time span of the global settings and the
// animation stack; keys handed to animate() are not clipped to it.
constexpr double animationStop = 170.0;

// An aggregate of its own, so bare text does not convert to a Value by accident: strings go
// through str() or objectName(). The text may contain zero bytes.
struct StringValue {
    std::string text;
};
using Value =
    std::variant<std::int32_t, std::int64_t, double, StringValue, std::vector<std::int32_t>,
                 std::vector<std::int64_t>, std::vector<float>, std::vector<double>>;

// One node of the file's tree, built in memory first because its end offset and property length
// are known only once its contents have been written. The alternative held by each Value decides
// the type code in the file, hence the explicit std::int32_t casts at the calls.
struct Record {
    std::string name;
    std::vector<Value> values;
    std::vector<Record> children;
    // A block of its own even when empty, as the text form's "{ }": the importer requires one on
    // every object.
    bool block = false;

    // The reference points into this record's children vector, so the next add() on the same
    // parent may reallocate and leave it dangling. Fill a child completely before adding its
    // sibling; adding to the child itself does not move it.
    Record& add(std::string childName, std::vector<Value> childValues = {}) {
        children.push_back(Record{std::move(childName), std::move(childValues), {}, false});
        return children.back();
    }
};

Value str(const std::string& text) {
    return StringValue{text};
}
// "Key" of kind "Model" becomes 10 bytes: 3 of name, the two separators, 5 of class.
Value objectName(const std::string& name, const std::string& kind) {
    // The explicit length 2 keeps the zero byte; built from the bare literal, the separator would
    // be an empty string.
    return StringValue{name + std::string("\0\x01", 2) + kind};
}

// Multiplies before dividing: 170 frames give 785164686000 ticks. Products of this size are far
// below 2^53, so a double holds them exactly for whole frames; fractional frames round to the
// nearest tick.
std::int64_t ktime(double frames) {
    return std::int64_t(std::llround(frames * double(ktimePerSecond) / frameRate));
}

// The growing file image. Numbers are split by shifts, low byte first, so the result does not
// depend on the host's byte order: 7400 comes out as E8 1C 00 00. Everything appends except
// patch32, which fills in fields written earlier as placeholders.
class Bytes {
public:
    void u8(std::uint8_t v) { out.push_back(char(v)); }
    void u32(std::uint32_t v) {
        for (int k = 0; k < 4; ++k) u8(std::uint8_t(v >> (8 * k)));
    }
    void u64(std::uint64_t v) {
        for (int k = 0; k < 8; ++k) u8(std::uint8_t(v >> (8 * k)));
    }
    void f64(double v) {
        // Copying the bits keeps the exact value and avoids reading a double through a pointer of
        // another type.
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u64(bits);
    }
    void f32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void raw(const std::string& s) { out += s; }
    // Overwrites four bytes already written and never grows the buffer, so at + 4 must not exceed
    // size().
    void patch32(std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) out[at + k] = char(std::uint8_t(v >> (8 * k)));
    }
    std::size_t size() const { return out.size(); }
    std::string out;
};

// The byte length is computed from sizeof(T), so `write` must emit exactly that many bytes per
// element. Three doubles take 37 bytes: the code, three 4-byte fields and 24 bytes of data.
template <typename T, typename Write>
void array(Bytes& b, char code, const std::vector<T>& values, Write write) {
    b.u8(std::uint8_t(code));
    b.u32(std::uint32_t(values.size()));
    b.u32(0);  // not compressed
    b.u32(std::uint32_t(values.size() * sizeof(T)));
    for (const T& v : values) write(v);
}

// Writes the type code, then the payload. Signed integers pass through the unsigned type of the
// same width, which keeps their two's complement bits: -1 is stored as FF FF FF FF. Strings carry
// a length and no terminator, so the zero byte in an object name survives.
void value(Bytes& b, const Value& v) {
    if (const auto* i = std::get_if<std::int32_t>(&v)) {
        b.u8('I');
        b.u32(std::uint32_t(*i));
    } else if (const auto* l = std::get_if<std::int64_t>(&v)) {
        b.u8('L');
        b.u64(std::uint64_t(*l));
    } else if (const auto* d = std::get_if<double>(&v)) {
        b.u8('D');
        b.f64(*d);
    } else if (const auto* s = std::get_if<StringValue>(&v)) {
        b.u8('S');
        b.u32(std::uint32_t(s->text.size()));
        b.raw(s->text);
    } else if (const auto* ia = std::get_if<std::vector<std::int32_t>>(&v)) {
        array(b, 'i', *ia, [&](std::int32_t x) { b.u32(std::uint32_t(x)); });
    } else if (const auto* la = std::get_if<std::vector<std::int64_t>>(&v)) {
        array(b, 'l', *la, [&](std::int64_t x) { b.u64(std::uint64_t(x)); });
    } else if (const auto* fa = std::get_if<std::vector<float>>(&v)) {
        array(b, 'f', *fa, [&](float x) { b.f32(x); });
    } else if (const auto* da = std::get_if<std::vector<double>>(&v)) {
        array(b, 'd', *da, [&](double x) { b.f64(x); });
    }
}

// The same 13 bytes as a record's fixed fields (three 4-byte numbers and the name length), all
// zero. The zero end offset tells a reader that the list of records ends here.
void nullRecord(Bytes& b) {
    for (int k = 0; k < 13; ++k) b.u8(0);
}

// Writes a record and, recursively, its children. End offsets are absolute positions in the file,
// so the buffer must hold the file from its first byte. A record "Count" with one int32 takes 13 +
// 5 + 5 = 23 bytes; starting at byte 27 it stores end offset 50 and property length 5. Offsets
// have 32 bits and the name length 8, so the file must stay below 4 GiB and names within 255
// bytes.
void record(Bytes& b, const Record& r) {
    const std::size_t start = b.size();
    b.u32(0);  // end offset, patched below
    b.u32(std::uint32_t(r.values.size()));
    b.u32(0);  // property list length, patched below
    b.u8(std::uint8_t(r.name.size()));
    b.raw(r.name);
    // Taken after the name, so the patched length covers the properties alone, neither the name
    // nor the nested records.
    const std::size_t valuesStart = b.size();
    for (const Value& v : r.values) value(b, v);
    // The property length is the third 4-byte field, hence 8 bytes past the start.
    b.patch32(start + 8, std::uint32_t(b.size() - valuesStart));
    for (const Record& child : r.children) record(b, child);
    // A record with children, or with nothing at all, closes with a null record.
    if (!r.children.empty() || r.values.empty() || r.block) nullRecord(b);
    // Patched last, after any closing null record, so the offset points to where the next sibling
    // begins.
    b.patch32(start, std::uint32_t(b.size()));
}

// P: "name", "type", "label", "flags", values...
void property(Record& p70, const std::string& name, const std::string& type,
              const std::string& label, const std::string& flags, std::vector<Value> values) {
    // The four describing strings come first in the same property list as the values, so a vector
    // property ends up with seven entries.
    std::vector<Value> all{str(name), str(type), str(label), str(flags)};
    for (Value& v : values) all.push_back(std::move(v));
    p70.add("P", std::move(all));
}

void vectorProperty(Record& p70, const std::string& name, const std::string& type,
                    const std::string& label, const glm::dvec3& v) {
    property(p70, name, type, label, "A", {v.x, v.y, v.z});
}

}  // namespace

// Sums a term per edge, so concave and slightly bent polygons work as well as triangles. The sum
// is twice the area along the normal: the unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) sums to
// (0,0,2) and gives (0,0,1). Reversing the corner order flips the result.
glm::dvec3 polygonNormal(const std::vector<glm::dvec3>& points) {
    glm::dvec3 n(0.0);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const glm::dvec3& a = points[k];
        // The modulo joins the last corner back to the first; without that closing edge the sum
        // would depend on where the polygon starts.
        const glm::dvec3& b = points[(k + 1) % points.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Avoids dividing by zero, which would put NaNs into the result. An empty point list also ends
    // here.
    return length == 0.0 ? glm::dvec3(0.0) : n / length;
}

// One counter serves every kind of object, so an id is unique across the scene. The stack and
// layer take 1000001 and 1000002 when the scene is constructed, so the first object created gets
// 1000003. Zero is never issued, which leaves it free to mean the root or "no texture".
FbxScene::Id FbxScene::nextId() {
    return ++lastId;
}

FbxScene::Id FbxScene::material(const std::string& name, const glm::dvec3& diffuse,
                                std::optional<double> shininess,
                                const std::string& diffuseTexture) {
    Material m{nextId(), name, diffuse, shininess, 0, ""};
    // The texture's id is drawn only when there is a file, right after the material's own, so
    // adding a texture shifts the ids of everything created later.
    if (!diffuseTexture.empty()) {
        m.texture = nextId();
        m.textureFile = diffuseTexture;
    }
    materials.push_back(m);
    return m.id;
}

// Returns the node's id, not the geometry's, so the result can serve as a parent or be passed to
// animate(). The material and a non-zero parent must be ids this scene returned: they go into the
// connections as given.
FbxScene::Id FbxScene::mesh(const std::string& name, FbxMeshData data, Id materialId,
                            const glm::dvec3& translation, Id parent) {
    const Id nodeId = nextId();
    nodes.push_back({nodeId, name, "Mesh", translation, parent});
    // The geometry takes the id after its node's and remembers the node, which is how binary()
    // connects the two.
    geometries.push_back({nextId(), name, std::move(data), nodeId, materialId});
    return nodeId;
}

FbxScene::Id FbxScene::node(const std::string& name, Id parent) {
    const Id nodeId = nextId();
    nodes.push_back({nodeId, name, "Null", glm::dvec3(0.0), parent});
    return nodeId;
}

// The position belongs to the node and the colour to the light attribute; binary() joins them by
// the node's id. A light sits directly under the root.
FbxScene::Id FbxScene::pointLight(const std::string& name, const glm::dvec3& colour,
                                  const glm::dvec3& position) {
    const Id nodeId = nextId();
    nodes.push_back({nodeId, name, "Light", position, 0});
    lights.push_back({nextId(), nodeId, colour});
    return nodeId;
}

// Keys must not be empty, since binary() reads the first one for the default values. They are
// written in the order given, so pass them by ascending time. The ids go to the X, Y and Z curves
// first, then to the curve node.
void FbxScene::animate(Id nodeId, std::vector<std::pair<double, glm::dvec3>> translationKeys) {
    Animation a;
    a.node = nodeId;
    a.curves[0] = nextId();
    a.curves[1] = nextId();
    a.curves[2] = nextId();
    a.curveNode = nextId();
    a.keys = std::move(translationKeys);
    animations.push_back(std::move(a));
}

// Builds the whole record tree, then serialises it in one pass. Nothing in the scene changes, so
// repeated calls give the same bytes and more objects may be added in between.
std::string FbxScene::binary() const {
    std::vector<Record> top;

    Record header{"FBXHeaderExtension", {}, {}, true};
    header.add("FBXHeaderVersion", {std::int32_t(1003)});
    header.add("FBXVersion", {std::int32_t(7400)});
    header.add("Creator", {str("Umbravault level generator")});
    // The list receives a copy, so a section must be complete before it is pushed; the same holds
    // for the sections below.
    top.push_back(header);

    Record global{"GlobalSettings", {}, {}, true};
    global.add("Version", {std::int32_t(1000)});
    Record& g70 = global.add("Properties70");
    for (const auto& [name, v] :
         std::vector<std::pair<const char*, int>>{{"UpAxis", 1},
                                                  {"UpAxisSign", 1},
                                                  {"FrontAxis", 2},
                                                  {"FrontAxisSign", 1},
                                                  {"CoordAxis", 0},
                                                  {"CoordAxisSign", 1},
                                                  {"OriginalUpAxis", 1},
                                                  {"OriginalUpAxisSign", 1}}) {
        property(g70, name, "int", "Integer", "", {std::int32_t(v)});
    }
    property(g70, "UnitScaleFactor", "double", "Number", "", {1.0});
    property(g70, "OriginalUnitScaleFactor", "double", "Number", "", {1.0});
    property(g70, "TimeMode", "enum", "", "", {std::int32_t(14)});
    property(g70, "CustomFrameRate", "double", "Number", "", {frameRate});
    property(g70, "TimeSpanStart", "KTime", "Time", "", {ktime(animationStart)});
    property(g70, "TimeSpanStop", "KTime", "Time", "", {ktime(animationStop)});
    top.push_back(global);

    // The counts declared here must agree with the objects written further down. A new kind of
    // object needs an entry here as well as its own loop.
    std::vector<std::pair<const char*, std::size_t>> counts = {
        {"GlobalSettings", 1},          {"Model", nodes.size()}, {"Geometry", geometries.size()},
        {"Material", materials.size()}, {"Texture", 0},          {"NodeAttribute", lights.size()}};
    // Index 4 is the Texture entry above, so the order of the table matters. Materials without a
    // texture add nothing.
    for (const Material& m : materials) counts[4].second += m.texture != 0 ? 1 : 0;
    if (!animations.empty()) {
        counts.push_back({"AnimationStack", 1});
        counts.push_back({"AnimationLayer", 1});
        counts.push_back({"AnimationCurveNode", animations.size()});
        counts.push_back({"AnimationCurve", animations.size() * 3});
    }
    Record definitions{"Definitions", {}, {}, true};
    definitions.add("Version", {std::int32_t(100)});
    // One textured material on one mesh, without lights or animation, totals 5: settings, model,
    // geometry, material and texture.
    std::size_t total = 0;
    for (const auto& c : counts) total += c.second;
    definitions.add("Count", {std::int32_t(total)});
    for (const auto& [kind, n] : counts) {
        // Kinds with no objects get no entry; they add zero to the total anyway.
        if (n == 0) continue;
        definitions.add("ObjectType", {str(kind)}).add("Count", {std::int32_t(n)});
    }
    top.push_back(definitions);

    Record objects{"Objects", {}, {}, true};
    // Filled alongside the objects but kept as a separate section. Links go by id, so a connection
    // may name an object whose record comes later.
    Record connections{"Connections", {}, {}, true};
    // "OO" ties an object to its parent object, while "OP" below ties it to one named property of
    // the parent.
    const auto oo = [&](Id child, Id parent) { connections.add("C", {str("OO"), child, parent}); };
    const auto op = [&](Id child, Id parent, const std::string& what) {
        connections.add("C", {str("OP"), child, parent, str(what)});
    };

    for (const Geometry& g : geometries) {
        Record& r = objects.add("Geometry", {g.id, objectName(g.name, "Geometry"), str("Mesh")});
        // The inner braces at the add() calls make one array property of the whole vector, not one
        // property per number.
        std::vector<double> vertices;
        for (const glm::dvec3& p : g.data.positions) {
            vertices.insert(vertices.end(), {p.x, p.y, p.z});
        }
        r.add("Vertices", {vertices});
        std::vector<std::int32_t> indices;
        for (const std::vector<int>& polygon : g.data.polygons) {
            for (std::size_t k = 0; k + 1 < polygon.size(); ++k) indices.push_back(polygon[k]);
            // The negative index is what marks the end of a polygon: the quad 0, 1, 2, 3 is stored
            // as 0, 1, 2, -4. The minus one lets corner 0 be marked too. Polygons must have at
            // least one corner, as back() needs one.
            indices.push_back(-polygon.back() - 1);  // the last corner is stored as ~i
        }
        r.add("PolygonVertexIndex", {indices});
        r.add("GeometryVersion", {std::int32_t(124)});
        // "ByPolygonVertex" with "Direct" means the n-th normal belongs to the n-th entry of
        // PolygonVertexIndex, with no index array between. Six quads therefore need 24 normals,
        // and as many uvs in the layer below.
        Record& normals = r.add("LayerElementNormal", {std::int32_t(0)});
        normals.add("Version", {std::int32_t(101)});
        normals.add("Name", {str("")});
        normals.add("MappingInformationType", {str("ByPolygonVertex")});
        normals.add("ReferenceInformationType", {str("Direct")});
        std::vector<double> n;
        for (const glm::dvec3& v : g.data.normals) n.insert(n.end(), {v.x, v.y, v.z});
        normals.add("Normals", {n});
        Record& uv = r.add("LayerElementUV", {std::int32_t(0)});
        uv.add("Version", {std::int32_t(101)});
        uv.add("Name", {str("UVMap")});
        uv.add("MappingInformationType", {str("ByPolygonVertex")});
        uv.add("ReferenceInformationType", {str("Direct")});
        std::vector<double> u;
        for (const glm::dvec2& v : g.data.uvs) u.insert(u.end(), {v.x, v.y});
        uv.add("UV", {u});
        // One entry covers all polygons: index 0 is the single material connected to the mesh's
        // node further down.
        Record& mat = r.add("LayerElementMaterial", {std::int32_t(0)});
        mat.add("Version", {std::int32_t(101)});
        mat.add("Name", {str("")});
        mat.add("MappingInformationType", {str("AllSame")});
        mat.add("ReferenceInformationType", {str("IndexToDirect")});
        mat.add("Materials", {std::vector<std::int32_t>{0}});
        // The layer groups the three elements above, each referred to by its type and its index 0.
        Record& layer = r.add("Layer", {std::int32_t(0)});
        layer.add("Version", {std::int32_t(100)});
        for (const char* element :
             {"LayerElementNormal", "LayerElementMaterial", "LayerElementUV"}) {
            Record& e = layer.add("LayerElement");
            e.add("Type", {str(element)});
            e.add("TypedIndex", {std::int32_t(0)});
        }
        oo(g.id, g.node);
    }
    for (const Node& node : nodes) {
        Record& r = objects.add("Model", {node.id, objectName(node.name, "Model"), str(node.kind)});
        r.add("Version", {std::int32_t(232)});
        Record& p70 = r.add("Properties70");
        property(p70, "RotationActive", "bool", "", "", {std::int32_t(1)});
        property(p70, "InheritType", "enum", "", "", {std::int32_t(1)});
        // Only the translation varies between nodes; rotation and scaling are written as identity.
        vectorProperty(p70, "Lcl Translation", "Lcl Translation", "", node.translation);
        vectorProperty(p70, "Lcl Rotation", "Lcl Rotation", "", glm::dvec3(0.0));
        vectorProperty(p70, "Lcl Scaling", "Lcl Scaling", "", glm::dvec3(1.0));
        r.add("Shading", {std::int32_t(1)});
        r.add("Culling", {str("CullingOff")});
        oo(node.id, node.parent);
    }
    // A material shared by several meshes is written once as an object but connected once per
    // mesh.
    for (const Geometry& g : geometries) oo(g.material, g.node);
    for (const Material& m : materials) {
        Record& r = objects.add("Material", {m.id, objectName(m.name, "Material"), str("")});
        r.add("Version", {std::int32_t(102)});
        r.add("ShadingModel", {str("phong")});
        r.add("MultiLayer", {std::int32_t(0)});
        Record& p70 = r.add("Properties70");
        vectorProperty(p70, "DiffuseColor", "Color", "", m.diffuse);
        property(p70, "DiffuseFactor", "Number", "", "A", {1.0});
        // Left out entirely when not set, rather than written as zero.
        if (m.shininess) property(p70, "ShininessExponent", "Number", "", "A", {*m.shininess});
    }
    for (const Material& m : materials) {
        // Skips materials without a file. Two materials naming the same file each get a Texture
        // object of their own, matching the count made above.
        if (m.texture == 0) continue;
        Record& r =
            objects.add("Texture", {m.texture, objectName(m.textureFile, "Texture"), str("")});
        r.add("Type", {str("TextureVideoClip")});
        r.add("Version", {std::int32_t(202)});
        r.add("TextureName", {objectName(m.textureFile, "Texture")});
        r.add("Media", {objectName(m.textureFile, "Video")});
        r.add("FileName", {str(m.textureFile)});
        r.add("RelativeFilename", {str(m.textureFile)});
        op(m.texture, m.id, "DiffuseColor");
    }
    for (const Light& light : lights) {
        std::string name;
        // The light keeps only its node's id, so the name is looked up; ids are unique, so at most
        // one node matches.
        for (const Node& node : nodes) {
            if (node.id == light.node) name = node.name;
        }
        Record& r = objects.add("NodeAttribute",
                                {light.id, objectName(name, "NodeAttribute"), str("Light")});
        Record& p70 = r.add("Properties70");
        property(p70, "LightType", "enum", "", "", {std::int32_t(0)});
        vectorProperty(p70, "Color", "Color", "", light.colour);
        property(p70, "Intensity", "Number", "", "A", {3000.0});
        property(p70, "DecayType", "enum", "", "", {std::int32_t(0)});
        r.add("TypeFlags", {str("Light")});
        r.add("GeometryVersion", {std::int32_t(124)});
        oo(light.id, light.node);
    }
    // The same condition as for the counts above: a scene without keys has neither stack nor
    // layer, though their ids stay reserved.
    if (!animations.empty()) {
        Record& stack =
            objects.add("AnimationStack", {stackId, objectName("Take 001", "AnimStack"), str("")});
        Record& s70 = stack.add("Properties70");
        property(s70, "LocalStart", "KTime", "Time", "", {ktime(animationStart)});
        property(s70, "LocalStop", "KTime", "Time", "", {ktime(animationStop)});
        property(s70, "ReferenceStart", "KTime", "Time", "", {ktime(animationStart)});
        property(s70, "ReferenceStop", "KTime", "Time", "", {ktime(animationStop)});
        // The layer has values but no children, so without the flag record() would not close it
        // with a null record.
        objects.add("AnimationLayer", {layerId, objectName("BaseLayer", "AnimLayer"), str("")})
            .block = true;
        oo(layerId, stackId);
        static const char* axes[3] = {"X", "Y", "Z"};
        for (const Animation& a : animations) {
            Record& cn = objects.add("AnimationCurveNode",
                                     {a.curveNode, objectName("T", "AnimCurveNode"), str("")});
            Record& c70 = cn.add("Properties70");
            // The first key's value doubles as the resting value of each channel.
            for (int k = 0; k < 3; ++k) {
                property(c70, std::string("d|") + axes[k], "Number", "", "A",
                         {a.keys.front().second[k]});
            }
            oo(a.curveNode, layerId);
            // Makes the curve node drive the translation of the animated node; the layer
            // connection before it places the curve node in the take.
            op(a.curveNode, a.node, "Lcl Translation");
            // All three curves carry the same key times, each with one component of the key
            // values, narrowed to float.
            for (int k = 0; k < 3; ++k) {
                Record& curve = objects.add("AnimationCurve",
                                            {a.curves[k], objectName("", "AnimCurve"), str("")});
                curve.add("Default", {a.keys.front().second[k]});
                curve.add("KeyVer", {std::int32_t(4008)});
                std::vector<std::int64_t> times;
                std::vector<float> values;
                for (const auto& [time, v] : a.keys) {
                    times.push_back(ktime(time));
                    values.push_back(float(v[k]));
                }
                curve.add("KeyTime", {times});
                curve.add("KeyValueFloat", {values});
                curve.add("KeyAttrFlags", {std::vector<std::int32_t>{260}});  // linear
                curve.add("KeyAttrDataFloat", {std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}});
                // The keys share the one set of attributes above, and this count says how many use
                // it: five keys are written as one flag entry and a count of 5.
                curve.add("KeyAttrRefCount",
                          {std::vector<std::int32_t>{std::int32_t(times.size())}});
                // The channel name must match the "d|X", "d|Y" or "d|Z" property written on the
                // curve node.
                op(a.curves[k], a.curveNode, std::string("d|") + axes[k]);
            }
        }
    }
    top.push_back(objects);
    top.push_back(connections);

    Bytes b;
    // The length is explicit because the text contains zero bytes. These 23 bytes and the 4-byte
    // version make up the 27-byte header, which must come before any record since the offsets
    // count from the start of the file.
    b.raw(std::string("Kaydara FBX Binary  \0\x1a\0", 23));
    b.u32(7400);
    for (const Record& r : top) record(b, r);
    // Closes the list of top-level records, as a null record closes nested ones.
    nullRecord(b);
    // The footer: an id block, padding to 16 bytes, the version and the closing magic.
    static const unsigned char footerId[16] = {0xfa, 0xbc, 0xab, 0x09, 0xd0, 0xc8, 0xd4, 0x66,
                                               0xb1, 0x76, 0xfb, 0x83, 0x1c, 0xf7, 0x26, 0x7e};
    for (unsigned char c : footerId) b.u8(c);
    // These four bytes come before the padding and count towards it. With 1000 bytes written by
    // then, 8 more zeros follow; at a multiple of 16 none do.
    b.u32(0);
    while (b.size() % 16 != 0) b.u8(0);
    b.u32(7400);
    for (int k = 0; k < 120; ++k) b.u8(0);
    static const unsigned char footerMagic[16] = {0xf8, 0x5a, 0x8c, 0x6a, 0xde, 0xf5, 0xd9, 0x7e,
                                                  0xec, 0xe9, 0x0c, 0xe3, 0x75, 0x8f, 0x29, 0x0b};
    for (unsigned char c : footerMagic) b.u8(c);
    return b.out;
}
