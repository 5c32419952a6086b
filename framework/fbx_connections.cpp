// FBX object connections, read from text and binary files, and the search for a loop in them.
#include "framework/fbx_connections.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

// One object-to-object connection: the child and its parent, by id (a number in files of
// version 7, an object's name in older ones).
using Connection = std::pair<std::string, std::string>;

// --- Text files -----------------------------------------------------------------------------
//
// Tokens as the importer splits them: ';' starts a comment to the end of the line, a string is
// quoted, '{' and '}' and ',' stand alone, a word ending in ':' is a key, and space separates
// the rest. A connection is the key "C:" (version 7) or "Connect:" (older) followed by the
// string "OO" and two ids, commas between.

struct Token {
    enum Kind { key, string, word, open, close } kind;
    std::string text;
};

std::vector<Token> textTokens(std::string_view bytes) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    const auto separator = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '{' ||
               c == '}' || c == ';' || c == '"';
    };
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c == ';') {
            while (i < bytes.size() && bytes[i] != '\n') ++i;
        } else if (c == '"') {
            const std::size_t end = bytes.find('"', i + 1);
            const std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
            tokens.push_back({Token::string, std::string(bytes.substr(i + 1, stop - i - 1))});
            i = stop + 1;
        } else if (c == '{' || c == '}') {
            tokens.push_back({c == '{' ? Token::open : Token::close, {}});
            ++i;
        } else if (separator(c)) {
            ++i;
        } else {
            std::size_t end = i;
            while (end < bytes.size() && !separator(bytes[end])) ++end;
            std::string text(bytes.substr(i, end - i));
            const bool isKey = !text.empty() && text.back() == ':';
            if (isKey) text.pop_back();
            tokens.push_back({isKey ? Token::key : Token::word, std::move(text)});
            i = end;
        }
    }
    return tokens;
}

std::vector<Connection> textConnections(std::string_view bytes) {
    const std::vector<Token> tokens = textTokens(bytes);
    std::vector<Connection> connections;
    for (std::size_t i = 0; i + 3 < tokens.size(); ++i) {
        const Token& key = tokens[i];
        if (key.kind != Token::key || (key.text != "C" && key.text != "Connect")) continue;
        if (tokens[i + 1].kind != Token::string || tokens[i + 1].text != "OO") continue;
        // An id is a number (version 7) or a quoted name (older files).
        const auto isId = [](const Token& t) {
            return t.kind == Token::word || t.kind == Token::string;
        };
        const Token& child = tokens[i + 2];
        const Token& parent = tokens[i + 3];
        if (isId(child) && isId(parent)) connections.emplace_back(child.text, parent.text);
    }
    return connections;
}

// --- Binary files ---------------------------------------------------------------------------
//
// After the 27-byte header, nested records: end offset, property count, property bytes (32-bit
// fields, 64-bit from version 7500 on), a name, the properties, the nested records, and a
// record of zeros closing each level. A connection is a record "C" whose properties are the
// string "OO" and two 64-bit ids.

constexpr char binaryMagic[] = "Kaydara FBX Binary  ";

class BinaryReader {
public:
    explicit BinaryReader(std::string_view bytes) : bytes(bytes) {}

    std::vector<Connection> connections() {
        std::vector<Connection> found;
        if (bytes.size() < 27) return found;
        const std::uint32_t version = read32(23);
        wide = version >= 7500;
        readRecords(27, bytes.size(), 0, found);
        return found;
    }

private:
    std::uint64_t read(std::size_t at, std::size_t width) const {
        std::uint64_t value = 0;
        for (std::size_t k = 0; k < width; ++k) {
            value |= std::uint64_t(std::uint8_t(bytes[at + k])) << (8 * k);
        }
        return value;
    }
    std::uint32_t read32(std::size_t at) const { return std::uint32_t(read(at, 4)); }
    bool fits(std::size_t at, std::size_t size, std::size_t end) const {
        return at <= end && size <= end - at;
    }

    // Reads the records from `at` up to `end`; false where the bytes make no sense (the
    // importer refuses those itself).
    bool readRecords(std::size_t at, std::size_t end, int depth, std::vector<Connection>& found) {
        // Deeper than any file the importer takes: what lies below cannot be read here.
        if (depth > 64) return false;
        const std::size_t field = wide ? 8 : 4;
        while (fits(at, 3 * field + 1, end)) {
            const std::uint64_t recordEnd = read(at, field);
            const std::uint64_t propertyCount = read(at + field, field);
            const std::uint64_t propertyBytes = read(at + 2 * field, field);
            const std::size_t nameLength = std::uint8_t(bytes[at + 3 * field]);
            if (recordEnd == 0) return true;  // the closing record of this level
            if (recordEnd <= at || recordEnd > end) return false;
            const std::size_t name = at + 3 * field + 1;
            if (!fits(name, nameLength, recordEnd)) return false;
            const std::size_t properties = name + nameLength;
            if (!fits(properties, propertyBytes, recordEnd)) return false;
            if (std::string_view(bytes.data() + name, nameLength) == "C") {
                readConnection(properties, properties + propertyBytes, propertyCount, found);
            }
            const std::size_t nested = properties + propertyBytes;
            if (nested < recordEnd && !readRecords(nested, recordEnd, depth + 1, found)) {
                return false;
            }
            at = recordEnd;
        }
        return true;
    }

    void readConnection(std::size_t at, std::size_t end, std::uint64_t count,
                        std::vector<Connection>& found) const {
        if (count < 3 || !fits(at, 5, end) || bytes[at] != 'S') return;
        const std::uint32_t length = read32(at + 1);
        if (!fits(at + 5, length, end) || std::string_view(bytes.data() + at + 5, length) != "OO") {
            return;
        }
        std::size_t p = at + 5 + length;
        std::string ids[2];
        for (std::string& id : ids) {
            if (!fits(p, 9, end) || bytes[p] != 'L') return;
            id = std::to_string(std::int64_t(read(p + 1, 8)));
            p += 9;
        }
        found.emplace_back(ids[0], ids[1]);
    }

    std::string_view bytes;
    bool wide = false;
};

// --- The loop -------------------------------------------------------------------------------

// The first object found to be its own ancestor, following child -> parent links without
// recursion (a long chain must not overflow this stack either).
std::optional<std::string> findLoop(const std::vector<Connection>& connections) {
    std::map<std::string, std::vector<std::string>> parents;
    for (const auto& [child, parent] : connections) parents[child].push_back(parent);
    enum class Mark { unseen, onPath, done };
    std::map<std::string, Mark> marks;
    for (const auto& entry : parents) {
        if (marks[entry.first] != Mark::unseen) continue;
        // Depth-first from this object: each frame the object and the next parent to follow.
        std::vector<std::pair<std::string, std::size_t>> path = {{entry.first, 0}};
        marks[entry.first] = Mark::onPath;
        while (!path.empty()) {
            auto& [object, next] = path.back();
            const auto found = parents.find(object);
            if (found == parents.end() || next >= found->second.size()) {
                marks[object] = Mark::done;
                path.pop_back();
                continue;
            }
            const std::string parent = found->second[next++];
            Mark& mark = marks[parent];
            if (mark == Mark::onPath) return "object " + parent + " is its own ancestor";
            if (mark == Mark::unseen) {
                mark = Mark::onPath;
                path.emplace_back(parent, 0);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> fbxConnectionLoop(std::string_view bytes) {
    const bool binary = bytes.size() >= sizeof binaryMagic - 1 &&
                        std::memcmp(bytes.data(), binaryMagic, sizeof binaryMagic - 1) == 0;
    return findLoop(binary ? BinaryReader(bytes).connections() : textConnections(bytes));
}
