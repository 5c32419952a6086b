// The most bytes the game reads from each kind of file, in one place. A file beyond its limit is
// refused like an unreadable one (io/readable_file.h). Each limit leaves room far beyond the
// largest file of its kind the game ships or writes, and stops a file that is a mistake or a
// trap (a 100 MB settings file, a copy of /dev/zero) before it costs memory or time.
#pragma once

#include <cstdint>

namespace readLimit {

inline constexpr std::uint64_t mebibyte = std::uint64_t(1) << 20;

// Text the player or the desktop writes by hand; the shipped settings file holds 4 KiB.
inline constexpr std::uint64_t settings = 1 * mebibyte;
// $XDG_CONFIG_HOME/user-dirs.dirs, a few lines.
inline constexpr std::uint64_t desktopFolders = 1 * mebibyte;
// The game's best times, a few lines a level.
inline constexpr std::uint64_t records = 1 * mebibyte;
// A GLSL stage; the largest shipped one holds 7 KiB.
inline constexpr std::uint64_t shaderSource = 1 * mebibyte;
// An FBX scene, read whole by the importer; the largest shipped one holds 102 KiB.
inline constexpr std::uint64_t scene = 256 * mebibyte;
// A DDS texture, of which only the header and the top level are read: a 16384 x 16384 DXT5
// image with its mipmaps holds 341 MiB. The largest shipped one holds 128 KiB.
inline constexpr std::uint64_t texture = 512 * mebibyte;
// The HUD's TrueType font, held while its glyphs are drawn; large fonts for every script run to
// about 30 MiB, the shipped one holds 401 KiB.
inline constexpr std::uint64_t font = 64 * mebibyte;
// A sound file, streamed or decoded whole (sound/sound_engine.h); an hour of 16-bit stereo at
// 48 kHz holds 659 MiB. The largest shipped one holds 750 KiB.
inline constexpr std::uint64_t sound = 1024 * mebibyte;
// The best run's ghost file has a limit of its own, an hour of steps (app/play/ghost_file.h).

}  // namespace readLimit
