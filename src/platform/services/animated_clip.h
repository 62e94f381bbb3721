// Recorded clips: a few seconds of the picture at a small size and rate, kept as indices into
// one fixed palette made for the game's art, so a clip costs one byte a pixel, plays without
// any work beyond a table lookup and writes straight into a GIF.
//
// The palette (ClipPalette::Game) holds the art palette of sprites/palette.json, then the
// shades the post effects make of it (desaturated for slow motion, darkened for the vignette),
// a grey ramp and an even spread of colours for whatever blending and tints produce; near
// duplicates are dropped. It has at most 255 colours: index 255 stays free, so a GIF can use it
// as its transparent colour. Nearest colours come from a 32768-entry table (5 bits a channel)
// in which every base colour maps to itself exactly. No dithering: pixel art stays flat.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/render/pixmap.h"

namespace engine {

class ClipPalette {
 public:
  static constexpr int kMaxColors = 255;
  static constexpr std::uint8_t kFreeIndex = 255;

  // Base colours (packed RGBA, alpha ignored) first, then their shades and the fill colours.
  explicit ClipPalette(const std::vector<std::uint32_t>& baseColors);
  // The game's palette, made on first use from sprites/palette.json (when that file cannot be
  // read, from the fill colours alone, with one warning).
  static std::shared_ptr<const ClipPalette> Game();

  int Count() const { return static_cast<int>(colors_.size()); }
  // Opaque packed RGBA of an index below Count().
  std::uint32_t Color(int index) const { return colors_[static_cast<std::size_t>(index)]; }
  const std::vector<std::uint32_t>& Colors() const { return colors_; }
  // The index of the palette colour nearest to a packed RGBA colour (alpha ignored).
  std::uint8_t Nearest(std::uint32_t rgba) const { return Table()[Key(rgba)]; }
  // The nearest-colour table by Key, made on first use: a run that keeps no pictures never
  // pays for it. Any thread.
  const std::uint8_t* Table() const;
  // Starts making the table on another thread where there are threads (once), so that the
  // first picture taken finds it made; Table() waits for it if it comes first.
  void PrepareTable() const;
  // Makes the table for about that long, so that a browser's idle time (it has no threads)
  // makes it before the first picture needs it; true once it is made. Any thread.
  bool WorkOnTable(double milliseconds) const;
  static std::uint32_t Key(std::uint32_t rgba) {
    return ((rgba >> 3) & 0x1f) << 10 | ((rgba >> 11) & 0x1f) << 5 | ((rgba >> 19) & 0x1f);
  }

 private:
  static constexpr int kTableKeys = 32768;
  void BuildTable() const;
  // Fills the table's keys from builtKeys_ up to `until`.
  void BuildKeys(int until) const;

  std::vector<std::uint32_t> colors_;
  std::vector<std::uint32_t> base_;  // the base colours, which map to themselves
  mutable std::once_flag tableMade_;
  mutable std::vector<std::uint8_t> lut_;
  mutable std::mutex tableMutex_;  // over the two below and the table's making
  mutable int builtKeys_ = 0;      // keys made so far
  mutable std::atomic<bool> tableReady_{false};
  mutable std::future<void> preparing_;  // waited for by the destructor
};

// Frames of equal size at a fixed rate, oldest first, each a top-row-first grid of palette
// indices. Immutable once made; shared by whoever plays or writes it.
class AnimatedClip {
 public:
  // `indices` holds frameCount * width * height bytes, frame after frame.
  AnimatedClip(int width, int height, int framesPerSecond, std::vector<std::uint8_t> indices,
               std::shared_ptr<const ClipPalette> palette);
  // Quantizes pictures of one size into a clip with the game's palette (tests, tools).
  static std::shared_ptr<const AnimatedClip> FromPictures(const std::vector<Pixmap>& pictures,
                                                          int framesPerSecond);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int FrameCount() const { return frameCount_; }
  int FramesPerSecond() const { return framesPerSecond_; }
  float DurationSeconds() const { return static_cast<float>(frameCount_) / framesPerSecond_; }
  const ClipPalette& Palette() const { return *palette_; }
  // The palette indices of a frame below FrameCount().
  std::span<const std::uint8_t> Frame(int index) const;
  // A frame as RGBA, reusing out's storage when it has the clip's size.
  void ExpandFrame(int index, Pixmap* out) const;
  std::size_t Bytes() const { return indices_.size(); }

 private:
  friend class ScreenRecorder;  // refills clips nobody holds any more
  int width_, height_, framesPerSecond_, frameCount_;
  std::vector<std::uint8_t> indices_;
  std::shared_ptr<const ClipPalette> palette_;
};

// A clip as handed over by the screen recorder; it lives while anyone holds it.
using ClipRef = std::shared_ptr<const AnimatedClip>;

}  // namespace engine
