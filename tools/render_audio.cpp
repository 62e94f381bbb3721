// Writes audio clips as 16-bit WAV files and prints, for each, its length, peak, DC offset,
// spectral centroid, flatness (1 noise, 0 a pure tone) and octave levels (dB under the loudest
// band, 63 Hz to 16 kHz) and, for looping music, the jump where the end meets the start (next to
// the largest step inside the clip, for scale).
//
//   render_audio OUT_DIR [CLIP...]      (every clip when none is named)
//
// Exits with 1 when a clip does not load or reaches full scale, 2 on bad arguments.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/analysis.h"
#include "platform/audio/audio.h"
#include "platform/data/assets.h"
#include "platform/data/reflect.h"

namespace {

// Writes the low byte first: 0x0102 in 2 bytes goes out as 02 01. The count may be at most 4,
// since v has 32 bits.
void PutLe(std::ofstream& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Writes a 44-byte header and then the samples in their stored, interleaved order. Returns false
// if the file does not open or the stream has failed by the last sample.
bool WriteWav(const std::filesystem::path& path, const engine::AudioClip& clip) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  // The sample count already covers all channels: 100 stereo frames are 200 samples, so 400 bytes.
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
  const std::uint32_t channels = static_cast<std::uint32_t>(clip.channels);
  const std::uint32_t rate = static_cast<std::uint32_t>(clip.sampleRate);
  out.write("RIFF", 4);
  // The size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and 8 for
  // the data chunk's header, then the data.
  PutLe(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, channels, 2);
  PutLe(out, rate, 4);
  // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
  PutLe(out, rate * channels * 2, 4);
  PutLe(out, channels * 2, 2);
  PutLe(out, 16, 2);
  out.write("data", 4);
  PutLe(out, dataBytes, 4);
  for (float s : clip.samples) {
    // Without the clamp, a sample of 1.2 would scale to about 39320, beyond the 16-bit maximum of
    // 32767.
    float c = std::fmax(-1.0f, std::fmin(1.0f, s));
    auto v = static_cast<std::int16_t>(std::lround(c * 32767.0f));
    PutLe(out, static_cast<std::uint16_t>(v), 2);
  }
  return static_cast<bool>(out);
}

// A clip without a music file is not looping music; a music file that leaves out "loop" counts as
// looping.
bool LoopsMusic(const std::string& name) {
  std::string file = engine::Assets::Find("music", name, ".music.json");
  if (file.empty()) return false;
  engine::Json j = engine::ReadJsonFile(file);
  return !j.contains("loop") || j["loop"] == true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: render_audio OUT_DIR [CLIP...]\n");
    return 2;
  }
  std::filesystem::path outDir = argv[1];
  std::error_code ec;
  // With an error code the call reports failure instead of throwing, and a directory that already
  // exists is no error.
  std::filesystem::create_directories(outDir, ec);
  if (ec) {
    std::fprintf(stderr, "render_audio: cannot make %s: %s\n", outDir.string().c_str(),
                 ec.message().c_str());
    return 2;
  }
  std::vector<std::string> names(argv + 2, argv + argc);
  if (names.empty()) names = engine::AudioClips::Names();

  int failures = 0;
  for (const std::string& name : names) {
    // The try sits inside the loop, so a clip that throws is counted and the remaining ones are
    // still handled.
    try {
      const engine::AudioClip& clip = engine::AudioClips::Get(name);
      float peak = 0;
      for (float s : clip.samples) peak = std::fmax(peak, std::fabs(s));
      // Scaling by 200 and dividing by 10 keeps one decimal of 20 * log10: a peak of 0.5 gives
      // -60.2, rounded to -60, printed as -6. Silence has no finite logarithm, so it shows as
      // -120.
      std::string line = engine::Format(
          "{0} {1} s {2} peak {3} dBFS", name, std::round(clip.LengthSeconds() * 100) / 100,
          clip.channels == 2 ? "stereo" : "mono",
          peak > 0 ? std::round(200 * std::log10(peak)) / 10 : -120.0f);
      line += engine::Format(" dc {0} centroid {1} Hz flatness {2} octaves",
                             std::round(engine::audio::DcOffset(clip) * 1e5) / 1e5,
                             std::round(engine::audio::SpectralCentroid(clip)),
                             std::round(engine::audio::SpectralFlatness(clip) * 100) / 100);
      for (float db : engine::audio::OctaveLevels(clip))
        line += engine::Format(" {0}", std::round(db));
      // Four samples make at least two stereo frames, so there is a first and a last frame to
      // compare and a step between them.
      if (LoopsMusic(name) && clip.samples.size() >= 4) {
        const std::size_t ch = static_cast<std::size_t>(clip.channels);
        const std::size_t n = clip.samples.size();
        float seam = 0, largest = 0;
        // Compares each channel with itself: with 8 stereo samples, 0 meets 6 and 1 meets 7.
        for (std::size_t c = 0; c < ch; ++c)
          seam = std::fmax(seam, std::fabs(clip.samples[c] - clip.samples[n - ch + c]));
        // Going back by the channel count stays in the same channel, so left-right differences do
        // not pass for steps.
        for (std::size_t i = ch; i < n; ++i)
          largest = std::fmax(largest, std::fabs(clip.samples[i] - clip.samples[i - ch]));
        line += engine::Format(" seam jump {0} (largest step inside {1})", seam, largest);
      }
      // Tests the unrounded peak: 0.999 also rounds to 0 dBFS in the line but is not flagged. A
      // flagged clip is still written below.
      if (peak >= 1.0f) {
        line += "  AT FULL SCALE";
        ++failures;
      }
      std::filesystem::path file = outDir / (name + ".wav");
      if (!WriteWav(file, clip)) {
        std::fprintf(stderr, "render_audio: cannot write %s\n", file.string().c_str());
        ++failures;
        // Skips the print, so a clip whose file could not be written gets no line of measurements.
        continue;
      }
      std::printf("%s\n", line.c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "render_audio: %s\n", e.what());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
