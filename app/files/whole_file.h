// Replacing a small file whole so that a crash or a kill at any moment leaves either the old
// content or the new one, never a torn file: the new content goes to a temporary file in the same
// folder, is flushed to the disk, renamed over the old file, and the folder is flushed so the
// rename is on the disk too.
#pragma once

#include <functional>
#include <optional>
#include <string>

// Replaces the file at `path` with `text`, making its folder first when it is missing. A path
// that is a symbolic link has the file it points at replaced, so the link stays. The new file
// keeps the old one's permissions (0644 when there was none). `beforeRename` runs after the
// temporary file is on the disk and before the rename (tests stop the process there). Returns
// nullopt when done, otherwise why not (a few words, such as "Permission denied").
std::optional<std::string> replaceFileWhole(const std::string& path, const std::string& text,
                                            const std::function<void()>& beforeRename = {});
