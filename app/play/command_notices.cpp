// Command answers on the HUD, each for two seconds.
#include "app/play/command_notices.h"

void CommandNotices::show(const std::string& text, bool failed, double now) {
    notice = {text, failed};
    shownFrom = now;
    shownUntil = now + shownSeconds;
}

std::optional<CommandNotice> CommandNotices::current(double now) const {
    // A clock that went back (a test's, or a restarted game's) ends the answer too.
    if (now < shownFrom || now >= shownUntil) return std::nullopt;
    return notice;
}
