// F12 screenshots: the pictures folder, the file name, the read-back and the PNG file.
#include "app/files/screenshot.h"

#include <GL/glew.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "app/files/file_jobs.h"
#include "app/files/xdg_dirs.h"
#include "framework/file_bytes.h"

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// One whole line with one write, so that a line printed on the main thread at the same time
// does not break into it (screenshots are written on the file worker).
void printLine(const std::string& line) {
    std::cout << line + "\n" << std::flush;
}

std::optional<std::string> failed(const std::string& folder, const std::string& why,
                                  std::string* reason = nullptr) {
    printLine("Could not save a screenshot in '" + folder + "' (" + why + ").");
    if (reason != nullptr) *reason = why;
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
        if (const auto text = readFileBytes(configFolder + "/user-dirs.dirs")) {
            if (auto folder = picturesFromUserDirs(*text, home)) return *folder + "/umbravault";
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
                                           const std::vector<std::uint8_t>& rgbBottomUp,
                                           std::string* why) {
    if (folder.empty()) return failed(folder, "no home folder", why);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return failed(folder, error.message(), why);

    // "x": never overwrite, so two pictures within a second both stay.
    const std::string stem = name.substr(0, name.rfind('.'));
    std::string path;
    std::FILE* file = nullptr;
    for (int n = 1; n < 100 && file == nullptr; ++n) {
        path = folder + "/" + (n == 1 ? name : stem + "-" + std::to_string(n) + ".png");
        file = std::fopen(path.c_str(), "wbx");
        if (file == nullptr && errno != EEXIST) return failed(folder, std::strerror(errno), why);
    }
    if (file == nullptr) return failed(folder, "too many pictures of this second", why);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // Speed over size: the encoding shares the machine's cores with the frames being drawn.
    image.flags = PNG_IMAGE_FLAG_FAST;
    // A negative stride gives the rows bottom-up, as OpenGL reads them.
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    const bool written =
        png_image_write_to_stdio(&image, file, 0, rgbBottomUp.data(), stride, nullptr) != 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        return failed(folder, written ? std::strerror(errno) : image.message, why);
    }
    return path;
}

namespace {

// glReadPixels of the window's back buffer into `destination` (a pointer, or an offset into the
// bound pixel-pack buffer), rows packed without padding; the bindings are left as found.
void readWindowInto(int width, int height, void* destination) {
    GLint previousRead = 0, previousAlignment = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);

    // The window has no samples of its own (the scene target has them), so it reads directly.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, destination);

    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
}

size_t rgbSize(glm::ivec2 size) {
    return size_t(size.x) * size_t(size.y) * 3;
}

}  // namespace

std::vector<std::uint8_t> readWindowPixels(int width, int height) {
    std::vector<std::uint8_t> pixels(rgbSize({width, height}));
    readWindowInto(width, height, pixels.data());
    return pixels;
}

void Screenshots::SyncDelete::operator()(GLsync fence) const {
    glDeleteSync(fence);
}

void Screenshots::frameDrawn(bool requested, glm::ivec2 size) {
    handOn(false);
    if (!requested || size.x <= 0 || size.y <= 0) return;

    Copy copy{GlName<glkind::Buffer>::create(), nullptr, size, screenshotName(std::time(nullptr))};
    GLint previousPack = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &previousPack);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, copy.pixels);
    glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(rgbSize(size)), nullptr, GL_STREAM_READ);
    readWindowInto(size.x, size.y, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(previousPack));
    copy.done.reset(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    copies.push_back(std::move(copy));
}

void Screenshots::Outcomes::add(ScreenshotOutcome outcome) {
    const std::lock_guard<std::mutex> lock(mutex);
    reported.push_back(std::move(outcome));
}

std::vector<ScreenshotOutcome> Screenshots::takeOutcomes() {
    std::vector<ScreenshotOutcome> taken;
    if (outcomes == nullptr) return taken;  // moved from
    const std::lock_guard<std::mutex> lock(outcomes->mutex);
    taken.swap(outcomes->reported);
    return taken;
}

void Screenshots::finish() {
    handOn(true);
}

void Screenshots::handOn(bool wait) {
    while (!copies.empty()) {
        Copy& copy = copies.front();
        // Flushing lets the copy start without waiting for the swap; a wait gives up a second
        // at a time only to ask again.
        GLenum state = GL_TIMEOUT_EXPIRED;
        do {
            state = glClientWaitSync(copy.done.get(), GL_SYNC_FLUSH_COMMANDS_BIT,
                                     wait ? GLuint64(1000000000) : 0);
        } while (wait && state == GL_TIMEOUT_EXPIRED);
        if (state == GL_TIMEOUT_EXPIRED) return;

        auto rgb = std::make_shared<std::vector<std::uint8_t>>();
        glBindBuffer(GL_COPY_READ_BUFFER, copy.pixels);
        const void* mapped =
            state == GL_WAIT_FAILED
                ? nullptr
                : glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(rgbSize(copy.size)),
                                   GL_MAP_READ_BIT);
        if (mapped != nullptr) {
            const auto* bytes = static_cast<const std::uint8_t*>(mapped);
            rgb->assign(bytes, bytes + rgbSize(copy.size));
            glUnmapBuffer(GL_COPY_READ_BUFFER);
        }
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        const glm::ivec2 size = copy.size;
        const std::string name = copy.name;
        copies.pop_front();

        fileJobs.post([rgb, size, name, reports = outcomes] {
            const std::string folder = screenshotFolder();
            ScreenshotOutcome outcome;
            if (rgb->empty()) {
                failed(folder, "the picture could not be read back", &outcome.why);
            } else if (const std::optional<std::string> path =
                           writeScreenshot(folder, name, size.x, size.y, *rgb, &outcome.why)) {
                printLine("Screenshot saved to '" + *path + "'.");
                outcome.saved = true;
                outcome.file = std::filesystem::path(*path).filename().string();
            }
            reports->add(std::move(outcome));
        });
    }
}
