// Clips as animated GIF files, by a small encoder of our own: clips already hold palette
// indices, so a GIF is the palette, the loop marker and one LZW-packed image a frame, and the
// same code serves the desktop and the browser builds with no library to port.
//
// Each frame after the first carries only the rectangle that changed, with unchanged pixels in
// it written as the free palette index (transparent), which keeps the still floor of the arena
// from being stored 75 times. Frame delays follow the clip's rate in hundredths of a second,
// rounded so that they add up to the clip's length; the GIF loops for ever.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/animated_clip.h"

namespace engine {

// The GIF file's bytes; empty for a clip without frames.
std::vector<std::uint8_t> EncodeGif(const AnimatedClip& clip);

// Writes the clip to path as a GIF; false, with the reason in *error, when it was not written.
// The file appears complete or not at all: it is written under a temporary name, flushed and
// renamed.
bool WriteGif(const AnimatedClip& clip, const std::string& path, std::string* error);

// Where saved clips go: the --data-dir folder when one was given, else a Whirlboom folder in
// the player's pictures folder (the XDG pictures folder, or Pictures in the home folder).
std::string SavedClipsFolder();

// A path for a new clip in SavedClipsFolder(), named after the local time
// (whirlboom-20260131-184502.gif, with -2, -3 ... when taken), the folder made if missing.
// Empty, with the reason in *error, when the folder cannot be made.
std::string NewSavedClipPath(std::string* error);

}  // namespace engine
