// Edits the player's settings file line by line, read the way inih reads it, and replaces it whole.
#include "app/files/settings_writer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>

#include "app/files/replace_file.h"
#include "io/read_limits.h"
#include "io/readable_file.h"

namespace {

struct Line {
    std::string text;  // without its line ending
    std::string end;   // "\n", "\r\n" or "" for a last line without one
};

std::vector<Line> splitLines(const std::string& content) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < content.size()) {
        const size_t newline = content.find('\n', start);
        if (newline == std::string::npos) {
            lines.push_back({content.substr(start), ""});
            break;
        }
        const bool crlf = newline > start && content[newline - 1] == '\r';
        lines.push_back(
            {content.substr(start, newline - start - (crlf ? 1 : 0)), crlf ? "\r\n" : "\n"});
        start = newline + 1;
    }
    return lines;
}

std::string lowerCase(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\f\v");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r\f\v");
    return text.substr(first, last - first + 1);
}

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The first of `chars` in `text` from `from` on, as inih looks for it: the search ends at an inline
// comment (a ';' after whitespace). npos when there is none before the end or the comment.
size_t findBeforeComment(const std::string& text, size_t from, const char* chars) {
    bool wasSpace = false;
    for (size_t i = from; i < text.size(); ++i) {
        if (std::strchr(chars, text[i]) != nullptr) return i;
        if (text[i] == ';' && wasSpace) return std::string::npos;
        wasSpace = isSpace(text[i]);
    }
    return std::string::npos;
}

// `line` with the value of its `name = value` replaced by `value`: the indentation, the name, the
// spacing around the separator and an inline comment (a ';' after whitespace, as inih reads it)
// stay as they were.
std::string withValue(const std::string& line, size_t separator, const std::string& value) {
    size_t begin = separator + 1;
    while (begin < line.size() && isSpace(line[begin])) ++begin;
    size_t comment = begin;
    while (comment < line.size() &&
           !(line[comment] == ';' && comment > 0 && isSpace(line[comment - 1]))) {
        ++comment;
    }
    size_t end = comment;
    while (end > begin && isSpace(line[end - 1])) --end;
    const std::string gap = begin == separator + 1 ? " " : "";
    // An empty value's comment got its whitespace from the spacing after the separator: the new
    // value needs some of its own before it, or the comment would read as part of the value.
    const std::string beforeComment = end < line.size() && line[end] == ';' ? " " : "";
    return line.substr(0, begin) + gap + value + beforeComment + line.substr(end);
}

// Adds a key the file lacks after the last key of its section (`sectionEnd`, kept up to date), or
// in a new section at the end.
void addKey(const SettingEdit& edit, const std::string& newline, std::vector<Line>& out,
            std::map<std::string, size_t>& sectionEnd) {
    const Line added{edit.name + " = " + *edit.text, newline};
    const auto found = sectionEnd.find(edit.section);
    if (found == sectionEnd.end()) {
        if (!out.empty()) out.push_back({"", newline});
        out.push_back({"[" + edit.section + "]", newline});
        out.push_back(added);
        sectionEnd[edit.section] = out.size();
        return;
    }
    const size_t at = found->second;
    out.insert(out.begin() + long(at), added);
    for (auto& [name, end] : sectionEnd) {
        if (end >= at) ++end;
    }
}

// The edits applied to the lines of the player's file; see the header for the rules.
std::string applyEdits(const std::string& content, const std::vector<SettingEdit>& edits) {
    std::vector<Line> lines = splitLines(content);
    const std::string newline = !lines.empty() && lines[0].end == "\r\n" ? "\r\n" : "\n";
    std::vector<bool> done(edits.size(), false);
    std::vector<Line> out;
    std::map<std::string, size_t> sectionEnd;  // where a key added to the section goes in `out`
    std::string section;
    bool afterKey = false;  // inih continues a key's value on indented lines that follow it
    bool dropContinuation = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        // inih skips a byte-order mark at the start of the file.
        const std::string bom = "\xEF\xBB\xBF";
        const std::string read =
            i == 0 && line.text.rfind(bom, 0) == 0 ? line.text.substr(bom.size()) : line.text;
        const std::string text = trimmed(read);
        const bool indented = !read.empty() && isSpace(read[0]);
        if (text.empty() || text[0] == ';' || text[0] == '#') {
            out.push_back(line);
            continue;
        }
        if (afterKey && indented) {
            // A key added to the section goes after the continuation too, or would take it over.
            if (!dropContinuation) {
                out.push_back(line);
                sectionEnd[section] = out.size();
            }
            continue;
        }
        if (text[0] == '[') {
            // inih takes the name between the brackets as it stands; without ']' the line is
            // an error and the section does not change.
            const size_t close = findBeforeComment(text, 1, "]");
            if (close != std::string::npos) {
                section = lowerCase(text.substr(1, close - 1));
                afterKey = false;
                sectionEnd[section] = out.size() + 1;
            }
            out.push_back(line);
            continue;
        }
        // A line that is no key is an error to inih, which then goes on as if it were not there.
        const size_t indent = read.find_first_not_of(" \t\r\f\v");
        const size_t separator = findBeforeComment(read, indent, "=:");
        if (separator == std::string::npos) {
            out.push_back(line);
            continue;
        }
        afterKey = true;
        dropContinuation = false;
        const std::string name = lowerCase(trimmed(read.substr(0, separator)));
        const auto edit = std::find_if(edits.begin(), edits.end(), [&](const SettingEdit& e) {
            return e.section == section && e.name == name;
        });
        if (edit == edits.end()) {
            out.push_back(line);
        } else {
            // The reader joins the values of a repeated key, which would spoil the new one: the
            // first line takes the value, later ones go.
            const size_t index = size_t(edit - edits.begin());
            if (edit->text && !done[index]) {
                out.push_back(
                    {withValue(line.text, separator + line.text.size() - read.size(), *edit->text),
                     line.end});
            }
            done[index] = true;
            dropContinuation = true;
        }
        sectionEnd[section] = out.size();
    }
    if (!out.empty() && out.back().end.empty()) out.back().end = newline;
    for (size_t i = 0; i < edits.size(); ++i) {
        if (!done[i] && edits[i].text) addKey(edits[i], newline, out, sectionEnd);
    }

    std::string result;
    for (const Line& line : out) result += line.text + line.end;
    return result;
}

bool failed(const std::string& path, const std::string& why, std::string& error) {
    error = "Could not save the settings in '" + path + "' (" + why + ").";
    std::cout << error << std::endl;
    return false;
}

}  // namespace

bool saveSettings(const std::string& userPath, const Settings& values, const Settings& shipped,
                  std::string& error, const std::function<void()>& beforeRename) {
    if (userPath.empty()) return failed(userPath, "no home folder", error);
    const std::vector<SettingEdit> edits = settingEdits(userPath, values, shipped);
    if (edits.empty()) return true;

    std::string content;
    std::error_code missing;
    if (std::filesystem::exists(userPath, missing)) {
        std::optional<std::string> read = readFileBytes(userPath, readLimit::settings);
        if (!read) return failed(userPath, "it cannot be read", error);
        content = std::move(*read);
    }
    if (const auto why = replaceFileWhole(userPath, applyEdits(content, edits), beforeRename)) {
        return failed(userPath, *why, error);
    }
    return true;
}
