// Reads the shipped and the player's settings files, refusing values that cannot work.
#include "app/files/settings.h"

#include <INIReader.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "app/files/ini_file.h"
#include "app/files/xdg_dirs.h"
#include "app/input/key_bindings.h"
#include "io/read_limits.h"
#include "physics/player.h"

const char* const settingsPath = "assets/settings.ini";

namespace {

// Antialiasing: the word fxaa or a sample count (app/files/antialiasing.h), travelling as the
// choice's place in its enum.
enum class Kind { Integer, Real, Boolean, KeyName, Antialiasing };

// A sample count that is no antialiasing choice travels as this, which no choice is.
constexpr double noChoice = -1.0;

// One key: how it is read, which values can work and which field takes it. Values travel as
// doubles already narrowed to the field's type, so a check sees what the game would get; a bound
// that is a decimal fraction is compared as a float too, so the bound itself, written, passes.
struct Key {
    const char* section;
    const char* name;
    Kind kind;
    const char* needs;  // the rule a usable value follows, for the console line
    bool (*usable)(double value);
    std::optional<double> (*field)(const Settings& settings);
    void (*store)(Settings& settings, double value);
};

bool anyValue(double) {
    return true;
}
bool windowSize(double v) {
    return v >= 1.0 && v <= 16384.0;
}
bool atLeastOne(double v) {
    return v >= 1.0 && v <= double(INT_MAX);
}
// The materials' ambient weights (0.3 to 0.5) times this reach the surfaces' own colour near 2;
// at 4 every texel brighter than about half is white, and above it the textures wash out.
bool brightnessFactor(double v) {
    return std::isfinite(v) && v >= 0.0 && v <= 4.0;
}
bool aboveZero(double v) {
    return std::isfinite(v) && v > 0.0;
}
// The depth buffer's 24 bits are spread over far / near: at this ratio the far plane still tells
// apart depths about a 170th of its distance apart; beyond it the far end of the view shimmers,
// and a near plane vanishingly small beside far turns the projection's depth terms to nothing (a
// black picture).
constexpr double depthRatio = 100000.0;
// The frustum culls in single precision from points on the far plane: beyond a million their
// rounding alone outgrows a tenth of a unit. Below a hundredth, near (bounded by the ratio) would
// take the projection's terms into the denormal range, where the drivers flush them to zero.
bool farPlane(double v) {
    return std::isfinite(v) && v >= double(0.01f) && v <= 1000000.0;
}
// Radians per pixel of cursor motion are this over 1000: at 100 a pixel turns the view by almost
// 6 degrees, at 0.01 a full turn takes over 600000 pixels.
bool lookSensitivity(double v) {
    return std::isfinite(v) && std::fabs(v) >= double(0.01f) && std::fabs(v) <= 100.0;
}
// Multisampling takes a power of two up to 8; 0 turns it off (1 sample draws the same as none).
bool antialiasingChoice(double v) {
    return v != noChoice;
}
double choiceValue(Antialiasing choice) {
    return static_cast<double>(static_cast<int>(choice));
}
Antialiasing valueChoice(double v) {
    return static_cast<Antialiasing>(static_cast<int>(v));
}
bool renderScale(double v) {
    return std::isfinite(v) && v >= 0.25 && v <= 1.0;
}
bool frameRate(double v) {
    return v >= 10.0 && v <= 240.0;
}
bool unitRange(double v) {
    return std::isfinite(v) && v >= 0.0 && v <= 1.0;
}
// The command keys act whatever else is held, so an action on one would fire both.
bool bindableKey(double v) {
    return !isCommandKey(static_cast<int>(v));
}
// Half the angle must stay below a right angle, or the projection turns the picture over; a
// tiny angle's scale overflows the projection (0.01 is half a degree).
bool fieldOfView(double v) {
    return std::isfinite(v) && v >= double(0.01f) && v < M_PI;
}

template <Action action>
std::optional<double> boundKey(const Settings& s) {
    return s.keys.key(action);
}
template <Action action>
void bindKey(Settings& s, double v) {
    s.keys.set(action, static_cast<int>(v));
}
// The [controls] key of `action`, named as the menu and the help screen know it.
template <Action action>
Key binding() {
    return {"controls",
            actionSettingKey(action),
            Kind::KeyName,
            "the name of a key that is not a command key, such as W, Left Shift or Space",
            bindableKey,
            boundKey<action>,
            bindKey<action>};
}

const Key keys[] = {
    {"window", "width", Kind::Integer, "a whole number from 1 to 16384", windowSize,
     [](const Settings& s) -> std::optional<double> { return s.width; },
     [](Settings& s, double v) { s.width = static_cast<int>(v); }},
    {"window", "height", Kind::Integer, "a whole number from 1 to 16384", windowSize,
     [](const Settings& s) -> std::optional<double> { return s.height; },
     [](Settings& s, double v) { s.height = static_cast<int>(v); }},
    {"window", "refresh_rate", Kind::Integer, "a whole number of at least 1", atLeastOne,
     [](const Settings& s) -> std::optional<double> { return s.refresh_rate; },
     [](Settings& s, double v) { s.refresh_rate = static_cast<int>(v); }},
    {"window", "fullscreen", Kind::Boolean, "true or false", anyValue,
     [](const Settings& s) -> std::optional<double> { return s.fullscreen; },
     [](Settings& s, double v) { s.fullscreen = v != 0.0; }},
    {"window", "brightness", Kind::Real, "a number from 0 to 4", brightnessFactor,
     [](const Settings& s) -> std::optional<double> { return s.brightness; },
     [](Settings& s, double v) { s.brightness = static_cast<float>(v); }},
    {"window", "vsync", Kind::Boolean, "true or false", anyValue,
     [](const Settings& s) -> std::optional<double> {
         if (!s.vsync) return std::nullopt;
         return *s.vsync;
     },
     [](Settings& s, double v) { s.vsync = v != 0.0; }},
    {"camera", "fov", Kind::Real, "radians from 0.01 to below pi", fieldOfView,
     [](const Settings& s) -> std::optional<double> { return s.fov; },
     [](Settings& s, double v) { s.fov = static_cast<float>(v); }},
    {"camera", "near", Kind::Real, "a number above 0", aboveZero,
     [](const Settings& s) -> std::optional<double> { return s.near; },
     [](Settings& s, double v) { s.near = static_cast<float>(v); }},
    {"camera", "far", Kind::Real, "a number above near, from 0.01 to 1000000", farPlane,
     [](const Settings& s) -> std::optional<double> { return s.far; },
     [](Settings& s, double v) { s.far = static_cast<float>(v); }},
    {"controls", "sensitivity", Kind::Real, "a number from 0.01 to 100 or from -100 to -0.01",
     lookSensitivity, [](const Settings& s) -> std::optional<double> { return s.sensitivity; },
     [](Settings& s, double v) { s.sensitivity = static_cast<float>(v); }},
    {"controls", "invert_y", Kind::Boolean, "true or false", anyValue,
     [](const Settings& s) -> std::optional<double> { return s.invert_y; },
     [](Settings& s, double v) { s.invert_y = v != 0.0; }},
    binding<Action::forward>(),
    binding<Action::back>(),
    binding<Action::left>(),
    binding<Action::right>(),
    binding<Action::run>(),
    binding<Action::creep>(),
    binding<Action::jump>(),
    binding<Action::interact>(),
    {"graphics", "antialiasing", Kind::Antialiasing, "0 (off), a power of two up to 8 or fxaa",
     antialiasingChoice,
     [](const Settings& s) -> std::optional<double> { return choiceValue(s.antialiasing); },
     [](Settings& s, double v) { s.antialiasing = valueChoice(v); }},
    {"graphics", "render_scale", Kind::Real, "a number from 0.25 to 1", renderScale,
     [](const Settings& s) -> std::optional<double> { return s.render_scale; },
     [](Settings& s, double v) { s.render_scale = static_cast<float>(v); }},
    {"graphics", "dynamic_resolution", Kind::Boolean, "true or false", anyValue,
     [](const Settings& s) -> std::optional<double> { return s.dynamic_resolution; },
     [](Settings& s, double v) { s.dynamic_resolution = v != 0.0; }},
    {"graphics", "target_fps", Kind::Integer, "a whole number from 10 to 240", frameRate,
     [](const Settings& s) -> std::optional<double> { return s.target_fps; },
     [](Settings& s, double v) { s.target_fps = static_cast<int>(v); }},
    {"sound", "master_volume", Kind::Real, "a number from 0 to 1", unitRange,
     [](const Settings& s) -> std::optional<double> { return s.master_volume; },
     [](Settings& s, double v) { s.master_volume = static_cast<float>(v); }},
    {"sound", "music_volume", Kind::Real, "a number from 0 to 1", unitRange,
     [](const Settings& s) -> std::optional<double> { return s.music_volume; },
     [](Settings& s, double v) { s.music_volume = static_cast<float>(v); }},
    {"sound", "effects_volume", Kind::Real, "a number from 0 to 1", unitRange,
     [](const Settings& s) -> std::optional<double> { return s.effects_volume; },
     [](Settings& s, double v) { s.effects_volume = static_cast<float>(v); }},
    {"game", "ghost", Kind::Boolean, "true or false", anyValue,
     [](const Settings& s) -> std::optional<double> { return s.ghost; },
     [](Settings& s, double v) { s.ghost = v != 0.0; }},
};

// A key whose values are words, or numbers too wide for a double (the level's seed): they travel
// as the text the settings file holds for them, which two equal values share.
struct TextKey {
    const char* section;
    const char* name;
    const char* needs;
    // Whether `text` reads as the key's kind of value at all: a shipped value that does not is
    // refused silently, as a number that does not parse is.
    bool (*parses)(const std::string& text);
    // The value's own text, when `text` can work.
    std::optional<std::string> (*usable)(const std::string& text);
    std::string (*field)(const Settings& settings);
    void (*store)(Settings& settings, const std::string& text);
};

bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const TextKey textKeys[] = {
    {"game", "level", "vault, daily or a seed: a whole number from 0 to 18446744073709551615",
     [](const std::string& text) { return parseLevelChoice(text) || allDigits(text); },
     [](const std::string& text) -> std::optional<std::string> {
         const std::optional<LevelChoice> choice = parseLevelChoice(text);
         if (!choice) return std::nullopt;
         return levelChoiceText(*choice);
     },
     [](const Settings& s) { return levelChoiceText(s.level); },
     [](Settings& s, const std::string& text) {
         s.level = parseLevelChoice(text).value_or(LevelChoice());
     }},
};

size_t keyIndex(const char* name) {
    size_t i = 0;
    while (std::string(keys[i].name) != name) ++i;
    return i;
}
const size_t nearKey = keyIndex("near");
const size_t farKey = keyIndex("far");

// A file that was read, above the defaults.
struct Layer {
    const INIReader* reader;
    std::string path;
    bool reportsUnparsable;  // the shipped file's unparsable values go unreported
};

// A value a layer gave and the key accepted; the first entry of a key is its default (no path,
// layer 0), the files count from 1 upwards.
struct Accepted {
    std::optional<double> value;
    std::string text;
    std::string path;
    size_t layer = 0;
};
using Stack = std::vector<Accepted>;

// A double out of float range becomes an infinity instead of an undefined conversion.
double narrowToFloat(double v) {
    if (std::isfinite(v) && std::fabs(v) > double(FLT_MAX)) return v > 0.0 ? INFINITY : -INFINITY;
    return static_cast<float>(v);
}

std::string lowered(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Decimal digits from `at` on; returns how many.
size_t skipDigits(const std::string& text, size_t& at) {
    const size_t from = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    return at - from;
}

// The text's value, when strtod reads all of it.
std::optional<double> wholeText(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

// A whole number, read whole and in decimal: an optional sign and digits, nothing else, so
// "1,280", "1e4", "0x100" and "800px" do not parse and "010" is ten.
std::optional<double> wholeNumber(const std::string& text) {
    size_t at = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    if (skipDigits(text, at) == 0 || at != text.size()) return std::nullopt;
    return wholeText(text);
}

// A real number, read whole and in decimal: an optional sign, digits with an optional point (at
// least one digit either side of it), an optional exponent; or inf, infinity or nan, which parse
// so that they are refused with a line like any other value that cannot work. Hexadecimal and
// trailing text do not parse.
std::optional<double> realNumber(const std::string& text) {
    size_t at = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    const std::string word = lowered(text.substr(at));
    if (word == "inf" || word == "infinity" || word == "nan") return wholeText(text);
    size_t digits = skipDigits(text, at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        digits += skipDigits(text, at);
    }
    if (digits == 0) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (skipDigits(text, at) == 0) return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    return wholeText(text);
}

// The value as the key's kind reads it (booleans under the reader's own rules: getters with two
// different defaults disagree only when the text does not parse); nullopt when it does not parse.
// Numbers are read whole, so a key given twice, whose values the reader joins with a line break,
// does not parse either.
std::optional<double> parse(const INIReader& reader, const Key& key) {
    switch (key.kind) {
        case Kind::Antialiasing: {
            const std::string text = reader.GetString(key.section, key.name, "");
            if (lowered(text) == "fxaa") return choiceValue(Antialiasing::fxaa);
            const std::optional<double> samples = wholeNumber(text);
            if (!samples) return std::nullopt;
            // Only a small count can be a choice; a huge one would not even convert to a long.
            if (std::fabs(*samples) > 64.0) return noChoice;
            const std::optional<Antialiasing> choice = samplesChoice(long(*samples));
            return choice ? choiceValue(*choice) : noChoice;
        }
        case Kind::Integer:
            return wholeNumber(reader.GetString(key.section, key.name, ""));
        case Kind::Real: {
            const std::optional<double> value =
                realNumber(reader.GetString(key.section, key.name, ""));
            if (!value) return std::nullopt;
            return narrowToFloat(*value);
        }
        case Kind::Boolean: {
            const bool a = reader.GetBoolean(key.section, key.name, false);
            const bool b = reader.GetBoolean(key.section, key.name, true);
            if (!a && b) return std::nullopt;
            return a ? 1.0 : 0.0;
        }
        case Kind::KeyName: {
            const std::optional<int> code =
                keyFromName(reader.GetString(key.section, key.name, ""));
            if (!code) return std::nullopt;
            return double(*code);
        }
    }
    return std::nullopt;
}

// The value as the settings file spells it; a real number with the fewest significant digits
// that bring the float back exactly (nine always do), so 0.1 stays "0.1".
std::string written(const Key& key, double value) {
    char text[32];
    switch (key.kind) {
        case Kind::Boolean:
            return value != 0.0 ? "true" : "false";
        case Kind::KeyName:
            return keyName(static_cast<int>(value));
        case Kind::Antialiasing: {
            const Antialiasing choice = valueChoice(value);
            if (choice == Antialiasing::fxaa) return "fxaa";
            return std::to_string(antialiasingSamples(choice));
        }
        case Kind::Integer:
            std::snprintf(text, sizeof text, "%.0f", value);
            return text;
        case Kind::Real:
            break;
    }
    for (int digits = 6; digits < 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (static_cast<double>(static_cast<float>(std::strtod(text, nullptr))) == value) {
            return text;
        }
    }
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The value as the console lines show it.
std::string shown(const Key& key, double value) {
    if (key.kind != Kind::Real) return written(key, value);
    char text[32];
    std::snprintf(text, sizeof text, "%.8g", value);
    return text;
}

std::string fallbackText(const Key& key, const Accepted& below) {
    if (!below.path.empty()) return below.text + " from '" + below.path + "'";
    if (!below.value) return "no setting (the driver's choice)";
    return "the default " + shown(key, *below.value);
}

void refuseLine(std::ostream& log, const char* section, const char* name, const std::string& text,
                const std::string& path, const std::string& needs, const std::string& fallback) {
    log << "ERROR: [" << section << "] " << name << " = " << text << " in '" << path
        << "' cannot work (needs " << needs << "). Using " << fallback << " instead." << std::endl;
}

void refuse(std::ostream& log, const Key& key, const std::string& text, const std::string& path,
            const std::string& needs, const Accepted& below) {
    refuseLine(log, key.section, key.name, text, path, needs, fallbackText(key, below));
}

// The value `reader` gives the key when it parses and can work.
std::optional<double> usableValue(const INIReader& reader, const Key& key) {
    const std::optional<double> value = parse(reader, key);
    if (value && key.usable(*value)) return value;
    return std::nullopt;
}

// The reader joins the values of a key given more than once, or continued on indented lines, with
// line breaks: such a value is refused in either file, shown on one line.
std::string oneLine(std::string text) {
    for (size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, " | ");
    return text;
}

Stack resolve(std::ostream& log, const Key& key, const std::vector<Layer>& layers) {
    Stack stack{{key.field(Settings{}), "", "", 0}};
    for (size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = layers[i];
        if (!layer.reader->HasValue(key.section, key.name)) continue;
        const std::string text = layer.reader->GetString(key.section, key.name, "");
        if (text.find('\n') != std::string::npos) {
            refuse(log, key, oneLine(text), layer.path, "the key once, its value on one line",
                   stack.back());
            continue;
        }
        const std::optional<double> value = parse(*layer.reader, key);
        if (value && key.usable(*value)) {
            stack.push_back({value, text, layer.path, i + 1});
        } else if (value || layer.reportsUnparsable) {
            refuse(log, key, text, layer.path, key.needs, stack.back());
        }
    }
    return stack;
}

// A text key's value in force: its own text, and the layer's text and path (none: the default).
struct TextAccepted {
    std::string value;
    std::string text;
    std::string path;
};

TextAccepted resolveText(std::ostream& log, const TextKey& key, const std::vector<Layer>& layers) {
    TextAccepted accepted{key.field(Settings{}), "", ""};
    for (const Layer& layer : layers) {
        if (!layer.reader->HasValue(key.section, key.name)) continue;
        const std::string text = layer.reader->GetString(key.section, key.name, "");
        const std::string fallback = accepted.path.empty()
                                         ? "the default " + accepted.value
                                         : accepted.text + " from '" + accepted.path + "'";
        if (text.find('\n') != std::string::npos) {
            refuseLine(log, key.section, key.name, oneLine(text), layer.path,
                       "the key once, its value on one line", fallback);
            continue;
        }
        if (const std::optional<std::string> value = key.usable(text)) {
            accepted = {*value, text, layer.path};
        } else if (key.parses(text) || layer.reportsUnparsable) {
            refuseLine(log, key.section, key.name, text, layer.path, key.needs, fallback);
        }
    }
    return accepted;
}

// far must lie beyond near, and within depthRatio times it: the far value of the highest layer
// goes first; when far is at its default, near gives way instead. The two defaults agree, so this
// ends.
void keepFarBeyondNear(std::ostream& log, Stack& nearStack, Stack& farStack) {
    for (;;) {
        const double near = *nearStack.back().value;
        const double far = *farStack.back().value;
        const bool beyond = far > near;
        if (beyond && far <= near * depthRatio) return;
        const bool farGoes = farStack.size() > 1;
        Stack& going = farGoes ? farStack : nearStack;
        const Key& key = keys[farGoes ? farKey : nearKey];
        const Key& other = keys[farGoes ? nearKey : farKey];
        const std::string otherValue =
            std::string(other.name) + " = " + shown(other, farGoes ? near : far);
        std::string needs;
        if (!beyond) {
            needs = std::string("a number ") + (farGoes ? "above " : "below ") + otherValue;
        } else if (farGoes) {
            needs = "a number at most " + shown(key, depthRatio) + " times " + otherValue;
        } else {
            needs = "a number of at least a " + shown(key, depthRatio) + "th of " + otherValue;
        }
        const Accepted refused = going.back();
        going.pop_back();
        refuse(log, key, refused.text, refused.path, needs, going.back());
    }
}

// Two actions on one key: the one set in the higher layer gives way to the layer below, the later
// one on a tie. The defaults are all different keys, so this ends.
void keepKeysApart(std::ostream& log, std::vector<Stack>& stacks) {
    std::vector<size_t> bound;
    for (size_t i = 0; i < stacks.size(); ++i) {
        if (keys[i].kind == Kind::KeyName) bound.push_back(i);
    }
    for (bool clash = true; clash;) {
        clash = false;
        for (size_t a = 0; a < bound.size() && !clash; ++a) {
            for (size_t b = a + 1; b < bound.size() && !clash; ++b) {
                Stack& first = stacks[bound[a]];
                Stack& second = stacks[bound[b]];
                if (*first.back().value != *second.back().value) continue;
                clash = true;
                const bool firstGoes = first.back().layer > second.back().layer;
                Stack& going = firstGoes ? first : second;
                const Key& key = keys[bound[firstGoes ? a : b]];
                const Key& other = keys[bound[firstGoes ? b : a]];
                const std::string needs = std::string("a key other than ") + other.name + " = " +
                                          shown(other, *(firstGoes ? second : first).back().value);
                const Accepted refused = going.back();
                going.pop_back();
                refuse(log, key, refused.text, refused.path, needs, going.back());
            }
        }
    }
}

Settings readSettings(std::ostream& log, const std::string& path, const std::string& userPath) {
    // Nothing means the file could not be read (or is no file of settings: a pipe, a device, a
    // file beyond the settings' size limit); a negative parse result, that the parser ran out of
    // memory; a positive one is the first line with a syntax error, whose neighbours still count.
    const std::optional<INIReader> shipped = readIniFile(path, readLimit::settings);
    std::vector<Layer> layers;
    if (!shipped || shipped->ParseError() < 0) {
        log << "ERROR: Failed to load '" << path << "'. Using default values instead." << std::endl;
    } else {
        layers.push_back({&*shipped, path, false});
    }

    std::error_code ignored;
    std::optional<INIReader> user;
    if (!userPath.empty() && std::filesystem::exists(userPath, ignored)) {
        user = readIniFile(userPath, readLimit::settings);
        if (!user || user->ParseError() < 0) {
            log << "ERROR: Failed to load '" << userPath << "'. Using the shipped settings instead."
                << std::endl;
        } else {
            layers.push_back({&*user, userPath, true});
        }
    }

    std::vector<Stack> stacks;
    for (const Key& key : keys) stacks.push_back(resolve(log, key, layers));
    keepFarBeyondNear(log, stacks[nearKey], stacks[farKey]);
    keepKeysApart(log, stacks);

    Settings settings;
    for (size_t i = 0; i < stacks.size(); ++i) {
        if (stacks[i].back().value) keys[i].store(settings, *stacks[i].back().value);
    }
    for (const TextKey& key : textKeys) key.store(settings, resolveText(log, key, layers).value);
    return settings;
}

}  // namespace

float cameraSensitivity(float sensitivity) {
    return sensitivity / 1000.0f;
}

std::string userSettingsPath() {
    const std::string base = xdgBaseDir("XDG_CONFIG_HOME", ".config");
    return base.empty() ? "" : base + "/umbravault/settings.ini";
}

Settings loadSettings(const std::string& path, const std::string& userPath) {
    const Settings settings = readSettings(std::cout, path, userPath);
    brightness = settings.brightness;
    player.keyBindings = settings.keys;
    return settings;
}

Settings loadShippedSettings(const std::string& path) {
    std::ostream nowhere(nullptr);
    return readSettings(nowhere, path, "");
}

std::vector<SettingEdit> settingEdits(const std::string& userPath, const Settings& values,
                                      const Settings& shipped) {
    std::error_code ignored;
    std::optional<INIReader> user;
    if (std::filesystem::exists(userPath, ignored))
        user = readIniFile(userPath, readLimit::settings);
    std::vector<SettingEdit> edits;
    for (const Key& key : keys) {
        const std::optional<double> wanted = key.field(values);
        const bool held = user && user->HasValue(key.section, key.name);
        if (held ? usableValue(*user, key) == wanted : wanted == key.field(shipped)) continue;
        // An absent value is the shipped one: the player's line goes.
        if (!wanted && !held) continue;
        edits.push_back(
            {key.section, key.name,
             wanted ? std::optional<std::string>(written(key, *wanted)) : std::nullopt});
    }
    for (const TextKey& key : textKeys) {
        const std::string wanted = key.field(values);
        const bool held = user && user->HasValue(key.section, key.name);
        if (held ? key.usable(user->GetString(key.section, key.name, "")) == wanted
                 : wanted == key.field(shipped)) {
            continue;
        }
        edits.push_back({key.section, key.name, wanted});
    }
    // near and far are checked as a pair: one written without the other can meet another partner
    // when the file is read back, and fall back to something else. Either written, both are.
    const auto edited = [&edits](const char* name) {
        return std::any_of(edits.begin(), edits.end(), [name](const SettingEdit& e) {
            return e.section == "camera" && e.name == name;
        });
    };
    for (const Key& key : keys) {
        if (std::string(key.section) != "camera") continue;
        const std::string name = key.name;
        if ((name != "near" && name != "far") || edited(key.name)) continue;
        if (!edited(name == "near" ? "far" : "near")) continue;
        if (const std::optional<double> wanted = key.field(values))
            edits.push_back({key.section, key.name, written(key, *wanted)});
    }
    return edits;
}

void applySwapInterval(const Settings& settings, void (*setSwapInterval)(int)) {
    if (settings.vsync) setSwapInterval(*settings.vsync ? 1 : 0);
}
