// Sound from parameters. A voice is a few oscillator layers mixed; a sound effect is a voice
// played once, a music instrument is a voice played for every note. Rules:
// - Deterministic: the same parameters give the same samples (each layer has its own seeded
//   noise generator; nothing depends on shared random state or on the time of loading).
// - A layer's frequency is written for the note A4: an instrument plays it scaled to the
//   note, an effect plays it as written.
// - A layer's level rises over `attack`, stays over `hold`, then sinks to silence over
//   `release`. An instrument with `gate` holds while its note lasts instead of `hold`.
//   `punch` adds a short burst at the top, `halfLife` lets the level sink while it holds
//   (plucks, drums). Attack and release never go below a millisecond or two, so a layer
//   cannot click on or off.
// - Pitch: `slide` semitones over `slideTime` (the whole layer when absent), shaped by
//   `slideCurve` (1 even, above 1 fast at first); vibrato on top.
// - Per layer: oscillators (unison) -> level -> drive -> low-pass -> high-pass -> bit crush
//   -> volume. A voice's echo runs on the mixed layers.
//
// Layer keys: wave (square, saw, triangle, sine, noise), freq, duty, slide, slideTime,
// slideCurve, vibratoDepth (semitones), vibratoRate (Hz), delay, attack, hold, release,
// punch, halfLife, lowPass, lowPassEnd (the cutoff glides there over the layer), resonance,
// highPass, drive, crushBits, crushRate, unison, detune (cents), volume, seed (noise).
// Noise makes a new random value every cycle of its frequency: high for hiss, low for rumble.
// Voice keys: layers, volume, echo { delay (s), feedback, mix, tone }; instruments also
// gate and pan.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/reflect.h"

namespace engine::audio {

constexpr int kSampleRate = 48000;

enum class Wave { Square, Saw, Triangle, Sine, Noise };

struct Layer {
  Wave wave = Wave::Square;
  float freq = 440;
  float duty = 0.5f;
  float slide = 0;
  float slideTime = 0;  // 0: the whole layer
  float slideCurve = 1;
  float vibratoDepth = 0;
  float vibratoRate = 5;
  float delay = 0;
  float attack = 0.002f;
  float hold = 0.05f;
  float release = 0.1f;
  float punch = 0;
  float halfLife = 0;    // 0: no sinking while holding
  float lowPass = 0;     // 0: off
  float lowPassEnd = 0;  // 0: no sweep
  float resonance = 0;
  float highPass = 0;  // 0: off
  float drive = 0;
  int crushBits = 0;    // 0: off
  float crushRate = 0;  // 0: off
  int unison = 1;
  float detune = 0;
  float volume = 1;
  std::uint32_t seed = 0;
};

struct Echo {
  float delay = 0;  // seconds; 0: no echo
  float feedback = 0;
  float mix = 0;
  float tone = 0.5f;  // 0 bright repeats, 1 dark repeats
};

struct Voice {
  std::vector<Layer> layers;
  float volume = 1;
  Echo echo;
  // Instruments only.
  bool gate = true;
  float pan = 0;  // -1 left .. 1 right
};

// Reads a voice: the top of a sound-effect file (`instrument` false) or one instrument of a
// music file. `path` is where it sits in the file ("instruments.bass"). Throws DataError.
Voice ReadVoice(const Json& j, const std::string& file, const std::string& path, bool instrument);
Echo ReadEcho(const Json& j, const std::string& file, const std::string& path);

// Seconds from the start to the end of the last layer's release; `gate` < 0 uses the holds.
double VoiceSeconds(const Voice& v, double gate);
// The voice's layers mixed, mono, at `pitch` times the written frequencies, holding for
// `gate` seconds (< 0: each layer's own hold). The voice's volume applies; its echo does not.
std::vector<float> RenderVoice(const Voice& v, double pitch, double gate);
// Runs an echo over the signal and lengthens it by the repeats' tail.
void ApplyEcho(std::vector<float>& signal, const Echo& echo);
// The same a piece at a time (music made in slices): Begin lengthens the signal, each Run
// goes on for up to `samples` more and says whether the echo is done. The signal must not
// change in between.
class EchoPass {
 public:
  void Begin(std::vector<float>& signal, const Echo& echo);
  bool Run(std::vector<float>& signal, std::size_t samples);

 private:
  std::vector<float> line_;
  std::size_t dry_ = 0, at_ = 0, i_ = 0;
  float feedback_ = 0, mix_ = 0, toneKeep_ = 0, toneState_ = 0;
};
// How many samples the repeats of an echo ring on.
std::size_t EchoTailSamples(const Echo& echo);

// Scales the signal so its peak sits at `peakDb` (dB below full scale; silent signals stay).
void NormalizePeak(std::vector<float>& signal, float peakDb);
// Keeps every sample inside -1..1 with a soft knee above `knee` (nothing changes below it).
void SoftLimit(std::vector<float>& signal, float knee = 0.94f);
void SoftLimit(float* samples, std::size_t count, float knee = 0.94f);
float Peak(const std::vector<float>& signal);
float Peak(const float* samples, std::size_t count);

}  // namespace engine::audio
