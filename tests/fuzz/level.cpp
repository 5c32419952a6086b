// Fuzz target of the level description reader: every input is a level.ini read with
// readLevelDescription. Whatever the bytes, the reader either refuses them with exactly one line
// ("ERROR: Level '<path>' is not offered: <reason>.") or accepts them silently with a
// description that keeps every rule of the format: a name of lower-case letters, digits and _, a
// printable title, paths that stay below the assets tree, finite coordinates within 100000, a
// pitch within 1.5, zones and area boxes with each low corner below its high one, a route with
// one take and the escape last, waits and rides with 0 <= FROM < TO, at least two views whose eye
// is not the point looked at, at least one area, portals between two different known areas on a
// rectangle flat along its axis.
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "level/level_description.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

const fuzz::InputFile input("level");

void check(bool condition, const char* what) {
    fuzz::expect(condition, "readLevelDescription", what);
}

bool coordinate(float v) {
    return std::isfinite(v) && std::fabs(v) <= 100000.0f;
}
bool coordinates(const glm::vec3& p) {
    return coordinate(p.x) && coordinate(p.y) && coordinate(p.z);
}
bool properBox(const LevelBox& b) {
    return coordinates(b.min) && coordinates(b.max) && b.min.x < b.max.x && b.min.y < b.max.y &&
           b.min.z < b.max.z;
}
bool name(const std::string& text) {
    if (text.empty() || text.size() > 40) return false;
    for (char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

void checkAccepted(const LevelDescription& d) {
    check(d.path == input.path(), "the description's path is not the one read");
    check(name(d.name), "a level name outside the rule");
    check(!d.title.empty() && d.title.size() <= 60, "a title of the wrong length");
    for (char c : d.title) check(c >= 32 && c < 127, "a title with a character not printable");
    for (const std::string* path : {&d.textures, &d.files.main, &d.files.side, &d.files.platforms,
                                    &d.files.lights, &d.files.key}) {
        check(isContainedPath(*path), "a path that leaves the assets tree");
        const std::string wrapped = "/" + *path + "/";
        check(wrapped.find("/../") == std::string::npos &&
                  wrapped.find("/./") == std::string::npos &&
                  wrapped.find("//") == std::string::npos && path->find('\\') == std::string::npos,
              "a path with a '..', '.' or empty part or a backslash");
        check(!path->empty() && path->front() != '/', "an empty or absolute path");
    }
    check(coordinates(d.spawn), "a spawn not finite or beyond the world");
    check(std::isfinite(d.yaw), "a yaw not finite");
    check(std::isfinite(d.pitch) && std::fabs(d.pitch) <= 1.5f, "a pitch beyond 1.5");
    check(properBox(d.keyZone) && properBox(d.doorZone), "a zone that is not a box");

    check(!d.route.empty(), "an empty route");
    int takes = 0;
    for (std::size_t i = 0; i < d.route.size(); ++i) {
        const RouteStep& s = d.route[i];
        if (s.kind == RouteStep::Kind::take) ++takes;
        if (s.kind == RouteStep::Kind::escape) {
            check(i + 1 == d.route.size(), "a step after the escape");
        }
        check(std::isfinite(s.point.x) && std::isfinite(s.point.y), "a step's point not finite");
        check(!s.foot || coordinate(*s.foot), "a step's floor not finite");
        if (s.kind == RouteStep::Kind::wait || s.kind == RouteStep::Kind::ride) {
            check(!s.platform.empty(), "a wait or ride without a platform");
            check(s.from >= 0.0f && s.from < s.to && std::isfinite(s.to),
                  "a platform window out of order");
        }
        const bool needsFoot = s.kind == RouteStep::Kind::land || s.kind == RouteStep::Kind::drop ||
                               s.kind == RouteStep::Kind::ride || s.kind == RouteStep::Kind::jump;
        check(!needsFoot || s.foot.has_value(), "a step without the floor it ends on");
    }
    check(takes == 1, "a route that does not take the key exactly once");
    check(d.route.back().kind == RouteStep::Kind::escape, "a route that does not end in escape");

    check(d.views.size() >= 2, "fewer than two views");
    for (const LevelView& v : d.views) {
        check(coordinates(v.eye) && coordinates(v.target), "a view not finite");
        check(v.eye != v.target, "a view looking at its own eye");
    }
    check(!d.areas.empty(), "no area");
    for (const LevelArea& a : d.areas) {
        check(name(a.name), "an area name outside the rule");
        check(!a.boxes.empty(), "an area without a box");
        for (const LevelBox& b : a.boxes) check(properBox(b), "an area box that is not a box");
    }
    for (const LevelPortal& p : d.portals) {
        check(name(p.name), "a portal name outside the rule");
        check(p.areas[0] != p.areas[1], "a portal from an area to itself");
        for (int a : p.areas)
            check(a >= 0 && std::size_t(a) < d.areas.size(), "a portal to no area");
        check(p.axis >= 0 && p.axis < 3, "a portal without an axis");
        const LevelBox& r = p.rectangle;
        check(coordinates(r.min) && coordinates(r.max), "a portal not finite");
        for (int k = 0; k < 3; ++k) {
            check(k == p.axis ? r.min[k] == r.max[k] : r.min[k] < r.max[k],
                  "a portal rectangle not flat along its axis");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    input.write(data, size);
    std::ostringstream log;
    const std::optional<LevelDescription> d = readLevelDescription(input.path(), log);
    const std::string line = log.str();
    if (d) {
        check(line.empty(), "a line printed for a description it accepted");
        checkAccepted(*d);
        return 0;
    }
    const std::string start = "ERROR: Level '" + input.path() + "' is not offered: ";
    check(line.compare(0, start.size(), start) == 0, "a refusal that does not name the file");
    check(line.size() > start.size() + 2 && line.compare(line.size() - 2, 2, ".\n") == 0,
          "a refusal that is not one finished line");
    check(line.find('\n') == line.size() - 1, "a refusal of more than one line");
    return 0;
}
