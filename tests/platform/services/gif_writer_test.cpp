/*
 * Checks the GIF encoder by decoding its output with stb_image and comparing every pixel with the
 * clip it came from, then checks how files are written and named. The sample clip is made straight
 * from palette indices and mixes still, moving, noisy and repeated parts. The file tests work in
 * temporary folders, which they remove at the end.
 */
#include "platform/services/gif_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/services/services_runtime.h"
#include "test_support.h"

// An image library's own GIF reader decodes what we write.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {
namespace {

namespace fs = std::filesystem;

// The frames lie one after another in a single array, so pixel (x, y) of frame f is at (f * height
// + y) * width + x.
struct Decoded {
  int width = 0, height = 0, frames = 0;
  std::vector<int> delaysMs;
  std::vector<std::uint32_t> pixels;  // frame after frame, RGBA
};

// Copies the decoder's C buffers into vectors and frees them, so that callers own nothing raw.
// Returns false when the bytes are not a GIF that the decoder accepts.
bool Decode(const std::vector<std::uint8_t>& bytes, Decoded* out) {
  int* delays = nullptr;
  int comp = 0;
  stbi_uc* data = stbi_load_gif_from_memory(bytes.data(), static_cast<int>(bytes.size()), &delays,
                                            &out->width, &out->height, &out->frames, &comp, 4);
  if (!data) return false;
  out->delaysMs.assign(delays, delays + out->frames);
  const std::size_t n = static_cast<std::size_t>(out->width) * out->height * out->frames;
  out->pixels.resize(n);
  // The decoder was asked for four components, so each pixel is four bytes and fills one 32-bit
  // value.
  std::memcpy(out->pixels.data(), data, n * 4);
  stbi_image_free(data);
  // The delays are a separate allocation that stb_image leaves to the caller; by default it comes
  // from malloc.
  std::free(delays);
  return true;
}

// A file that cannot be opened gives an empty vector, which then fails to decode.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A replay in miniature: a still floor, a square crossing it, a band of noise that changes
// every frame (long enough to fill the encoder's string table many times over), and two frames
// that repeat the one before.
ClipRef SampleClip(int frames, int framesPerSecond) {
  const int w = 90, h = 160;
  std::vector<std::uint8_t> indices;
  const auto& palette = ClipPalette::Game();
  const int colours = palette->Count();
  for (int f = 0; f < frames; ++f) {
    const int shown = (f == 3 || f == 4) ? 2 : f;  // frames 3 and 4 repeat frame 2
    // Seeded with the picture's number, so frames 3 and 4 draw the same noise as frame 2 and are
    // exact repeats. The standard fixes this generator's output, so a seed gives the same numbers
    // everywhere.
    std::mt19937 noise(static_cast<unsigned>(shown));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int c = ((x / 8 + y / 8) % 2) ? 2 : 3;  // the floor
        // The square is 12 pixels wide and moves 5 a frame: in frame 11 it covers x from 55 to 66.
        if (x >= shown * 5 && x < shown * 5 + 12 && y >= 60 && y < 72) c = 14;
        // The lower 60 rows are noise, 90 * 60 = 5400 pixels a frame. The modulo keeps each index
        // inside the palette.
        if (y >= 100) c = static_cast<int>(noise() % static_cast<unsigned>(colours));
        indices.push_back(static_cast<std::uint8_t>(c));
      }
  }
  return std::make_shared<const AnimatedClip>(w, h, framesPerSecond, std::move(indices), palette);
}

TEST(GifWriter, AnImageLibraryReadsBackEveryFrame) {
  // Each rate strains the delays differently, as they are stored in hundredths of a second: 10 a
  // second is exactly 10, 15 a second is 6.67 and not a whole number, and 60 a second is 1.67,
  // below the shortest delay of 2.
  for (int rate : {15, 10, 60}) {
    SCOPED_TRACE(::testing::Message() << rate << " frames a second");
    ClipRef clip = SampleClip(12, rate);
    Decoded gif;
    ASSERT_TRUE(Decode(EncodeGif(*clip), &gif)) << stbi_failure_reason();
    EXPECT_EQ(gif.width, 90);
    EXPECT_EQ(gif.height, 160);
    // Fatal, because the loop below indexes 12 frames and would read past the end of a shorter
    // result.
    ASSERT_EQ(gif.frames, 12);
    Pixmap expected;
    for (int f = 0; f < 12; ++f) {
      clip->ExpandFrame(f, &expected);
      const std::uint32_t* got = &gif.pixels[static_cast<std::size_t>(f) * 90 * 160];
      // Counted rather than checked one by one, so a bad frame gives one message and not up to
      // 14400.
      int wrong = 0;
      for (std::size_t i = 0; i < expected.pixels.size(); ++i)
        wrong += got[i] != expected.pixels[i];
      EXPECT_EQ(wrong, 0) << "frame " << f;
    }
    int total = 0;
    for (int d : gif.delaysMs) total += d;
    // Delays are whole hundredths of a second, at least two of them.
    const int wantTotal = rate == 60 ? 12 * 20 : 12 * 1000 / rate;
    EXPECT_NEAR(total, wantTotal, 10);
  }
}

TEST(GifWriter, WritesAFileOrSaysWhyNot) {
  const std::string dir = testing_support::MakeTempDir();
  ClipRef clip = SampleClip(5, 15);
  std::string error;
  const std::string good = dir + "/replay.gif";
  ASSERT_TRUE(WriteGif(*clip, good, &error)) << error;
  Decoded gif;
  ASSERT_TRUE(Decode(ReadFile(good), &gif));
  EXPECT_EQ(gif.frames, 5);

  // A folder that already bears the target's name, so the file cannot take its place.
  fs::create_directories(dir + "/a folder.gif");
  const struct {
    const char* what;
    std::string path;
    ClipRef clip;
    const char* reason;
  } failures[] = {
      {"a missing folder", dir + "/missing/replay.gif", clip, "cannot be written"},
      {"a folder in the way", dir + "/a folder.gif", clip, "cannot be written"},
      {"a clip without frames", dir + "/empty.gif", AnimatedClip::FromPictures({}, 15),
       "the clip has no frames"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.what);
    error.clear();
    EXPECT_FALSE(WriteGif(*f.clip, f.path, &error));
    // The message has to name the path as well as the reason, so that it makes sense on its own.
    EXPECT_NE(error.find(f.path), std::string::npos) << error;
    EXPECT_NE(error.find(f.reason), std::string::npos) << error;
    // Asks for a regular file rather than for existence, since in one of the rows the path exists
    // as a folder.
    EXPECT_FALSE(fs::is_regular_file(f.path));
  }
  // Nothing half-written is left behind.
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
  fs::remove_all(dir);
}

TEST(GifWriter, SavedClipsGoToTheDataFolderUnderFreshNames) {
  // The subfolder does not exist yet, which lets the test see that asking for a new path creates
  // it.
  const std::string dir = testing_support::MakeTempDir() + "/data";
  ServicesRuntime::SetDataDir(dir);
  EXPECT_EQ(SavedClipsFolder(), dir);
  std::string error;
  const std::string first = NewSavedClipPath(&error);
  ASSERT_FALSE(first.empty()) << error;
  EXPECT_TRUE(fs::is_directory(dir)) << "made when missing";
  EXPECT_EQ(fs::path(first).parent_path(), fs::path(dir));
  EXPECT_EQ(fs::path(first).extension(), ".gif");
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(fs::path(first).filename().string().rfind("whirlboom-", 0), 0u);
  // The file has to be on disk before the next name is asked for, because that is what makes the
  // first name taken.
  ASSERT_TRUE(WriteGif(*SampleClip(2, 15), first, &error)) << error;
  const std::string second = NewSavedClipPath(&error);
  EXPECT_NE(second, first) << "a saved clip is never overwritten";

  // Without --data-dir: a folder of the game's own in the pictures folder.
  ServicesRuntime::SetDataDir("");
  const std::string pictures = SavedClipsFolder();
  EXPECT_EQ(fs::path(pictures).filename(), "Whirlboom");
  EXPECT_TRUE(fs::path(pictures).is_absolute()) << pictures;
  // The parent is the temporary folder itself; removing only the data folder would leave it
  // behind.
  fs::remove_all(fs::path(dir).parent_path());
}

}  // namespace
}  // namespace engine
