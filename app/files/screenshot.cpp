// F12 screenshots: the pictures folder, the file name, the read-back and the PNG file.
#include "app/files/screenshot.h"

#include <GL/glew.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/files/xdg_dirs.h"

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::optional<std::string> failed(const std::string& folder, const std::string& why) {
    std::cout << "Could not save a screenshot in '" << folder << "' (" << why << ")." << std::endl;
    return std::nullopt;
}

// The value between the quotes of a user-dirs.dirs line, with the shell's backslash escapes
// undone; nullopt when it is not one double-quoted word.
std::optional<std::string> quoted(const std::string& text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    std::string value;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        if (c == '"' || c == '`') return std::nullopt;
        if (c == '\\') {
            if (i + 2 >= text.size()) return std::nullopt;
            c = text[++i];
        } else if (c == '$' && text.compare(i, 5, "$HOME") != 0) {
            return std::nullopt;
        }
        value += c;
    }
    return value;
}

}  // namespace

std::optional<std::string> picturesFromUserDirs(const std::string& text, const std::string& home) {
    std::optional<std::string> found;
    std::istringstream lines(text);
    const std::string key = "XDG_PICTURES_DIR=";
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, key.size(), key) != 0) continue;
        // As the shell reads the file, a later line wins over an earlier one.
        const std::optional<std::string> value = quoted(line.substr(key.size()));
        if (!value) continue;
        if (value->compare(0, 5, "$HOME") == 0) {
            const std::string rest = value->substr(5);
            if (home.empty() || (!rest.empty() && rest[0] != '/')) continue;
            if (rest.find("$HOME") != std::string::npos) continue;
            found = home + rest;
        } else if (!value->empty() && (*value)[0] == '/' &&
                   value->find("$HOME") == std::string::npos) {
            found = *value;
        }
    }
    return found;
}

std::string screenshotFolder() {
    const std::string pictures = environment("XDG_PICTURES_DIR");
    if (!pictures.empty() && pictures[0] == '/') return pictures + "/umbravault";
    const std::string home = environment("HOME");
    const std::string configFolder = xdgBaseDir("XDG_CONFIG_HOME", ".config");
    if (!configFolder.empty()) {
        std::ifstream file(configFolder + "/user-dirs.dirs");
        if (file) {
            std::stringstream text;
            text << file.rdbuf();
            if (auto folder = picturesFromUserDirs(text.str(), home))
                return *folder + "/umbravault";
        }
    }
    if (home.empty()) return "";
    return home + "/Pictures/umbravault";
}

std::string screenshotName(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char name[64];
    std::strftime(name, sizeof name, "umbravault-%Y-%m-%d_%H-%M-%S.png", &local);
    return name;
}

std::optional<std::string> writeScreenshot(const std::string& folder, const std::string& name,
                                           int width, int height,
                                           const std::vector<std::uint8_t>& rgbBottomUp) {
    if (folder.empty()) return failed(folder, "no home folder");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return failed(folder, error.message());

    // "x": never overwrite, so two pictures within a second both stay.
    const std::string stem = name.substr(0, name.rfind('.'));
    std::string path;
    std::FILE* file = nullptr;
    for (int n = 1; n < 100 && file == nullptr; ++n) {
        path = folder + "/" + (n == 1 ? name : stem + "-" + std::to_string(n) + ".png");
        file = std::fopen(path.c_str(), "wbx");
        if (file == nullptr && errno != EEXIST) return failed(folder, std::strerror(errno));
    }
    if (file == nullptr) return failed(folder, "too many pictures of this second");

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // A negative stride gives the rows bottom-up, as OpenGL reads them.
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    const bool written =
        png_image_write_to_stdio(&image, file, 0, rgbBottomUp.data(), stride, nullptr) != 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        return failed(folder, written ? std::strerror(errno) : image.message);
    }
    return path;
}

std::vector<std::uint8_t> readWindowPixels(int width, int height) {
    GLint previousRead = 0, previousAlignment = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);

    // The window has no samples of its own (the scene target has them), so it reads directly.
    std::vector<std::uint8_t> pixels(size_t(width) * size_t(height) * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());

    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    return pixels;
}

void saveScreenshot(int width, int height) {
    if (width <= 0 || height <= 0) return;
    const std::optional<std::string> path =
        writeScreenshot(screenshotFolder(), screenshotName(std::time(nullptr)), width, height,
                        readWindowPixels(width, height));
    if (path) std::cout << "Screenshot saved to '" << *path << "'." << std::endl;
}
