// Reads a level description, refusing it at the first value that cannot work. inih's INIReader
// gives the values; its parser's own walk over the same text lists the sections and keys in
// order, so a key the description does not know, a key given twice or a gap in a numbered list
// is refused instead of silently ignored: the file is written by hand as often as by a tool.
#include "level/level_description.h"

#include <INIReader.h>
#include <ini.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "io/readable_file.h"

namespace {

// 1 MiB, 2^20 = 1048576 bytes. The limit goes to ReadableFile::open, and the refusal for a larger
// file spells out "1 MiB" by hand, so the two change together.
constexpr std::uint64_t largestDescription = std::uint64_t(1) << 20;
// number() holds every token to this bound, so it limits yaw and the platform clock window as well
// as positions. The message in point() repeats the figure.
constexpr double largestCoordinate = 100000.0;
// Holds for the level's own name and for the NAME of [area.NAME] and [portal.NAME], since all go
// through isName(). The level name's refusal repeats the 40.
constexpr std::size_t longestName = 40;
constexpr std::size_t longestTitle = 60;
constexpr float steepestPitch = 1.5f;

// A refusal on its way out of the reader: the reason, without the file.
struct Refusal {
    std::string reason;
};

// One key as the parser met it. The value is left out, because checkLayout judges only which keys
// exist and in what order; values come from Reader.
struct Entry {
    std::string section;  // lower case, as INIReader keys it
    std::string name;     // lower case
};

std::string lowered(std::string text) {
    // tolower is undefined for negative values other than EOF, and a char above 127 may be
    // negative, hence the cast.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// inih's handler, called for a key and its value; `user` is the vector given to ini_parse_string.
// Returning 0 would make inih report an error on that line, so it returns 1 and leaves all
// judgement to checkLayout.
int listEntry(void* user, const char* section, const char* name, const char*) {
    static_cast<std::vector<Entry>*>(user)->push_back({lowered(section), lowered(name)});
    return 1;
}

// Splits on runs of white space, so extra blanks between numbers do no harm and a blank value
// gives an empty list. Callers must check the size before indexing.
std::vector<std::string> tokens(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string token; in >> token;) out.push_back(token);
    return out;
}

// A dot is not among the accepted characters, so [area.a.b] fails here: its NAME would be "a.b".
bool isName(const std::string& text) {
    if (text.empty() || text.size() > longestName) return false;
    for (char c : text) {
        if (!(std::islower(static_cast<unsigned char>(c)) ||
              std::isdigit(static_cast<unsigned char>(c)) || c == '_')) {
            return false;
        }
    }
    return true;
}

// Accepts a token only if strtod uses all of it: "12abc" stops at the "a" and gives nothing, while
// "1e3" gives 1000. Infinity and NaN are refused, and the bound itself is accepted.
std::optional<double> number(const std::string& token) {
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    if (end != token.c_str() + token.size() || errno == ERANGE || !std::isfinite(value) ||
        std::fabs(value) > largestCoordinate) {
        return std::nullopt;
    }
    return value;
}

// "name" for a key "nameN" (N from 1, no leading zero), with N in `index`.
bool numberedKey(const std::string& key, const std::string& prefix, int& index) {
    // The key must be longer than the prefix, so a bare "step" fails and digits[0] below exists.
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string digits = key.substr(prefix.size());
    // Four digits keep atoi well within an int. Refusing a leading zero stops "step1" and "step01"
    // from both meaning 1.
    if (digits.size() > 4 || digits[0] == '0') return false;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    index = std::atoi(digits.c_str());
    return true;
}

// The parsed text with getters that either return a value fit for use or throw a Refusal, so
// readDescription can use results without checking them again.
class Reader {
public:
    explicit Reader(const std::string& text) : ini(text.data(), text.size()) {}

    // The value of [section] key exactly as written (continuation lines joined by spaces).
    std::string raw(const std::string& section, const std::string& key) const {
        // An absent key reads as an empty string here; required() and angle() ask has() first to
        // tell the two apart. Newlines become blanks so that a refusal quoting the value stays on
        // one line.
        std::string text = ini.Get(section, key, "");
        for (char& c : text) {
            if (c == '\n') c = ' ';
        }
        return text;
    }
    bool has(const std::string& section, const std::string& key) const {
        return ini.HasValue(section, key);
    }

    // Because this cannot return, callers may use a value straight after the test that leads here,
    // as numbers() does with *v. The message quotes the value as raw() gives it.
    [[noreturn]] void refuse(const std::string& section, const std::string& key,
                             const std::string& needs) const {
        throw Refusal{"[" + section + "] " + key + " = " + raw(section, key) +
                      " cannot work (needs " + needs + ")"};
    }

    // Refuses only an absent key. A key written with nothing after it passes as an empty string
    // and is left to the caller's own rule.
    std::string required(const std::string& section, const std::string& key) const {
        if (!has(section, key)) throw Refusal{"[" + section + "] " + key + " is missing"};
        return raw(section, key);
    }

    // Returns exactly `count` values in written order, so callers index the result freely. Two
    // numbers where three are needed are refused, as are four.
    std::vector<double> numbers(const std::string& section, const std::string& key,
                                std::size_t count, const std::string& needs) const {
        const std::vector<std::string> words = tokens(required(section, key));
        if (words.size() != count) refuse(section, key, needs);
        std::vector<double> values;
        for (const std::string& word : words) {
            const std::optional<double> v = number(word);
            if (!v) refuse(section, key, needs);
            values.push_back(*v);
        }
        return values;
    }

    // Narrowing to float costs precision far from the origin: near 100000 neighbouring floats are
    // about 0.008 apart.
    glm::vec3 point(const std::string& section, const std::string& key) const {
        const std::vector<double> v =
            numbers(section, key, 3, "three numbers from -100000 to 100000: x y z");
        return glm::vec3(float(v[0]), float(v[1]), float(v[2]));
    }

    // Six numbers: the low corner then the high one. `flatAxis` of -1: below on every axis;
    // otherwise the corners agree on exactly one axis and are apart on the two others.
    LevelBox box(const std::string& section, const std::string& key, bool flat,
                 int* flatAxis = nullptr) const {
        const std::string needs =
            flat ? "x0 y0 z0 x1 y1 z1 of a rectangle: equal on one axis, lower then higher on "
                   "the two others"
                 : "x0 y0 z0 x1 y1 z1, each first number below its second";
        const std::vector<double> v = numbers(section, key, 6, needs);
        LevelBox b;
        b.min = glm::vec3(float(v[0]), float(v[1]), float(v[2]));
        b.max = glm::vec3(float(v[3]), float(v[4]), float(v[5]));
        // Corners are compared after narrowing to float, so 0.1 and 0.1000000001 count as equal.
        // Example: "0 0 5 4 3 5" is lower then higher on x and y and equal on z, giving equal = 2
        // and equalCount = 1: a rectangle with axis 2, but no box.
        int equal = -1, equalCount = 0;
        for (int k = 0; k < 3; ++k) {
            if (b.min[k] == b.max[k]) {
                equal = k;
                ++equalCount;
            } else if (b.min[k] > b.max[k]) {
                refuse(section, key, needs);
            }
        }
        if (flat ? equalCount != 1 : equalCount != 0) refuse(section, key, needs);
        if (flatAxis) *flatAxis = equal;
        return b;
    }

    // Judges the text alone and keeps blanks inside the path. Whether the file or folder exists is
    // tested later, in readLevelGeometryBelow.
    std::string path(const std::string& section, const std::string& key) const {
        const std::string text = required(section, key);
        if (!isContainedPath(text)) {
            refuse(section, key,
                   "a path below the assets tree: relative, without '..', '.', empty parts, "
                   "backslashes or control characters");
        }
        return text;
    }

    // A missing angle means 0, but a key present without a value is refused. A `limit` of 0 means
    // no limit beyond number()'s own: 1.6 passes as yaw and fails as pitch.
    float angle(const std::string& section, const std::string& key, float limit) const {
        if (!has(section, key)) return 0.0f;
        const std::vector<std::string> words = tokens(raw(section, key));
        const std::string needs = limit > 0.0f ? "radians from -1.5 to 1.5" : "radians";
        double value = 0.0;
        if (words.size() == 1) {
            if (const std::optional<double> v = number(words[0]))
                value = *v;
            else
                refuse(section, key, needs);
        } else {
            refuse(section, key, needs);
        }
        if (limit > 0.0f && std::fabs(value) > limit) refuse(section, key, needs);
        return float(value);
    }

private:
    INIReader ini;
};

// The verb and the word count together choose the branch, so a known verb with too few or too many
// words falls through to the last refusal. "walk 3 -4 0.5" gives point (3, -4) and foot 0.5; "walk
// 3 -4" leaves foot empty.
RouteStep routeStep(const Reader& reader, const std::string& key) {
    const std::string text = reader.required("route", key);
    const std::vector<std::string> w = tokens(text);
    const std::string needs =
        "land FOOT, walk X Z [FOOT], drop X Z FOOT, board X Z, wait PLATFORM FROM TO, ride "
        "PLATFORM FROM TO FOOT, jump X Z FOOT, take or escape, with FROM from 0 below TO";
    // Has to come before w[0] is read below.
    if (w.empty()) reader.refuse("route", key, needs);
    RouteStep step;
    step.text = text;
    // Reads w[i] without a range check; the word count tested in the branch guarantees that the
    // index exists.
    const auto numberAt = [&](std::size_t i) {
        const std::optional<double> v = number(w[i]);
        if (!v) reader.refuse("route", key, needs);
        return float(*v);
    };
    const std::string& verb = w[0];
    const std::size_t n = w.size();
    if (verb == "land" && n == 2) {
        step.kind = RouteStep::Kind::land;
        step.foot = numberAt(1);
    } else if (verb == "walk" && (n == 3 || n == 4)) {
        step.kind = RouteStep::Kind::walk;
        step.point = {numberAt(1), numberAt(2)};
        if (n == 4) step.foot = numberAt(3);
    } else if ((verb == "drop" || verb == "jump") && n == 4) {
        step.kind = verb == "drop" ? RouteStep::Kind::drop : RouteStep::Kind::jump;
        step.point = {numberAt(1), numberAt(2)};
        step.foot = numberAt(3);
    } else if (verb == "board" && n == 3) {
        step.kind = RouteStep::Kind::board;
        step.point = {numberAt(1), numberAt(2)};
    } else if ((verb == "wait" && n == 4) || (verb == "ride" && n == 5)) {
        step.kind = verb == "wait" ? RouteStep::Kind::wait : RouteStep::Kind::ride;
        // One word, kept in the case it was written in, unlike section and key names. It is not
        // compared with the platform file here, since this reader sees only the description's
        // text.
        step.platform = w[1];
        if (step.platform.empty() || step.platform.size() > 64) reader.refuse("route", key, needs);
        step.from = numberAt(2);
        step.to = numberAt(3);
        // The window must have some length: "wait lift 2 2" is refused, "wait lift 0 2" is
        // accepted.
        if (!(step.from >= 0.0f && step.from < step.to)) reader.refuse("route", key, needs);
        if (n == 5) step.foot = numberAt(4);
    } else if (verb == "take" && n == 1) {
        step.kind = RouteStep::Kind::take;
    } else if (verb == "escape" && n == 1) {
        step.kind = RouteStep::Kind::escape;
    } else {
        reader.refuse("route", key, needs);
    }
    return step;
}

// The sections and keys a description may hold; numbered keys are checked for gaps.
struct Layout {
    // Counts of numbered keys; 0 means the section held none. As gaps are refused, a count N
    // promises that keys 1 to N all exist.
    int steps = 0, views = 0;
    // Full section names such as "area.hall". Their order becomes the order of
    // LevelDescription::areas, which portals index.
    std::vector<std::string> areaSections, portalSections;  // in file order
    std::map<std::string, int> boxes;                       // per area section
};

// Works in two passes: first each entry against the known sections and keys, then the collected
// numbers for gaps. It throws at the first fault, so a returned Layout describes a text whose keys
// are all known and unique.
Layout checkLayout(const std::vector<Entry>& entries) {
    // Keys that are allowed, not keys that are required: a missing one is found later, when
    // Reader::required asks for it.
    static const std::map<std::string, std::set<std::string>> fixed = {
        {"level", {"name", "title", "textures"}},
        {"files", {"main", "side", "platforms", "lights", "key"}},
        {"spawn", {"position", "yaw", "pitch"}},
        {"zones", {"key", "door"}},
        {"portal", {"areas", "rectangle"}},
    };
    Layout layout;
    std::set<std::pair<std::string, std::string>> seen;
    // The set sorts the numbers, so step2 may stand before step1 in the file.
    std::map<std::string, std::set<int>> numbered;
    for (const Entry& e : entries) {
        // Both names are already lower case, so "Yaw" and "yaw" in one section clash.
        if (!seen.insert({e.section, e.name}).second) {
            throw Refusal{"[" + e.section + "] " + e.name + " is given twice"};
        }
        std::string kind = e.section;
        const std::size_t dot = e.section.find('.');
        // "area.hall" splits into kind "area" and own "hall". Only areas and portals may carry a
        // name, so "level.hall" is refused, and so is "area." with nothing after the dot.
        if (dot != std::string::npos) {
            kind = e.section.substr(0, dot);
            const std::string own = e.section.substr(dot + 1);
            if ((kind != "area" && kind != "portal") || !isName(own)) {
                throw Refusal{"[" + e.section +
                              "] is not a section of a level description (areas and portals "
                              "are [area.NAME] and [portal.NAME], NAME of lower-case letters, "
                              "digits and _)"};
            }
            std::vector<std::string>& list =
                kind == "area" ? layout.areaSections : layout.portalSections;
            // A section's keys arrive in a row, so a name unlike the last one listed starts a new
            // section. If it is already further up the list, the section was reopened after
            // another of its kind, as in area.a, area.b, area.a.
            if (list.empty() || list.back() != e.section) {
                for (const std::string& s : list) {
                    if (s == e.section) {
                        throw Refusal{"[" + e.section + "] is given twice"};
                    }
                }
                list.push_back(e.section);
            }
        }
        int index = 0;
        const auto fixedKeys = fixed.find(kind);
        bool known = false;
        // A bare [area] would otherwise pass as a numbered section below. It has no name to take,
        // and readDescription's substr(5) would throw on a four-letter string.
        if (kind == "area" && dot == std::string::npos) {
            throw Refusal{"[" + e.section + "] is not a section of a level description"};
        }
        if (kind == "route" || kind == "views" || kind == "area") {
            const char* prefix = kind == "route" ? "step" : kind == "views" ? "view" : "box";
            known = numberedKey(e.name, prefix, index);
            if (known) numbered[e.section].insert(index);
        } else if (fixedKeys != fixed.end() && (kind != "portal" || dot != std::string::npos)) {
            known = fixedKeys->second.count(e.name) > 0;
        } else {
            // Also catches keys written before the first section header, for which inih gives an
            // empty section name.
            throw Refusal{"[" + e.section + "] is not a section of a level description"};
        }
        if (!known) {
            throw Refusal{"[" + e.section + "] " + e.name + " is not a key of a level description"};
        }
    }
    for (const auto& [section, indices] : numbered) {
        const std::string prefix = section == "route"   ? "step"
                                   : section == "views" ? "view"
                                                        : "box";
        // Example: numbers 1, 2 and 4 meet expected = 3 at the 4, so "step3 is missing". After a
        // full walk `expected` is one past the last number, hence the - 1 when storing the count.
        int expected = 1;
        for (int i : indices) {
            if (i != expected) {
                throw Refusal{"[" + section + "] " + prefix + std::to_string(expected) +
                              " is missing (numbered from 1 without a gap)"};
            }
            ++expected;
        }
        if (section == "route") {
            layout.steps = expected - 1;
        } else if (section == "views") {
            layout.views = expected - 1;
        } else {
            layout.boxes[section] = expected - 1;
        }
    }
    return layout;
}

LevelDescription readDescription(const std::string& path, const std::string& text) {
    // ini_parse_string stops at a zero byte, so keys after one would not be listed and checkLayout
    // could not judge them.
    if (text.find('\0') != std::string::npos) throw Refusal{"it holds a zero byte"};
    std::vector<Entry> entries;
    // inih returns 0 for success and otherwise the number of the first line in error.
    const int parsed = ini_parse_string(text.c_str(), listEntry, &entries);
    if (parsed != 0) throw Refusal{"line " + std::to_string(parsed) + " does not parse"};
    // Runs before any value is read: the loops below rely on its counts and on no key being given
    // twice.
    const Layout layout = checkLayout(entries);
    const Reader reader(text);

    LevelDescription d;
    d.path = path;
    d.name = reader.required("level", "name");
    if (!isName(d.name)) {
        reader.refuse("level", "name", "1 to 40 lower-case letters, digits and _");
    }
    d.title = reader.required("level", "title");
    // The loop refuses bytes above 126 whether char is signed or not: as negative numbers they
    // fail c >= 32, otherwise they fail c < 127.
    bool printable = !d.title.empty() && d.title.size() <= longestTitle;
    for (char c : d.title) printable = printable && c >= 32 && c < 127;
    if (!printable) reader.refuse("level", "title", "1 to 60 printable ASCII characters");
    d.textures = reader.path("level", "textures");
    d.files.main = reader.path("files", "main");
    d.files.side = reader.path("files", "side");
    d.files.platforms = reader.path("files", "platforms");
    d.files.lights = reader.path("files", "lights");
    d.files.key = reader.path("files", "key");

    d.spawn = reader.point("spawn", "position");
    d.yaw = reader.angle("spawn", "yaw", 0.0f);
    d.pitch = reader.angle("spawn", "pitch", steepestPitch);
    d.keyZone = reader.box("zones", "key", false);
    d.doorZone = reader.box("zones", "door", false);

    // Also protects d.route.back() after the loop, which needs at least one step.
    if (layout.steps == 0) throw Refusal{"[route] has no steps"};
    int takes = 0;
    for (int i = 1; i <= layout.steps; ++i) {
        const std::string key = "step" + std::to_string(i);
        d.route.push_back(routeStep(reader, key));
        const RouteStep::Kind kind = d.route.back().kind;
        if (kind == RouteStep::Kind::take) ++takes;
        // An escape must be the last step with exactly one take behind it. In land, take, escape
        // the last has i = 3, steps = 3 and takes = 1, and passes.
        if (kind == RouteStep::Kind::escape && (i != layout.steps || takes != 1)) {
            reader.refuse("route", key, "one take before it, and no step after it");
        }
    }
    // An escape in last place has already passed the test in the loop, so this catches a route
    // that ends on another step.
    if (d.route.back().kind != RouteStep::Kind::escape || takes != 1) {
        throw Refusal{"[route] must take the key once and end with escape"};
    }

    if (layout.views < 2) throw Refusal{"[views] needs at least view1 and view2"};
    for (int i = 1; i <= layout.views; ++i) {
        const std::string key = "view" + std::to_string(i);
        const std::vector<double> v =
            reader.numbers("views", key, 6, "the eye x y z then the point looked at x y z");
        LevelView view{{float(v[0]), float(v[1]), float(v[2])},
                       {float(v[3]), float(v[4]), float(v[5])}};
        // Equal points would leave the view without a direction. The comparison is on the narrowed
        // floats.
        if (view.eye == view.target) {
            reader.refuse("views", key, "a point looked at apart from the eye");
        }
        d.views.push_back(view);
    }

    if (layout.areaSections.empty()) throw Refusal{"it has no [area.NAME] section"};
    // Areas are read before portals, because a portal looks up its two names in d.areas and stores
    // their indices.
    for (const std::string& section : layout.areaSections) {
        LevelArea area;
        // Drops the five characters of "area."; the portals below drop the seven of "portal.".
        area.name = section.substr(5);
        const auto count = layout.boxes.find(section);
        if (count == layout.boxes.end()) throw Refusal{"[" + section + "] box1 is missing"};
        for (int i = 1; i <= count->second; ++i) {
            area.boxes.push_back(reader.box(section, "box" + std::to_string(i), false));
        }
        d.areas.push_back(area);
    }
    for (const std::string& section : layout.portalSections) {
        LevelPortal portal;
        portal.name = section.substr(7);
        // area names come from section names, which the reader keys in lower case
        const std::vector<std::string> names = tokens(lowered(reader.required(section, "areas")));
        const std::string needs = "the names of two different areas";
        // The size test comes first, so names[0] and names[1] exist when they are compared.
        if (names.size() != 2 || names[0] == names[1]) reader.refuse(section, "areas", needs);
        for (int k = 0; k < 2; ++k) {
            int found = -1;
            for (std::size_t a = 0; a < d.areas.size(); ++a) {
                if (d.areas[a].name == names[k]) found = int(a);
            }
            if (found < 0) reader.refuse(section, "areas", needs);
            portal.areas[k] = found;
        }
        // `axis` receives the one axis on which the rectangle's corners agree.
        portal.rectangle = reader.box(section, "rectangle", true, &portal.axis);
        d.portals.push_back(portal);
    }
    return d;
}

}  // namespace

std::string levelRefusal(const std::string& path, const std::string& reason) {
    // Adds the full stop itself, so a reason is passed without one. The geometry reader uses this
    // too, which keeps refusals from both readers alike.
    return "ERROR: Level '" + path + "' is not offered: " + reason + ".";
}

bool isContainedPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.size() > 200) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        // On the last part `slash` is npos, and substr cuts the oversized length to what is left.
        // "a/b" gives "a" then "b"; "a//b" and "a/" each give an empty part and are refused.
        const std::string part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // Bytes above 127 pass, so names in UTF-8 are allowed.
    for (char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || c == '\\') return false;
    }
    return true;
}

std::optional<LevelDescription> readLevelDescription(const std::string& path, std::ostream& log) {
    // Turns any Refusal from opening, parsing or checking into one log line and an empty result.
    // Other exceptions, such as running out of memory, pass on to the caller.
    try {
        // Opened without waiting and checked on the descriptor (io/readable_file.h), so a pipe
        // or a device in the description's place is refused at once.
        ReadableFile file = ReadableFile::open(path, largestDescription);
        switch (file.refusal()) {
            case ReadableFile::Refusal::none:
                break;
            case ReadableFile::Refusal::missing:
                throw Refusal{"there is no such file"};
            case ReadableFile::Refusal::notRegular:
                throw Refusal{"it is not a file"};
            case ReadableFile::Refusal::tooLarge:
                throw Refusal{"the file is larger than 1 MiB"};
            case ReadableFile::Refusal::failed:
                throw Refusal{"the file cannot be read"};
        }
        // Opening can succeed and reading still fail, so the result is tested again.
        const std::optional<std::string> text = file.readAll();
        if (!text) throw Refusal{"the file cannot be read"};
        return readDescription(path, *text);
    } catch (const Refusal& refusal) {
        log << levelRefusal(path, refusal.reason) << std::endl;
        return std::nullopt;
    }
}
