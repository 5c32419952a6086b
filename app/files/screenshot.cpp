// F12 screenshots: the pictures folder, the file name, the read-back and the PNG file.
#include "app/files/screenshot.h"

#include <GL/glew.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <sstream>

#include "app/files/file_jobs.h"
#include "app/files/replace_file.h"
#include "app/files/xdg_dirs.h"
#include "io/read_limits.h"
#include "io/readable_file.h"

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

// A picture lost before its folder is known: on the frame's side, or short of memory, so the
// line is put together without taking any.
void notSaved(const char* why) {
    char line[160];
    const int length = std::snprintf(line, sizeof line, "Could not save a screenshot (%s).\n", why);
    std::cout.write(line, std::min<std::streamsize>(length, sizeof line - 1)) << std::flush;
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
        if (const auto text =
                readFileBytes(configFolder + "/user-dirs.dirs", readLimit::desktopFolders)) {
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

namespace {

// Encodes the picture as a PNG into `fd`; returns the reason on failure.
std::string writePng(int fd, int width, int height, const std::uint8_t* rgbBottomUp) {
    // Its own descriptor of the same open file: closing the stream leaves the staged file open,
    // and locked.
    const int copy = ::dup(fd);
    std::FILE* file = copy >= 0 ? ::fdopen(copy, "wb") : nullptr;
    if (file == nullptr) {
        const std::string failure = std::strerror(errno);
        if (copy >= 0) ::close(copy);
        return failure;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // Speed over size: the encoding shares the machine's cores with the frames being drawn.
    image.flags = PNG_IMAGE_FLAG_FAST;
    // A negative stride gives the rows bottom-up, as OpenGL reads them.
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    errno = 0;
    const bool written =
        png_image_write_to_stdio(&image, file, 0, rgbBottomUp, stride, nullptr) != 0 &&
        std::fflush(file) == 0;
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written) return writeError != 0 ? std::strerror(writeError) : image.message;
    if (!closed) return std::strerror(errno);
    return "";
}

std::optional<std::string> writePicture(const std::string& folder, const std::string& name,
                                        int width, int height, const std::uint8_t* rgbBottomUp,
                                        std::string* why) {
    if (folder.empty()) return failed(folder, "no home folder", why);
    const std::string folderFailure = makeFolders(folder);
    if (!folderFailure.empty()) return failed(folder, folderFailure, why);

    // Written beside its final name and renamed, so a kill during the write leaves no torn
    // picture, only a temporary file the next start removes.
    StagedFile staged;
    const std::string failure = staged.stage(
        folder + "/" + name, [&](int fd) { return writePng(fd, width, height, rgbBottomUp); });
    if (!failure.empty()) return failed(folder, failure, why);
    // Never over another picture, so two of one second both stay.
    const std::string stem = name.substr(0, name.rfind('.'));
    for (int n = 1; n < 100; ++n) {
        const std::string path =
            folder + "/" + (n == 1 ? name : stem + "-" + std::to_string(n) + ".png");
        const int error = staged.commitAsNew(path);
        if (error == 0) return path;
        if (error != EEXIST) return failed(folder, std::strerror(error), why);
    }
    return failed(folder, "too many pictures of this second", why);
}

}  // namespace

std::optional<std::string> writeScreenshot(const std::string& folder, const std::string& name,
                                           int width, int height,
                                           const std::vector<std::uint8_t>& rgbBottomUp,
                                           std::string* why) {
    return writePicture(folder, name, width, height, rgbBottomUp.data(), why);
}

bool isScreenshotName(const std::string& name) {
    const std::string head = "umbravault-", tail = ".png";
    return name.size() > head.size() + tail.size() && name.compare(0, head.size(), head) == 0 &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

void removeStaleScreenshotFiles() {
    const std::string folder = screenshotFolder();
    if (!folder.empty()) removeStaleStagedFiles(folder, isScreenshotName);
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

void Screenshots::frameDrawn(bool requested, glm::ivec2 size, FileJobs& files) {
    handOn(false, files);
    if (!requested || size.x <= 0 || size.y <= 0) return;

    // The picture's memory is taken first, where running short costs only this picture; the
    // graphics driver's buffer of the same size comes next.
    std::optional<Copy> copy;
    try {
        // Left uninitialised: the read-back fills every byte.
        copy.emplace(Copy{GlName<glkind::Buffer>::create(), nullptr, size,
                          screenshotName(std::time(nullptr)),
                          std::shared_ptr<std::uint8_t[]>(new std::uint8_t[rgbSize(size)])});
    } catch (const std::bad_alloc&) {
        lost("not enough memory for the picture");
        return;
    }
    GLint previousPack = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &previousPack);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, copy->pixels);
    glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(rgbSize(size)), nullptr, GL_STREAM_READ);
    // A driver out of memory leaves the buffer without storage (and reports its own error).
    GLint64 allocated = 0;
    glGetBufferParameteri64v(GL_PIXEL_PACK_BUFFER, GL_BUFFER_SIZE, &allocated);
    const bool stored = allocated == GLint64(rgbSize(size));
    if (stored) readWindowInto(size.x, size.y, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(previousPack));
    if (!stored) {
        lost("the graphics driver has no memory for the copy");
        return;
    }
    copy->done.reset(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    try {
        copies.push_back(std::move(*copy));
    } catch (const std::bad_alloc&) {
        lost("not enough memory for the picture");
    }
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

void Screenshots::lost(const char* why) {
    notSaved(why);
    try {
        outcomes->add({false, "", why});
    } catch (const std::bad_alloc&) {
    }
}

void Screenshots::finish(FileJobs& files) {
    handOn(true, files);
}

void Screenshots::handOn(bool wait, FileJobs& files) {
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

        glBindBuffer(GL_COPY_READ_BUFFER, copy.pixels);
        const void* mapped =
            state == GL_WAIT_FAILED
                ? nullptr
                : glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(rgbSize(copy.size)),
                                   GL_MAP_READ_BIT);
        if (mapped != nullptr) {
            const auto* bytes = static_cast<const std::uint8_t*>(mapped);
            std::copy(bytes, bytes + rgbSize(copy.size), copy.rgb.get());
            glUnmapBuffer(GL_COPY_READ_BUFFER);
        }
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        const bool readBack = mapped != nullptr;
        const std::shared_ptr<std::uint8_t[]> rgb = std::move(copy.rgb);
        const glm::ivec2 size = copy.size;
        std::string name = std::move(copy.name);
        copies.pop_front();
        if (!readBack) {
            lost("the picture could not be read back");
            continue;
        }

        bool posted = false;
        try {
            posted = files.post([rgb, size, name = std::move(name), reports = outcomes] {
                ScreenshotOutcome outcome;
                try {
                    const std::optional<std::string> path = writePicture(
                        screenshotFolder(), name, size.x, size.y, rgb.get(), &outcome.why);
                    if (path) {
                        printLine("Screenshot saved to '" + *path + "'.");
                        outcome.saved = true;
                        outcome.file = std::filesystem::path(*path).filename().string();
                    }
                } catch (const std::bad_alloc&) {
                    notSaved("not enough memory to write it");
                    outcome.why = "not enough memory to write it";
                }
                reports->add(std::move(outcome));
            });
        } catch (const std::bad_alloc&) {
        }
        if (!posted) lost("not enough memory to hand it to the file worker");
    }
}
