/*
 * Reads voices from JSON and renders them to mono sample buffers. ReadVoice fills each Layer
 * within fixed ranges, and the renderer relies on those ranges without checking them again.
 * RenderVoice sizes one buffer for the layer that ends last, and RenderLayer adds each layer into
 * it from its delay onward. Echo, normalising and limiting are separate passes over a finished
 * buffer. Rendering keeps its state on the stack, while EchoPass carries its delay line from one
 * Run to the next and needs Begin first.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/params.h"

namespace engine::audio {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The floors also keep the divisions by attack and release in RenderLayer away from zero. At 48000
// Hz they come to 24 and 96 samples.
constexpr double kMinAttack = 0.0005;
constexpr double kMinRelease = 0.002;
// Time constant of the punch: its extra level drops to about 37 % every 0.03 s.
constexpr double kPunchSeconds = 0.03;

// sin(2 pi x): a parabola with one refinement step, good to about 0.1 %.
double SinTurn(double x) {
  // Wrapping makes any x valid. The half-turn shift centres the parabola on zero and flips the
  // sign, which the final minus undoes: x = 0.25 gives y = -0.25, p = -1 and a result of 1.
  x -= std::floor(x);
  double y = x - 0.5;
  double p = 8 * y - 16 * y * std::fabs(y);
  p = 0.225 * (p * std::fabs(p) - p) + p;
  return -p;
}

// tanh-like saturation, exactly +-1 from |x| = 3 on.
double Saturate(double x) {
  if (x >= 3) return 1;
  if (x <= -3) return -1;
  double x2 = x * x;
  // At x = 3 this is 3 * 36 / 108 = 1, so the curve meets the clamps above without a step.
  return x * (27 + x2) / (27 + 9 * x2);
}

// Band-limited step correction for saw and square edges.
double PolyBlep(double t, double dt) {
  // `t` is the phase in turns and `dt` the phase step per sample. Only the sample on either side
  // of the wrap is corrected: the value runs up to +1 just before it and starts from -1 just
  // after. Subtracted from a saw, both sides of the jump meet at 0.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

struct NoiseGen {
  std::uint32_t state;
  // Xorshift never leaves state 0, so a zero seed is replaced.
  explicit NoiseGen(std::uint32_t seed) : state(seed ? seed : 0x6d2b79f5u) {}
  double Next() {  // -1..1, xorshift32
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483647.5 - 1.0;
  }
};

// State-variable filter (trapezoidal form): stable for every cutoff below Nyquist.
struct Svf {
  // ic1 and ic2 are the filter's memory. Set touches only the coefficients, so the cutoff can move
  // in mid-signal without resetting the sound.
  double a1 = 0, a2 = 0, a3 = 0, k = 1.4142, ic1 = 0, ic2 = 0;
  void Set(double cutoff, double resonance) {
    // The tangent below runs off to infinity at half the sample rate, so the cutoff stops at 21600
    // Hz even though the reader accepts up to 24000.
    cutoff = std::clamp(cutoff, 20.0, 0.45 * kSampleRate);
    double g = std::tan(kPi * cutoff / kSampleRate);
    // Damping: 1.4142 without resonance, about 0.1 at full resonance. It stays above zero, so the
    // filter does not ring forever.
    k = 1.4142 * (1 - 0.93 * resonance);
    a1 = 1 / (1 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  // Returns the low-pass output; `high` gets the high-pass one.
  double Run(double x, double* high) {
    double v3 = x - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    if (high) *high = x - k * v1 - v2;
    return v2;
  }
};

// Seconds from the layer's start to its release. A gate counts from the start too and may be
// shorter than the attack; RenderLayer then releases from the level reached so far.
double ReleaseAt(const Layer& l, double gate) {
  return gate >= 0 ? gate : std::max<double>(l.attack, kMinAttack) + l.hold;
}

double LayerSeconds(const Layer& l, double gate) {
  return ReleaseAt(l, gate) + std::max<double>(l.release, kMinRelease);
}

// Renders one layer into out[offset...] (adding).
void RenderLayer(const Layer& l, double pitch, double gate, std::vector<float>& out,
                 std::size_t offset) {
  const double sr = kSampleRate;
  const double attack = std::max<double>(l.attack, kMinAttack);
  const double release = std::max<double>(l.release, kMinRelease);
  const double releaseAt = ReleaseAt(l, gate);
  const double length = releaseAt + release;
  // The small subtraction absorbs float rounding: the default layer lasts 0.152 s, which may come
  // out as 7296.0001 samples and must give 7296, not 7297.
  const std::size_t n = static_cast<std::size_t>(std::ceil(length * sr - 1e-3));
  if (offset >= out.size()) return;
  const std::size_t count = std::min(n, out.size() - offset);

  // Unison: voices spread evenly over +-detune cents, phases spread by the golden ratio.
  const int voices = std::max(1, l.unison);
  // Eight slots match the largest `unison` that ReadLayer accepts; raising that limit means
  // enlarging these arrays.
  double ratio[8], phase[8], noiseA[8], noiseB[8];
  NoiseGen noise(l.seed * 2654435761u + 12345u);
  for (int u = 0; u < voices; ++u) {
    // Three voices with a detune of 10 get -10, 0 and 10 cents. A single voice is handled apart
    // because voices - 1 would be zero.
    double cents = voices == 1 ? 0 : l.detune * (2.0 * u / (voices - 1) - 1.0);
    ratio[u] = std::exp2(cents / 1200.0);
    phase[u] = u == 0 ? 0 : std::fmod(u * 0.6180339887, 1.0);
    // All voices draw from one generator, so the order of the draws is part of the sound: changing
    // it changes every noise layer with unison.
    noiseA[u] = noise.Next();
    noiseB[u] = noise.Next();
  }
  // Detuned voices add up in power rather than amplitude, so four of them are scaled by 0.5, not
  // 0.25.
  const double unisonGain = 1 / std::sqrt(static_cast<double>(voices));
  const double baseInc = l.freq * pitch / sr;
  const bool pitchMoves = l.slide != 0 || l.vibratoDepth != 0;
  const double slideTime = l.slideTime > 0 ? l.slideTime : length;

  Svf lowPass, highPass;
  const bool useLowPass = l.lowPass > 0;
  const bool sweep = useLowPass && l.lowPassEnd > 0 && l.lowPassEnd != l.lowPass;
  if (useLowPass) lowPass.Set(l.lowPass, l.resonance);
  if (l.highPass > 0) highPass.Set(l.highPass, 0);

  const double driveK = 1 + 4.0 * l.drive;
  // Brings a full-scale input back to full scale after the drive, so more drive adds saturation
  // rather than peak level.
  const double driveNorm = 1 / Saturate(driveK);
  // Steps on each side of zero: 8 bits give 128.
  const double crushLevels = l.crushBits > 0 ? std::exp2(l.crushBits - 1) : 0;
  const double crushStep = l.crushRate > 0 ? l.crushRate / sr : 0;
  // Starting at 1 makes the very first sample be taken. With a crushRate of 12000 the clock gains
  // 0.25 a sample, so each value is held for four samples.
  double crushClock = 1, crushHeld = 0;

  // Both decays are factors per sample, multiplied in once for each sample after the attack.
  // holdDecay halves the level every `halfLife` seconds.
  const double punchDecay = std::exp(-1 / (kPunchSeconds * sr));
  const double holdDecay = l.halfLife > 0 ? std::exp2(-1 / (l.halfLife * sr)) : 1;
  double punchLevel = l.punch, holdLevel = 1, releaseFrom = -1;
  const std::size_t releaseStart = static_cast<std::size_t>(releaseAt * sr);

  float* to = out.data() + offset;  // a size-optimised build may not inline the indexing
  for (std::size_t i = 0; i < count; ++i) {
    const double t = i / sr;
    // Level.
    double level;
    if (i < releaseStart) {
      level = t < attack ? t / attack : 1.0;
      if (t >= attack) {
        level *= (1 + punchLevel) * holdLevel;
        punchLevel *= punchDecay;
        holdLevel *= holdDecay;
      }
    } else {
      // The negative value marks the first release sample, where the current level is captured
      // once. Fading from it avoids a jump when the gate ends during the attack or after the level
      // has sunk.
      if (releaseFrom < 0) {
        double a = t < attack ? t / attack : 1.0;
        releaseFrom = t >= attack ? a * (1 + punchLevel) * holdLevel : a;
      }
      double r = (t - releaseAt) / release;
      double k = r >= 1 ? 0 : 1 - r;
      // The squared fade drops quickly and lands softly: halfway through the release a quarter of
      // the level is left.
      level = releaseFrom * k * k;
    }

    // Pitch.
    double inc = baseInc;
    if (pitchMoves) {
      double semis = 0;
      if (l.slide != 0) {
        double p = std::min(1.0, t / slideTime);
        // With a curve of 2, half the time already covers 1 - 0.25 = 75 % of the slide.
        double shaped =
            l.slideCurve == 1 ? p : 1 - std::pow(1 - p, static_cast<double>(l.slideCurve));
        semis += l.slide * shaped;
      }
      if (l.vibratoDepth != 0) semis += l.vibratoDepth * SinTurn(l.vibratoRate * t);
      inc *= std::exp2(semis / 12);
    }

    // Oscillators.
    double sum = 0;
    for (int u = 0; u < voices; ++u) {
      // The cap keeps PolyBlep's two windows from overlapping at very high pitches. The phase
      // itself advances by the uncapped step below.
      double dt = std::min(inc * ratio[u], 0.49);
      double ph = phase[u];
      double v = 0;
      switch (l.wave) {
        case Wave::Saw:
          v = 2 * ph - 1 - PolyBlep(ph, dt);
          break;
        case Wave::Square: {
          double d = l.duty;
          v = (ph < d ? 1.0 : -1.0) - (2 * d - 1);  // without the DC of an uneven duty
          // Phase since the falling edge, wrapped into 0..1, so that this edge gets the same
          // correction as the rising one, with the opposite sign.
          double fall = ph - d;
          if (fall < 0) fall += 1;
          v += PolyBlep(ph, dt) - PolyBlep(fall, dt);
          break;
        }
        case Wave::Triangle: {
          // The quarter-turn shift starts the triangle at zero and rising, like the sine.
          double q = ph + 0.25;
          q -= std::floor(q);
          v = 1 - 4 * std::fabs(q - 0.5);
          break;
        }
        case Wave::Sine:
          v = SinTurn(ph);
          break;
        case Wave::Noise:
          // A straight line between two random values. At the wrap below the end value becomes the
          // new start, so the noise has no jumps.
          v = noiseA[u] + (noiseB[u] - noiseA[u]) * ph;
          break;
      }
      sum += v;
      double next = ph + inc * ratio[u];
      if (next >= 1) {
        next -= std::floor(next);
        if (l.wave == Wave::Noise) {
          noiseA[u] = noiseB[u];
          noiseB[u] = noise.Next();
        }
      }
      phase[u] = next;
    }
    double x = sum * unisonGain * level;

    if (l.drive > 0) x = Saturate(x * driveK) * driveNorm;
    if (useLowPass) {
      // Recomputed every 32 samples, since pow and tan are costly. The glide is even in pitch:
      // from 8000 to 500 Hz it passes 2000 Hz halfway through the layer.
      if (sweep && (i & 31) == 0)
        lowPass.Set(l.lowPass * std::pow(static_cast<double>(l.lowPassEnd) / l.lowPass, t / length),
                    l.resonance);
      x = lowPass.Run(x, nullptr);
    }
    if (l.highPass > 0) {
      double high;
      highPass.Run(x, &high);
      x = high;
    }
    if (crushLevels > 0) x = std::round(x * crushLevels) / crushLevels;
    if (crushStep > 0) {
      crushClock += crushStep;
      if (crushClock >= 1) {
        crushClock -= std::floor(crushClock);
        crushHeld = x;
      }
      x = crushHeld;
    }
    to[i] += static_cast<float>(x * l.volume);
  }
}

Wave ReadWave(const ParamReader& r) {
  std::string w = r.Text("wave", "");
  if (!r.Has("wave")) r.Fail("wave", "is missing (square, saw, triangle, sine or noise)");
  if (w == "square") return Wave::Square;
  if (w == "saw") return Wave::Saw;
  if (w == "triangle") return Wave::Triangle;
  if (w == "sine") return Wave::Sine;
  if (w == "noise") return Wave::Noise;
  r.Fail("wave", "unknown waveform \"" + w + "\" (square, saw, triangle, sine or noise)");
}

float Cutoff(const ParamReader& r, std::string_view key) {
  float f = r.Number(key, 0, 0, 24000);
  if (f != 0 && f < 20) r.Fail(key, "a cutoff is 20 Hz or more (0 turns the filter off)");
  return f;
}

Layer ReadLayer(const Json& j, const std::string& file, const std::string& path, int index,
                bool gated) {
  ParamReader r(j, file, path);
  // A new layer field must be listed here as well as read below, or files that use it are
  // rejected.
  r.AllowOnly({"wave",       "freq",         "duty",        "slide",    "slideTime",
               "slideCurve", "vibratoDepth", "vibratoRate", "delay",    "attack",
               "hold",       "release",      "punch",       "halfLife", "lowPass",
               "lowPassEnd", "resonance",    "highPass",    "drive",    "crushBits",
               "crushRate",  "unison",       "detune",      "volume",   "seed"});
  Layer l;
  l.wave = ReadWave(r);
  l.freq = r.Number("freq", 440, 1, 48000);
  l.duty = r.Number("duty", 0.5f, 0.02f, 0.98f);
  l.slide = r.Number("slide", 0, -96, 96);
  l.slideTime = r.Number("slideTime", 0, 0, 30);
  l.slideCurve = r.Number("slideCurve", 1, 0.1f, 10);
  l.vibratoDepth = r.Number("vibratoDepth", 0, 0, 24);
  l.vibratoRate = r.Number("vibratoRate", 5, 0, 50);
  l.delay = r.Number("delay", 0, 0, 30);
  // The fallbacks for attack, hold and release come from the Layer defaults, so those are changed
  // in the struct alone.
  l.attack = r.Number("attack", l.attack, 0, 30);
  if (gated && r.Has("hold"))
    r.Fail("hold", "a gated instrument holds for as long as its note lasts");
  l.hold = r.Number("hold", l.hold, 0, 60);
  l.release = r.Number("release", l.release, 0, 30);
  l.punch = r.Number("punch", 0, 0, 4);
  l.halfLife = r.Number("halfLife", 0, 0, 60);
  l.lowPass = Cutoff(r, "lowPass");
  l.lowPassEnd = Cutoff(r, "lowPassEnd");
  if (l.lowPassEnd > 0 && l.lowPass == 0)
    r.Fail("lowPassEnd", "a sweep needs a starting \"lowPass\"");
  l.resonance = r.Number("resonance", 0, 0, 1);
  l.highPass = Cutoff(r, "highPass");
  l.drive = r.Number("drive", 0, 0, 10);
  l.crushBits = r.Integer("crushBits", 0, 0, 16);
  l.crushRate = r.Number("crushRate", 0, 0, 48000);
  l.unison = r.Integer("unison", 1, 1, 8);
  l.detune = r.Number("detune", 0, 0, 100);
  l.volume = r.Number("volume", 1, 0, 4);
  // Without a seed, layers get 1, 2, 3 and so on, so two noise layers in one voice do not play
  // identical noise.
  l.seed = static_cast<std::uint32_t>(r.Integer("seed", index + 1, 0, 0x7fffffff));
  return l;
}

}  // namespace

Echo ReadEcho(const Json& j, const std::string& file, const std::string& path) {
  ParamReader r(j, file, path);
  r.AllowOnly({"delay", "feedback", "mix", "tone"});
  Echo e;
  e.delay = r.Number("delay", 0, 0, 2);
  // The range above lets 0 through so that a missing delay and one that is too short get the same
  // message.
  if (!r.Has("delay") || e.delay < 0.005f)
    r.Fail("delay", "an echo needs a delay of 0.005 s or more");
  e.feedback = r.Number("feedback", 0.3f, 0, 0.95f);
  e.mix = r.Number("mix", 0.3f, 0, 1);
  e.tone = r.Number("tone", 0.5f, 0, 1);
  return e;
}

Voice ReadVoice(const Json& j, const std::string& file, const std::string& path, bool instrument) {
  ParamReader r(j, file, path);
  Voice v;
  // The gate has to be settled before the layers are read, because ReadLayer refuses `hold` in a
  // gated voice.
  if (instrument)
    v.gate = r.Bool("gate", true);
  else
    v.gate = false;
  v.pan = instrument ? r.Number("pan", 0, -1, 1) : 0;
  v.volume = r.Number("volume", 1, 0, 4);
  const Json& layers = r.At("layers");
  if (!layers.is_array() || layers.empty()) r.Fail("layers", "expected a non-empty list of layers");
  for (std::size_t i = 0; i < layers.size(); ++i)
    v.layers.push_back(ReadLayer(layers[i], file, r.PathOf("layers") + Format("[{0}]", i),
                                 static_cast<int>(i), v.gate));
  if (r.Has("echo")) v.echo = ReadEcho(r.At("echo"), file, r.PathOf("echo"));
  return v;
}

double VoiceSeconds(const Voice& v, double gate) {
  double s = 0;
  for (const Layer& l : v.layers) s = std::max(s, l.delay + LayerSeconds(l, gate));
  return s;
}

std::vector<float> RenderVoice(const Voice& v, double pitch, double gate) {
  std::vector<float> out(
      static_cast<std::size_t>(std::ceil(VoiceSeconds(v, gate) * kSampleRate - 1e-3)));
  // Offsets are rounded while the buffer length is rounded up, so RenderLayer clips whatever would
  // pass the end.
  for (const Layer& l : v.layers)
    RenderLayer(l, pitch, gate, out, static_cast<std::size_t>(std::lround(l.delay * kSampleRate)));
  if (v.volume != 1)
    for (float& s : out) s *= v.volume;
  return out;
}

std::size_t EchoTailSamples(const Echo& e) {
  if (e.delay <= 0 || e.mix <= 0) return 0;
  // Counts repeats until the feedback has brought them down to a thousandth (-60 dB). A feedback
  // of 0.5 needs 10, so a delay of 0.3 s rings for 0.3 * 11 = 3.3 s; longer tails are cut at 4 s.
  double repeats = e.feedback > 0.001 ? std::ceil(std::log(0.001) / std::log(e.feedback)) : 0;
  double seconds = std::min(4.0, e.delay * (repeats + 1));
  return static_cast<std::size_t>(seconds * kSampleRate);
}

void ApplyEcho(std::vector<float>& signal, const Echo& e) {
  EchoPass pass;
  pass.Begin(signal, e);
  // Begin has already lengthened the signal, so its size now covers the tail and one Run finishes
  // the echo.
  pass.Run(signal, signal.size());
}

void EchoPass::Begin(std::vector<float>& signal, const Echo& e) {
  line_.clear();
  dry_ = signal.size();
  at_ = 0;
  toneState_ = 0;
  std::size_t tail = EchoTailSamples(e);
  if (tail == 0) {
    i_ = signal.size();  // nothing to do
    return;
  }
  i_ = 0;
  signal.resize(dry_ + tail, 0.0f);
  // Run reads the line before moving on, so it needs at least one slot.
  const std::size_t d = std::max<std::size_t>(1, static_cast<std::size_t>(e.delay * kSampleRate));
  line_.assign(d, 0.0f);
  feedback_ = e.feedback;
  mix_ = e.mix;
  toneKeep_ = 0.85f * e.tone;  // one-pole low-pass in the repeats
}

bool EchoPass::Run(std::vector<float>& signal, std::size_t samples) {
  const std::size_t end = std::min(signal.size(), i_ + samples);
  const std::size_t d = line_.size();
  float* s = signal.data();
  float* line = line_.data();
  float tone = toneState_;
  std::size_t at = at_;
  for (; i_ < end; ++i_) {
    // The slot holds what was written one delay ago and has to be read before it is overwritten.
    // Because the filtered value is fed back, each repeat comes out darker than the last.
    float delayed = line[at];
    tone = delayed + (tone - delayed) * toneKeep_;
    // Past the original end only the delay line still feeds the output.
    float in = i_ < dry_ ? s[i_] : 0.0f;
    line[at] = in + feedback_ * tone;
    s[i_] = in + mix_ * tone;
    if (++at == d) at = 0;
  }
  toneState_ = tone;
  at_ = at;
  return i_ >= signal.size();
}

float Peak(const std::vector<float>& signal) {
  return Peak(signal.data(), signal.size());
}

float Peak(const float* samples, std::size_t count) {
  float p = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float a = std::fabs(samples[i]);
    if (a > p) p = a;  // what std::max does, written out: a size-optimised build calls it
  }
  return p;
}

void NormalizePeak(std::vector<float>& signal, float peakDb) {
  float p = Peak(signal);
  // Leaves silence alone, where the division would blow up.
  if (p <= 1e-9f) return;
  float scale = std::pow(10.0f, peakDb / 20) / p;
  for (float& s : signal) s *= scale;
}

void SoftLimit(std::vector<float>& signal, float knee) {
  SoftLimit(signal.data(), signal.size(), knee);
}

void SoftLimit(float* samples, std::size_t count, float knee) {
  const float room = 1 - knee;
  for (std::size_t i = 0; i < count; ++i) {
    float& s = samples[i];
    float a = std::fabs(s);
    if (a <= knee) continue;
    float over = (a - knee) / room;
    // Saturate starts with slope 1, so the curve leaves the knee without a kink. With a knee of
    // 0.94, a sample of 1.0 gives over = 1 and comes out at about 0.987; from 1.12 on the result
    // is 1.
    float shaped = knee + room * static_cast<float>(Saturate(over));
    s = s < 0 ? -shaped : shaped;
  }
}

}  // namespace engine::audio
