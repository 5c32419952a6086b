// Screenshots (F12): the window's picture as shown, HUD included, saved as a PNG (Debian's
// libpng) into the player's pictures folder, named by date and time.
//
// The folder follows xdg-user-dir's answer for PICTURES with "umbravault" below it: the
// XDG_PICTURES_DIR environment variable when it holds an absolute path; else the
// XDG_PICTURES_DIR line of user-dirs.dirs in $XDG_CONFIG_HOME (or ~/.config); else
// ~/Pictures. The dirs file is read, never run as the shell would: only a line of the form
// XDG_PICTURES_DIR="$HOME/<path>" or XDG_PICTURES_DIR="/<path>" counts, $HOME is expanded only
// at the start of the value, and nothing else in the file has any effect.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <ctime>
#include <deque>
#include <glm/vec2.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/gl_name.h"

class FileJobs;

// The folder screenshots go to; empty when no variable gives a place.
std::string screenshotFolder();
// Whether `name` is one the game gives a screenshot ("umbravault-<...>.png").
bool isScreenshotName(const std::string& name);
// Removes the temporary files of screenshots that no running game is writing from
// screenshotFolder() (removeStaleStagedFiles): the start-up's clean-up after a game killed while
// it wrote one. Reads the dirs file, so it runs on the file worker.
void removeStaleScreenshotFiles();
// The PICTURES value of a user-dirs.dirs text with `home` for $HOME; nullopt when no line of
// the accepted form names it.
std::optional<std::string> picturesFromUserDirs(const std::string& text, const std::string& home);
// "umbravault-YYYY-MM-DD_HH-MM-SS.png" for the local time `time`.
std::string screenshotName(std::time_t time);

// Writes `width` x `height` RGB pixels, bottom row first (as OpenGL reads them), as a PNG into
// `folder` (made when missing, 0700) under `name`, or under the name with "-2", "-3", ... before
// the extension when a file of that name exists. The PNG is written beside it under a temporary
// name and renamed into place once whole (app/files/replace_file.h), so a kill during the write
// never leaves a torn picture; it gets 0666 less the umask. Returns the file's path; nullopt after
// printing
//   Could not save a screenshot in '<folder>' (<why>).
// and, given `why`, with the reason there.
std::optional<std::string> writeScreenshot(const std::string& folder, const std::string& name,
                                           int width, int height,
                                           const std::vector<std::uint8_t>& rgbBottomUp,
                                           std::string* why = nullptr);

// What became of one screenshot: saved under `file` (its name, without the folder), or not, for
// `why`.
struct ScreenshotOutcome {
    bool saved = false;
    std::string file;
    std::string why;
};

// Reads the window's back buffer (`width` x `height`, after the frame is drawn and before the
// swap; the window has no samples of its own), bottom row first, as RGB. Leaves the framebuffer
// bindings as it found them. Waits for the frame's drawing: the game itself copies through
// Screenshots instead.
std::vector<std::uint8_t> readWindowPixels(int width, int height);

// F12 without a hitch in the frame. The frame that asks copies the window's picture into a
// pixel-pack buffer of its own (queued on the GL command stream with a fence behind it, so the
// frame does not wait for its drawing to finish), named by the time of that frame. A later frame
// whose fence has passed maps the buffer and hands the pixels to the file worker
// (app/files/file_jobs.h), which finds screenshotFolder(), encodes and writes the PNG and prints
//   Screenshot saved to '<path>'.
// or the line of writeScreenshot, and leaves the outcome for `takeOutcomes`, so the game can say
// so once the file is written. A picture lost on the frame's side, before its folder is known (no
// memory for the copy, in the process or in the graphics driver, a read-back that failed), costs
// the line
//   Could not save a screenshot (<why>).
// and an outcome too. The game goes on either way. Needs the game's context for every call but
// `takeOutcomes`; `finish` before the context goes.
class Screenshots {
public:
    Screenshots() = default;
    Screenshots(const Screenshots&) = delete;
    Screenshots& operator=(const Screenshots&) = delete;
    Screenshots(Screenshots&&) = default;
    Screenshots& operator=(Screenshots&&) = default;

    // After the frame is drawn and before the swap: the copies of earlier frames that are done go
    // to the file worker `files`, and when `requested` this frame's `size` picture is copied
    // (nothing at a zero size: a minimised window).
    void frameDrawn(bool requested, glm::ivec2 size, FileJobs& files);
    // Waits for every copy still on the way and hands it to the file worker `files`; releases the
    // buffers.
    void finish(FileJobs& files);
    // Copies asked for and not yet handed to the file worker.
    size_t pending() const { return copies.size(); }
    // The outcomes the file worker reported since the last call, oldest first.
    std::vector<ScreenshotOutcome> takeOutcomes();

private:
    struct SyncDelete {
        void operator()(GLsync fence) const;
    };
    struct Copy {
        GlName<glkind::Buffer> pixels;
        std::unique_ptr<std::remove_pointer_t<GLsync>, SyncDelete> done;
        glm::ivec2 size;
        std::string name;
        std::shared_ptr<std::uint8_t[]> rgb;  // the picture's memory, taken when it is asked for
    };
    // Hands the copies on, oldest first, while their copy is done; with `wait`, every one, each
    // once its copy is done.
    void handOn(bool wait, FileJobs& files);
    // A picture lost on the frame's side: its line, and its outcome when memory allows.
    void lost(const char* why);

    // Filled on the file worker, emptied on the game's thread.
    struct Outcomes {
        std::mutex mutex;
        std::vector<ScreenshotOutcome> reported;
        void add(ScreenshotOutcome outcome);
    };

    std::deque<Copy> copies;
    std::shared_ptr<Outcomes> outcomes = std::make_shared<Outcomes>();
};
