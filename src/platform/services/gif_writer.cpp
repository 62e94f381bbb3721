/*
 * Turns a clip of palette indices into GIF bytes and picks where such files are saved. EncodeGif
 * writes the header, palette and loop marker once, then for each frame finds the rectangle that
 * differs from the frame before, fills a patch with it and has EncodePixels pack it. One
 * StringTable serves the whole file, being large but cheap to empty, while each image gets its own
 * CodeWriter. WriteGif puts the finished bytes on disk; the path functions only choose a folder
 * and a free name.
 */
#include "platform/services/gif_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "platform/core/files.h"
#include "platform/core/format.h"
#include "platform/services/services_runtime.h"
#include "platform/storage/settings.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kMinCodeSize = 8;  // 256 colour table
constexpr int kClearCode = 1 << kMinCodeSize;
constexpr int kEndCode = kClearCode + 1;
// GIF codes are at most 12 bits wide, so 4095 is the last one.
constexpr int kMaxCodes = 4096;

void Put16(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xff));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

// Variable-width codes, least significant bit first, in sub-blocks of up to 255 bytes.
class CodeWriter {
 public:
  explicit CodeWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void Put(int code, int bits) {
    // At most 7 bits wait here between calls, so a 12-bit code makes 19 and the accumulator cannot
    // overflow. Example: the 9-bit clear code 256 sends a zero byte and leaves one set bit
    // waiting; the next code goes in above it.
    acc_ |= static_cast<std::uint32_t>(code) << used_;
    used_ += bits;
    while (used_ >= 8) {
      Byte(static_cast<std::uint8_t>(acc_ & 0xff));
      acc_ >>= 8;
      used_ -= 8;
    }
  }
  void Finish() {
    // The last partial byte goes out with its unused high bits zero.
    if (used_ > 0) Byte(static_cast<std::uint8_t>(acc_ & 0xff));
    acc_ = 0;
    used_ = 0;
    Flush();
    out_.push_back(0);  // block terminator
  }

 private:
  void Byte(std::uint8_t b) {
    block_[count_++] = b;
    if (count_ == 255) Flush();
  }
  void Flush() {
    // An empty block must not be written: its length of 0 would read as the terminator and end the
    // image early.
    if (count_ == 0) return;
    out_.push_back(static_cast<std::uint8_t>(count_));
    out_.insert(out_.end(), block_, block_ + count_);
    count_ = 0;
  }
  std::vector<std::uint8_t>& out_;
  std::uint32_t acc_ = 0;
  int used_ = 0;
  std::uint8_t block_[255];
  int count_ = 0;
};

// The LZW string table, indexed directly by (prefix code, next index). Entries carry the
// generation of the table they belong to, so emptying the table is one increment.
class StringTable {
 public:
  StringTable() : slots_(std::make_unique<std::uint32_t[]>(kMaxCodes << 8)) {
    std::fill_n(slots_.get(), kMaxCodes << 8, 0u);
  }
  void Clear() {
    // A slot holds 20 bits of generation above 12 bits of code. Before the generation outgrows its
    // bits the slots are wiped for real, or very old entries would match again. Counting restarts
    // at 1 because 0 marks a slot never filled.
    if (++generation_ == (1u << 20)) {
      std::fill_n(slots_.get(), kMaxCodes << 8, 0u);
      generation_ = 1;
    }
  }
  int Find(int prefix, std::uint8_t next) const {
    const std::uint32_t s = slots_[static_cast<std::size_t>(prefix) << 8 | next];
    return (s >> 12) == generation_ ? static_cast<int>(s & 0xfff) : -1;
  }
  void Add(int prefix, std::uint8_t next, int code) {
    slots_[static_cast<std::size_t>(prefix) << 8 | next] =
        generation_ << 12 | static_cast<std::uint32_t>(code);
  }

 private:
  std::unique_ptr<std::uint32_t[]> slots_;
  std::uint32_t generation_ = 1;
};

// Greedy LZW: prefix is the code of the longest known string ending at the current pixel, and it
// is written only when the next pixel makes a string not yet in the table. Pixels 5 5 5 5 give 256
// (clear), 5, 258, 5, 257 (end), where 258 stands for "5 5". count must be at least 1, since the
// first pixel is read unconditionally.
void EncodePixels(const std::uint8_t* pixels, std::size_t count, StringTable& table,
                  std::vector<std::uint8_t>& out) {
  out.push_back(kMinCodeSize);
  CodeWriter writer(out);
  int codeSize = kMinCodeSize + 1;
  int nextCode = kEndCode + 1;
  table.Clear();
  writer.Put(kClearCode, codeSize);
  int prefix = pixels[0];
  for (std::size_t i = 1; i < count; ++i) {
    const std::uint8_t p = pixels[i];
    const int found = table.Find(prefix, p);
    if (found >= 0) {
      prefix = found;
      continue;
    }
    writer.Put(prefix, codeSize);
    table.Add(prefix, p, nextCode++);
    // The decoder's table runs one entry behind ours: it widens its codes one code later.
    if (nextCode > (1 << codeSize) && codeSize < 12) ++codeSize;
    // The table is full: the clear code still goes out at the current width, and only then do both
    // sides return to 9 bits. The pixel p is not lost, as it starts the next string.
    if (nextCode == kMaxCodes) {
      writer.Put(kClearCode, codeSize);
      table.Clear();
      codeSize = kMinCodeSize + 1;
      nextCode = kEndCode + 1;
    }
    prefix = p;
  }
  writer.Put(prefix, codeSize);
  writer.Put(kEndCode, codeSize);
  writer.Finish();
}

// Hundredths of a second that frame `index` lasts, so that the sum follows the clip's rate.
int DelayOf(int index, int framesPerSecond) {
  // Rounding the frame's start and end times, not its length, keeps errors from adding up: at 15
  // frames a second the times are 0, 7, 13, 20, so the delays are 7, 6, 7.
  auto at = [framesPerSecond](int i) {
    return static_cast<int>(std::lround(100.0 * i / framesPerSecond));
  };
  // Viewers stretch delays under 2 to a tenth of a second.
  return std::max(at(index + 1) - at(index), 2);
}

std::string LocalStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  // The Windows call takes the result first, the POSIX one takes it last.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

std::string Home() {
#if defined(_WIN32)
  const char* home = std::getenv("USERPROFILE");
#else
  const char* home = std::getenv("HOME");
#endif
  return home && *home ? std::string(home) : std::string();
}

// XDG_PICTURES_DIR from the user-dirs file, with $HOME expanded; empty when not set there.
std::string XdgPicturesDir(const std::string& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path file =
      (config && *config ? fs::path(config) : fs::path(home) / ".config") / "user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
    // The key must open the line, so commented-out entries are passed over; the first match
    // decides.
    if (line.rfind(kKey, 0) != 0) continue;
    const std::size_t end = line.find('"', kKey.size());
    if (end == std::string::npos) return {};
    std::string value = line.substr(kKey.size(), end - kKey.size());
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    // A relative folder counts as not set, and the caller then falls back to Pictures in the home
    // folder.
    return fs::path(value).is_absolute() ? value : std::string();
  }
  return {};
}

}  // namespace

std::vector<std::uint8_t> EncodeGif(const AnimatedClip& clip) {
  std::vector<std::uint8_t> out;
  const int w = clip.Width(), h = clip.Height(), frames = clip.FrameCount();
  // The format stores sizes in 16 bits.
  if (frames <= 0 || w <= 0 || h <= 0 || w > 0xffff || h > 0xffff) return out;
  const std::uint8_t header[] = {'G', 'I', 'F', '8', '9', 'a'};
  out.insert(out.end(), header, header + 6);
  Put16(out, w);
  Put16(out, h);
  out.push_back(0xf7);  // a global table of 256 colours, 8 bits a channel
  out.push_back(0);     // background colour
  out.push_back(0);     // square pixels
  const ClipPalette& palette = clip.Palette();
  for (int i = 0; i < 256; ++i) {
    // The header promises 256 entries, so a shorter palette is filled up with black.
    const std::uint32_t c = i < palette.Count() ? palette.Color(i) : 0;
    out.push_back(static_cast<std::uint8_t>(c & 0xff));
    out.push_back(static_cast<std::uint8_t>((c >> 8) & 0xff));
    out.push_back(static_cast<std::uint8_t>((c >> 16) & 0xff));
  }
  // Loop for ever: the application extension "NETSCAPE2.0", sub-block 1, count 0.
  const std::uint8_t loop[] = {0x21, 0xff, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                               'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
  out.insert(out.end(), loop, loop + sizeof loop);

  StringTable table;
  std::vector<std::uint8_t> patch;
  for (int f = 0; f < frames; ++f) {
    const std::span<const std::uint8_t> frame = clip.Frame(f);
    int x0 = 0, y0 = 0, x1 = w, y1 = h;  // the rectangle written, [x0, x1) x [y0, y1)
    bool transparent = false;
    if (f > 0) {
      const std::span<const std::uint8_t> previous = clip.Frame(f - 1);
      // Starts inside out, so the first differing row sets all four edges and a frame without
      // changes is left with x1 below x0.
      x0 = w, y0 = h, x1 = 0, y1 = 0;
      for (int y = 0; y < h; ++y) {
        const std::uint8_t* a = &frame[static_cast<std::size_t>(y) * w];
        const std::uint8_t* b = &previous[static_cast<std::size_t>(y) * w];
        if (std::memcmp(a, b, static_cast<std::size_t>(w)) == 0) continue;
        // Both scans stop inside the row, because memcmp has just found a difference in it.
        int left = 0, right = w - 1;
        while (a[left] == b[left]) ++left;
        while (a[right] == b[right]) --right;
        x0 = std::min(x0, left);
        x1 = std::max(x1, right + 1);
        y0 = std::min(y0, y);
        y1 = y + 1;
      }
      // The pixel still carries the frame's delay, and gives EncodePixels the one pixel it needs.
      if (x1 <= x0) x0 = 0, y0 = 0, x1 = 1, y1 = 1;  // no change: one clear pixel
      transparent = true;
    }
    patch.clear();
    const std::span<const std::uint8_t> before = f > 0 ? clip.Frame(f - 1) : frame;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * w + x;
        patch.push_back(transparent && frame[i] == before[i] ? ClipPalette::kFreeIndex : frame[i]);
      }
    // Graphic control: keep the frame under the next one, its delay, the transparent index.
    out.insert(out.end(), {0x21, 0xf9, 0x04});
    // 0x04 leaves the image in place, which the next frame's transparent pixels rely on; bit 0
    // turns the transparent index on, and stays clear for the opaque first frame.
    out.push_back(static_cast<std::uint8_t>(0x04 | (transparent ? 1 : 0)));
    Put16(out, DelayOf(f, clip.FramesPerSecond()));
    out.push_back(ClipPalette::kFreeIndex);
    out.push_back(0);
    out.push_back(0x2c);
    Put16(out, x0);
    Put16(out, y0);
    Put16(out, x1 - x0);
    Put16(out, y1 - y0);
    out.push_back(0);  // no local colour table, not interlaced
    EncodePixels(patch.data(), patch.size(), table, out);
  }
  out.push_back(0x3b);
  return out;
}

bool WriteGif(const AnimatedClip& clip, const std::string& path, std::string* error) {
  // Checked first so that empty bytes below can only mean a size that does not fit. On failure
  // error is written through, so it must not be null.
  if (clip.FrameCount() <= 0) {
    *error = path + ": not written, the clip has no frames";
    return false;
  }
  const std::vector<std::uint8_t> bytes = EncodeGif(clip);
  if (bytes.empty()) {
    *error = Format("{0}: not written, a {1} x {2} clip does not fit a GIF", path, clip.Width(),
                    clip.Height());
    return false;
  }
  return WriteFileReplacing(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

std::string SavedClipsFolder() {
  if (!ServicesRuntime::DataDir().empty()) return ServicesRuntime::DataDir();
  const std::string home = Home();
  if (home.empty()) return Settings::DefaultFolder();
  fs::path pictures;
#if !defined(_WIN32) && !defined(__APPLE__)
  pictures = XdgPicturesDir(home);
#endif
  if (pictures.empty()) pictures = fs::path(home) / "Pictures";
  return (pictures / "Whirlboom").string();
}

std::string NewSavedClipPath(std::string* error) {
  const std::string folder = SavedClipsFolder();
  if (folder.empty()) {
    *error = "there is no folder to save clips in";
    return {};
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  // An existing folder is no error to create_directories; the second test catches a path that is
  // something else.
  if (ec || !fs::is_directory(folder, ec)) {
    *error = Format("{0}: cannot be made ({1})", folder, ec ? ec.message() : "not a folder");
    return {};
  }
  const std::string stem = "whirlboom-" + LocalStamp();
  fs::path path = fs::path(folder) / (stem + ".gif");
  // The first clash gives -2. Nothing is created at the returned path, so a name is taken only
  // once its file is written.
  for (int n = 2; fs::exists(path, ec); ++n)
    path = fs::path(folder) / Format("{0}-{1}.gif", stem, n);
  return path.string();
}

}  // namespace engine
