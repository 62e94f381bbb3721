/*
 * Adds the samples of up to a fixed number of voices, each scaled by a gliding gain, into a small
 * stereo bus, then applies the master volume and a peak limiter. Control calls change voice fields
 * under the mutex; Mix, or Advance when nothing is heard, later turns those fields into movement,
 * fades and freed slots. Find, PickSlot and MixVoice take no lock themselves, so their caller must
 * already hold the mutex, which is not recursive.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"

namespace engine {
namespace {

// One clip frame in 32.32 fixed point. A voice whose step equals this moves one whole frame per
// output frame, and the fraction of its position stays zero.
constexpr std::uint64_t kUnit = std::uint64_t{1} << 32;
constexpr float kGlidePerFrame = 1.0f / 240.0f;  // a full swing in 5 ms
constexpr float kCeiling = 0.891f;               // -1 dB
const float kLimiterRelease = std::exp(-1.0f / (0.12f * Mixer::kSampleRate));

std::uint64_t ClipFrames(const AudioClip& c) {
  return c.channels > 0 ? c.samples.size() / static_cast<std::size_t>(c.channels) : 0;
}

}  // namespace

Mixer::Mixer() : bus_(kChunk * kChannels, 0.0f) {}

Mixer::Voice* Mixer::Find(VoiceId id) {
  // The low 8 bits of an id are the slot and the 24 above them the generation, so 773 means slot
  // 5, generation 3. The slot bits can reach 255, hence the range check before indexing.
  if (id == 0 || (id & 0xff) >= kVoices) return nullptr;
  Voice& v = voices_[id & 0xff];
  if (!v.active || v.generation != (id >> 8)) return nullptr;
  return &v;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const {
  return const_cast<Mixer*>(this)->Find(id);
}

int Mixer::PickSlot() {
  for (int i = 0; i < kVoices; ++i)
    if (!voices_[i].active) return i;
  // Full: prefer a voice already fading out, then the oldest one-shot, then the oldest.
  int best = -1;
  auto rank = [](const Voice& v) { return v.releasing ? 0 : v.oneShot ? 1 : 2; };
  for (int i = 0; i < kVoices; ++i) {
    if (best < 0) {
      best = i;
      continue;
    }
    const Voice &a = voices_[i], &b = voices_[best];
    if (rank(a) < rank(b) || (rank(a) == rank(b) && a.serial < b.serial)) best = i;
  }
  ++stolen_;
  Free(voices_[best]);
  return best;
}

VoiceId Mixer::Start(const VoiceStart& s) {
  // Checked before PickSlot, so a clip that cannot play never costs another voice its slot.
  // MixVoice handles mono and stereo only.
  if (!s.clip || s.clip->sampleRate <= 0 || (s.clip->channels != 1 && s.clip->channels != 2) ||
      ClipFrames(*s.clip) == 0)
    return 0;
  std::lock_guard lock(mutex_);
  int slot = PickSlot();
  Voice& v = voices_[slot];
  // Wraps within 24 bits and skips 0, since generation 0 in slot 0 would make the id 0, which
  // names no voice.
  v.generation = (v.generation + 1) & 0xffffff;
  if (v.generation == 0) v.generation = 1;
  v.clip = s.clip;
  v.pos = 0;
  // A 44100 Hz clip gets 0.91875 of a unit, 3946001203, per output frame. Equal rates get exactly
  // kUnit, which selects the path without interpolation in MixVoice.
  v.step = s.clip->sampleRate == kSampleRate
               ? kUnit
               : static_cast<std::uint64_t>(static_cast<double>(s.clip->sampleRate) / kSampleRate *
                                            static_cast<double>(kUnit));
  v.serial = ++serial_;
  v.owner = s.owner;
  v.gain = std::max(0.0f, s.gain);
  v.ownerGain = std::max(0.0f, s.ownerGain);
  v.active = true;
  v.releasing = false;
  v.paused = s.paused;
  v.loop = s.loop;
  v.oneShot = s.oneShot;
  v.current = s.oneShot && !s.paused ? v.Target() : 0.0f;
  return (v.generation << 8) | static_cast<VoiceId>(slot);
}

void Mixer::Stop(VoiceId id) {
  std::lock_guard lock(mutex_);
  // Only asks for the end: MixVoice frees the slot once the fade has reached zero, while Advance
  // frees it straight away.
  if (Voice* v = Find(id)) v->releasing = true;
}

void Mixer::SetPaused(VoiceId id, bool paused) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(id)) v->paused = paused;
}

void Mixer::SetLoop(VoiceId id, bool loop) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(id)) v->loop = loop;
}

bool Mixer::IsActive(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(id);
  return v && !v->releasing;
}

double Mixer::Position(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(id);
  if (!v || v->releasing) return 0;
  return static_cast<double>(v->pos) / static_cast<double>(kUnit) / v->clip->sampleRate;
}

void Mixer::StopOwner(std::uint32_t owner, bool oneShotsToo) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.active && v.owner == owner && (oneShotsToo || !v.oneShot)) v.releasing = true;
}

void Mixer::SetOwnerGain(std::uint32_t owner, float gain) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.active && v.owner == owner) v.ownerGain = std::max(0.0f, gain);
}

void Mixer::SetOwnerPaused(std::uint32_t owner, bool paused) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.active && v.owner == owner) v.paused = paused;
}

void Mixer::SetMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  master_ = std::max(0.0f, volume);
}

float Mixer::MasterVolume() const {
  std::lock_guard lock(mutex_);
  return master_;
}

int Mixer::ActiveVoices() const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const Voice& v : voices_) n += v.active ? 1 : 0;
  return n;
}

std::vector<const AudioClip*> Mixer::ActiveClips() const {
  std::lock_guard lock(mutex_);
  std::vector<const AudioClip*> clips;
  for (const Voice& v : voices_)
    if (v.active) clips.push_back(v.clip);
  return clips;
}

long long Mixer::StolenVoices() const {
  std::lock_guard lock(mutex_);
  return stolen_;
}

// Adds up to `frames` frames of one voice to the bus, in runs that cross neither the end of the
// clip nor the end of a glide, so each inner loop can use a constant gain slope and needs no end
// check.
void Mixer::MixVoice(Voice& v, float* bus, int frames) {
  const AudioClip& clip = *v.clip;
  const float* data = clip.samples.data();
  const std::uint64_t length = ClipFrames(clip);
  const bool stereo = clip.channels == 2;
  int done = 0;
  while (done < frames) {
    const float target = v.Target();
    if (v.current == 0 && target == 0) {
      if (v.releasing) Free(v);
      return;  // paused: holds its place
    }
    const std::uint64_t index = v.pos >> 32;  // inside the clip: runs wrap or free at its end
    // Division rounded up: the number of output frames that still start inside the clip. At frame
    // 98 of 100 with a step of 1.5 frames this gives 2, for positions 98 and 99.5.
    std::uint64_t left = ((length << 32) - v.pos + v.step - 1) / v.step;
    int run =
        static_cast<int>(std::min<std::uint64_t>(left, static_cast<std::uint64_t>(frames - done)));
    float g = v.current, dg = 0, end = v.current;
    if (v.current != target) {
      float diff = target - v.current;
      // A change of 0.5 takes 120 frames. Cutting the run to the glide lets the gain end on the
      // target exactly, which the zero test above depends on.
      int glide = std::max(1, static_cast<int>(std::ceil(std::fabs(diff) / kGlidePerFrame)));
      if (glide <= run) {
        run = glide;
        dg = diff / static_cast<float>(glide);
        end = target;
      } else {
        dg = diff > 0 ? kGlidePerFrame : -kGlidePerFrame;
        end = v.current + dg * static_cast<float>(run);
      }
    }
    float* o = bus + 2 * done;
    if (v.step == kUnit) {
      const float* d = data + index * static_cast<std::uint64_t>(clip.channels);
      if (stereo) {
        for (int k = 0; k < run; ++k) {
          g += dg;
          o[2 * k] += d[2 * k] * g;
          o[2 * k + 1] += d[2 * k + 1] * g;
        }
      } else {
        for (int k = 0; k < run; ++k) {
          g += dg;
          float s = d[k] * g;
          o[2 * k] += s;
          o[2 * k + 1] += s;
        }
      }
      v.pos += static_cast<std::uint64_t>(run) << 32;
    } else {
      // Another sample rate: linear interpolation between neighbouring frames.
      const int ch = clip.channels;
      for (int k = 0; k < run; ++k) {
        g += dg;
        std::uint64_t i = v.pos >> 32;
        // At the last frame a looping voice interpolates towards frame 0 and any other voice
        // repeats the last frame, so nothing past the samples is read.
        std::uint64_t j = i + 1 < length ? i + 1 : (v.loop ? 0 : i);
        float frac = static_cast<float>(v.pos & (kUnit - 1)) * (1.0f / 4294967296.0f);
        float l0 = data[i * ch], l1 = data[j * ch];
        float r0 = stereo ? data[i * ch + 1] : l0, r1 = stereo ? data[j * ch + 1] : l1;
        o[2 * k] += (l0 + (l1 - l0) * frac) * g;
        o[2 * k + 1] += (r0 + (r1 - r0) * frac) * g;
        v.pos += v.step;
      }
    }
    v.current = end;
    done += run;
    if ((v.pos >> 32) >= length) {
      if (!v.loop) {
        Free(v);
        return;
      }
      // Removes whole passes but keeps the fraction, so a loop does not drift: with a length of
      // 100, position 250.5 becomes 50.5.
      v.pos -= ((v.pos >> 32) / length) * length * kUnit;
    }
  }
}

void Mixer::Mix(float* out, int frames) {
  std::lock_guard lock(mutex_);
  float* bus = bus_.data();
  while (frames > 0) {
    const int n = std::min(frames, kChunk);
    std::fill(bus, bus + 2 * n, 0.0f);
    for (Voice& v : voices_)
      if (v.active) MixVoice(v, bus, n);
    for (int i = 0; i < n; ++i) {
      float l = bus[2 * i] * master_, r = bus[2 * i + 1] * master_;
      float peak = std::max(std::fabs(l), std::fabs(r));
      if (!(peak < 1e6f)) {  // a broken clip must not poison the limiter
        l = r = peak = 0;
      }
      // One envelope for both channels keeps the stereo balance. It jumps to a higher peak at once
      // and decays slowly; at 1.782 the gain is 0.5, which puts that peak at 0.891.
      limiterEnvelope_ = std::max(peak, limiterEnvelope_ * kLimiterRelease);
      float g = limiterEnvelope_ > kCeiling ? kCeiling / limiterEnvelope_ : 1.0f;
      out[2 * i] = std::clamp(l * g, -1.0f, 1.0f);
      out[2 * i + 1] = std::clamp(r * g, -1.0f, 1.0f);
    }
    out += 2 * n;
    frames -= n;
  }
}

void Mixer::Advance(long long frames) {
  if (frames <= 0) return;
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (!v.active) continue;
    if (v.releasing) {
      Free(v);
      continue;
    }
    if (v.paused) {
      v.current = 0;
      continue;
    }
    // Time passes unheard here, so the gain lands on its target without a glide, and a later Mix
    // goes on from there.
    v.current = v.Target();
    const std::uint64_t length = ClipFrames(*v.clip);
    v.pos += static_cast<std::uint64_t>(frames) * v.step;
    if ((v.pos >> 32) >= length) {
      if (v.loop)
        v.pos %= length << 32;
      else
        Free(v);
    }
  }
}

}  // namespace engine
