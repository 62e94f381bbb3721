// Mixing cost: 32 voices for one second of 48 kHz stereo, in device-sized buffers. The
// "core_percent" counter is the share of one core the mixing takes (goal: under 5).
// Also the load-time cost of synthesizing the game's clips.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"
#include "platform/data/loader.h"

namespace {

engine::AudioClip Tone(int frames, int channels, double hz) {
  engine::AudioClip c;
  c.channels = channels;
  for (int i = 0; i < frames; ++i)
    for (int ch = 0; ch < channels; ++ch)
      c.samples.push_back(static_cast<float>(0.02 * std::sin(i * hz * 6.283185307 / 48000)));
  return c;
}

void MixThirtyTwoVoices(benchmark::State& state) {
  const bool resampled = state.range(0) != 0;
  std::vector<engine::AudioClip> clips;
  for (int i = 0; i < 32; ++i) {
    clips.push_back(Tone(48000 + 997 * i, i % 4 == 0 ? 2 : 1, 110.0 * (i + 1)));
    if (resampled) clips.back().sampleRate = 44100;
  }
  engine::Mixer mixer;
  for (int i = 0; i < 32; ++i) {
    engine::VoiceStart s;
    s.clip = &clips[static_cast<std::size_t>(i)];
    s.loop = true;
    s.owner = static_cast<std::uint32_t>(i % 5 + 1);
    mixer.Start(s);
  }
  std::vector<float> buffer(1024 * 2);
  int step = 0;
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int done = 0; done < 48000; done += 1024) {
      // A volume change now and then keeps the glide path in the measurement.
      if (++step % 16 == 0) mixer.SetOwnerGain(1, step % 32 == 0 ? 1.0f : 0.5f);
      mixer.Mix(buffer.data(), std::min(1024, 48000 - done));
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  // Seconds of work per second of audio, as a percentage.
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - began;
  state.counters["core_percent"] = 100 * spent.count() / static_cast<double>(state.iterations());
}
BENCHMARK(MixThirtyTwoVoices)->Arg(0)->Arg(1)->ArgName("resampled")->Unit(benchmark::kMillisecond);

void SynthesizeClip(benchmark::State& state, const char* name) {
  for (auto _ : state) {
    engine::AudioClips::Clear();
    benchmark::DoNotOptimize(engine::AudioClips::Get(name).samples.data());
  }
  // Templates read before hold the clips just cleared; later benchmarks read them afresh.
  engine::AudioClips::Clear();
  engine::Templates::Clear();
}
BENCHMARK_CAPTURE(SynthesizeClip, shotgun, "sfx_shotgun_1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SynthesizeClip, big_explosion, "sfx_big_explosion")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SynthesizeClip, gameplay_music, "music_gameplay_1")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SynthesizeClip, menu_music, "music_menu_1")->Unit(benchmark::kMillisecond);

}  // namespace
