// Small clips and mixing helpers shared by the audio tests.
#pragma once

#include <cmath>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"

namespace audio_test {

// A clip holding one value in every sample (level checks need no waveform).
inline engine::AudioClip Constant(int frames, float value, int channels = 1, int rate = 48000) {
  engine::AudioClip c;
  c.sampleRate = rate;
  c.channels = channels;
  c.samples.assign(static_cast<std::size_t>(frames * channels), value);
  return c;
}

// A clip whose samples count up (0, 1, 2, ... scaled), so a mixed sample tells where a voice is.
inline engine::AudioClip Ramp(int frames, float scale = 1e-4f) {
  engine::AudioClip c;
  c.channels = 1;
  for (int i = 0; i < frames; ++i) c.samples.push_back(static_cast<float>(i) * scale);
  return c;
}

// Mixes `frames` frames and returns the interleaved stereo output.
inline std::vector<float> MixFrames(engine::Mixer& m, int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  m.Mix(out.data(), frames);
  return out;
}

// The left channel of the last frame mixed.
inline float LastLeft(const std::vector<float>& stereo) {
  return stereo[stereo.size() - 2];
}

inline float PeakOf(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::fmax(p, std::fabs(v));
  return p;
}

}  // namespace audio_test
