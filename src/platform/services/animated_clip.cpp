/*
 * Turns pictures into one-byte palette indices and back. ClipPalette picks up to 255 colours, art
 * colours first, and fills a table from 15-bit colour keys to palette indices; FromPictures looks
 * pixels up in it, and ExpandFrame reverses that through Colors(). The table is made late, by
 * whichever comes first of Table(), the PrepareTable thread or slices of WorkOnTable. They share
 * lut_ and builtKeys_ under tableMutex_, and call_once lets a single caller finish the job.
 */
#include "platform/services/animated_clip.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/core/log.h"
#include "platform/data/assets.h"
#include "platform/data/reflect.h"

namespace engine {
namespace {

struct Rgb {
  int r, g, b;
};

// Red sits in the lowest byte and alpha is dropped; Pack puts back a full 255.
Rgb Unpack(std::uint32_t c) {
  return {static_cast<int>(c & 0xff), static_cast<int>((c >> 8) & 0xff),
          static_cast<int>((c >> 16) & 0xff)};
}

std::uint32_t Pack(Rgb c) {
  auto clamp = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
  return PackRGBA(clamp(c.r), clamp(c.g), clamp(c.b), 255);
}

// Squared distance weighted by the mean red, close to how different two colours look.
int Distance(Rgb a, Rgb b) {
  // The red and blue weights shift with the mean but add up to about 5, and green adds 4, so a
  // grey step of d costs about 9 * d * d. Greys 0 and 17 come out at 2599.
  const int mean = (a.r + b.r) / 2;
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return (((512 + mean) * dr * dr) >> 8) + 4 * dg * dg + (((767 - mean) * db * db) >> 8);
}

Rgb Desaturated(Rgb c, float saturation) {
  // Saturation 1 keeps the colour and 0 gives its grey. At 0.6, {200, 100, 50} has luma 117.65 and
  // becomes {167, 107, 77}.
  const float luma = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
  auto mix = [&](int v) { return static_cast<int>(std::lround(luma + (v - luma) * saturation)); };
  return {mix(c.r), mix(c.g), mix(c.b)};
}

Rgb Darkened(Rgb c, float factor) {
  auto f = [&](int v) { return static_cast<int>(std::lround(v * factor)); };
  return {f(c.r), f(c.g), f(c.b)};
}

// Candidates closer than this to a colour already in the palette add nothing visible.
constexpr int kNearDuplicate = 6 * 6 * 9;

std::vector<std::uint32_t> ReadArtPalette() {
  std::vector<std::uint32_t> colors;
  try {
    const std::string path = Assets::Find("sprites", "palette", ".json");
    if (path.empty()) throw std::runtime_error("sprites/palette.json is missing");
    const Json j = ReadJsonFile(path);
    if (!j.contains("colors") || !j["colors"].is_object())
      throw std::runtime_error(path + ": no \"colors\" object");
    for (auto it = j["colors"].begin(); it != j["colors"].end(); ++it) {
      Color c;
      if (!it.value().is_string() || !ParseHexColor(it.value().get<std::string>(), &c))
        throw std::runtime_error(path + ": colour \"" + it.key() + "\" is not #RRGGBB");
      colors.push_back(PackColor(c));
    }
  } catch (const std::exception& e) {
    Log::Warning(Format("Clips use a plain palette: {0}", e.what()));
    // Drops colours read before the failure too, so the palette is built from the whole art set or
    // from none of it.
    colors.clear();
  }
  return colors;
}

}  // namespace

ClipPalette::ClipPalette(const std::vector<std::uint32_t>& baseColors) {
  std::vector<Rgb> chosen;
  // First come, first kept: the order of the offers below is their priority, and once 255 colours
  // are in, later ones are ignored. The grey ramp guarantees at least one colour even with no
  // base.
  auto offer = [&](Rgb c) {
    if (static_cast<int>(chosen.size()) >= kMaxColors) return;
    // Clamps first, so that the comparison sees the colour as it will be stored.
    c = Unpack(Pack(c));
    for (const Rgb& have : chosen)
      if (Distance(have, c) < kNearDuplicate) return;
    chosen.push_back(c);
  };
  std::vector<Rgb> base;
  for (std::uint32_t c : baseColors) base.push_back(Unpack(c));
  for (const Rgb& c : base) offer(c);
  for (const Rgb& c : base) offer(Desaturated(c, 0.6f));  // slow motion's grading
  for (const Rgb& c : base) offer(Darkened(c, 0.7f));     // under the vignette
  for (const Rgb& c : base) offer(Darkened(c, 0.45f));
  for (const Rgb& c : base) offer(Darkened(Desaturated(c, 0.6f), 0.6f));
  for (int i = 0; i < 16; ++i) offer({i * 17, i * 17, i * 17});
  // An even spread, coarse levels first so that whatever room is left stays balanced.
  for (int levels : {5, 6, 7}) {
    for (int r = 0; r < levels; ++r)
      for (int g = 0; g < levels; ++g)
        for (int b = 0; b < levels; ++b) {
          // Five levels give 0, 63, 127, 191 and 255, so both ends of a channel are reached
          // exactly.
          auto at = [levels](int i) { return i * 255 / (levels - 1); };
          offer({at(r), at(g), at(b)});
        }
  }
  for (const Rgb& c : chosen) colors_.push_back(Pack(c));
  for (const Rgb& b : base) base_.push_back(Pack(b));
}

// Callers arriving while the table is being made wait here. Its size never changes afterwards, so
// the pointer holds as long as the palette does.
const std::uint8_t* ClipPalette::Table() const {
  std::call_once(tableMade_, [this] { BuildTable(); });
  return lut_.data();
}

bool ClipPalette::WorkOnTable(double milliseconds) const {
  if (tableReady_) return true;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double, std::milli>(milliseconds));
  {
    std::lock_guard lock(tableMutex_);
    // The clock is read between batches of 1024 keys, 32 in all, so a call may overrun by one
    // batch; a time of 0 makes no progress.
    while (builtKeys_ < kTableKeys && Clock::now() < until)
      BuildKeys(std::min(builtKeys_ + 1024, kTableKeys));
    if (builtKeys_ < kTableKeys) return false;
  }
  // Outside the lock's block on purpose: BuildTable takes the same mutex, which cannot be locked
  // twice by one thread.
  Table();  // the rest: the art colours
  return true;
}

void ClipPalette::PrepareTable() const {
#ifndef __EMSCRIPTEN__  // no threads in the browser build: its idle time makes it (WorkOnTable)
  if (preparing_.valid()) return;
  try {
    // The future of std::async waits for its thread when destroyed. preparing_ is the last member
    // and so goes first, while the table and mutex the thread uses still exist.
    preparing_ = std::async(std::launch::async, [this] { Table(); });
  } catch (const std::system_error&) {
    // No thread to be had: the first picture makes the table.
  }
#endif
}

// Needs tableMutex_ held. Starting at builtKeys_ lets slices and the final call continue each
// other's work.
void ClipPalette::BuildKeys(int until) const {
  std::vector<Rgb> chosen;
  chosen.reserve(colors_.size());
  for (std::uint32_t c : colors_) chosen.push_back(Unpack(c));
  lut_.resize(kTableKeys);
  for (int key = builtKeys_; key < until; ++key) {
    // Undoes Key and takes the middle of each 8-wide cell: 5 bits of 0 stand for 4, and 31 for
    // 252.
    const Rgb c{((key >> 10) & 31) * 8 + 4, ((key >> 5) & 31) * 8 + 4, (key & 31) * 8 + 4};
    int best = 0, bestDistance = Distance(c, chosen[0]);
    for (int i = 1; i < static_cast<int>(chosen.size()); ++i) {
      const int d = Distance(c, chosen[static_cast<std::size_t>(i)]);
      // A tie keeps the lower index, which favours art colours over their shades and the fill.
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    lut_[static_cast<std::size_t>(key)] = static_cast<std::uint8_t>(best);
  }
  builtKeys_ = std::max(builtKeys_, until);
}

void ClipPalette::BuildTable() const {
  std::lock_guard lock(tableMutex_);
  BuildKeys(kTableKeys);  // on from where WorkOnTable left it
  // Art colours come back exactly: a flat sprite pixel never turns into a near neighbour.
  for (const std::uint32_t packed : base_) {
    for (std::size_t j = 0; j < colors_.size(); ++j)
      if (colors_[j] == packed) {
        lut_[Key(packed)] = static_cast<std::uint8_t>(j);
        break;
      }
  }
  // Set last, so that WorkOnTable can skip the lock once everything is in place.
  tableReady_ = true;
}

std::shared_ptr<const ClipPalette> ClipPalette::Game() {
  static std::mutex mutex;
  static std::shared_ptr<const ClipPalette> palette;
  // Covers the making as well, so the file is read once; a failed read is kept too and not tried
  // again.
  std::lock_guard<std::mutex> lock(mutex);
  if (!palette) palette = std::make_shared<const ClipPalette>(ReadArtPalette());
  return palette;
}

// The palette must not be null, as it is read below. Negative sizes become 0, and a rate below 1
// becomes 1, which keeps DurationSeconds from dividing by zero.
AnimatedClip::AnimatedClip(int width, int height, int framesPerSecond,
                           std::vector<std::uint8_t> indices,
                           std::shared_ptr<const ClipPalette> palette)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      framesPerSecond_(std::max(framesPerSecond, 1)),
      frameCount_(0),
      indices_(std::move(indices)),
      palette_(std::move(palette)) {
  const std::size_t frameBytes = static_cast<std::size_t>(width_) * height_;
  if (frameBytes > 0) {
    // Rounds down, and the resize cuts off an incomplete last frame: 10 bytes at 2 by 2 give 2
    // frames and 8 bytes.
    frameCount_ = static_cast<int>(indices_.size() / frameBytes);
    indices_.resize(frameBytes * static_cast<std::size_t>(frameCount_));
  } else {
    indices_.clear();
  }
  // Indices past the palette would read outside it when played.
  const auto last = static_cast<std::uint8_t>(std::max(palette_->Count() - 1, 0));
  for (std::uint8_t& i : indices_) i = std::min(i, last);
}

std::shared_ptr<const AnimatedClip> AnimatedClip::FromPictures(const std::vector<Pixmap>& pictures,
                                                               int framesPerSecond) {
  // No pictures give a clip of size 0 without frames, and the table is not asked for.
  std::shared_ptr<const ClipPalette> palette = ClipPalette::Game();
  const int w = pictures.empty() ? 0 : pictures.front().width;
  const int h = pictures.empty() ? 0 : pictures.front().height;
  std::vector<std::uint8_t> indices;
  indices.reserve(static_cast<std::size_t>(w) * h * pictures.size());
  for (const Pixmap& p : pictures) {
    if (p.width != w || p.height != h)
      throw std::invalid_argument("the pictures of a clip must all have one size");
    const std::uint8_t* table = palette->Table();
    for (std::uint32_t c : p.pixels) indices.push_back(table[ClipPalette::Key(c)]);
  }
  return std::make_shared<const AnimatedClip>(w, h, framesPerSecond, std::move(indices),
                                              std::move(palette));
}

// A view into the clip, not a copy: it must not outlive the clip, and the index is not checked.
std::span<const std::uint8_t> AnimatedClip::Frame(int index) const {
  const std::size_t frameBytes = static_cast<std::size_t>(width_) * height_;
  return {indices_.data() + frameBytes * static_cast<std::size_t>(index), frameBytes};
}

void AnimatedClip::ExpandFrame(int index, Pixmap* out) const {
  if (out->width != width_ || out->height != height_) {
    // Resized in place: a sprite made ready with room for a clip takes no heap here.
    out->width = width_;
    out->height = height_;
    out->pixels.resize(static_cast<std::size_t>(width_) * height_);
  }
  const std::span<const std::uint8_t> frame = Frame(index);
  const std::vector<std::uint32_t>& colors = palette_->Colors();
  for (std::size_t i = 0; i < frame.size(); ++i) out->pixels[i] = colors[frame[i]];
}

}  // namespace engine
