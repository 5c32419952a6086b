// The answers to commands whose effect the player cannot otherwise see: F12's picture saved (or
// not) and M's sound off or on, each one line on the HUD for two seconds of the frame clock. A
// newer answer replaces the one shown. The screenshot's answer comes when the file worker has
// written the file (app/files/screenshot.h), frames after the key.
#pragma once

#include <optional>
#include <string>

// The answer to a command whose effect the player cannot otherwise see (F12's file, M's sound).
struct CommandNotice {
    std::string text;
    bool failed = false;  // drawn in the warning colour
};

class CommandNotices {
public:
    // How long an answer stays, in seconds of the frame clock.
    static constexpr double shownSeconds = 2.0;

    // Shows `text` from the frame clock `now` on; `failed` draws it in the warning colour.
    void show(const std::string& text, bool failed, double now);
    // The answer shown at `now`; none once its two seconds are over.
    std::optional<CommandNotice> current(double now) const;
    // Nothing shown.
    void clear() { shownUntil = -1.0; }

private:
    CommandNotice notice;
    double shownFrom = 0.0;
    double shownUntil = -1.0;
};
