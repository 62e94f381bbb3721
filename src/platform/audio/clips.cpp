// The clip library. A clip named in data is read and checked when it is first named, and
// rendered (synthesized) only when it is about to be heard: on its first play, or before
// that by a background thread when the run has a sound device. Rules:
// - A rendered clip never changes again, so the mixer may read it from its own thread.
// - One render per clip: whoever needs it while the background thread is at it waits.
// - Effects go before music in the background, and a clip asked for is moved to the front.
// - Without threads (a browser build without them) the queue is worked on the main thread a
//   few milliseconds a frame (WorkQueued), music a slice at a time; a clip needed before it
//   is made is made at once, going on from where the slices left it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/audio/audio.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/clip_files.h"
#include "platform/audio/params.h"
#include "platform/audio/synth.h"
#include "platform/data/assets.h"
#include "platform/data/field_codec.h"
#include "platform/data/file_cache.h"

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define WB_AUDIO_THREAD 1
#else
#define WB_AUDIO_THREAD 0
#endif

namespace engine {
namespace {

constexpr const char* kEffectSuffix = ".sfx.json";
constexpr const char* kMusicSuffix = ".music.json";

struct Entry {
  std::unique_ptr<AudioClip> clip;
  std::shared_ptr<const audio::EffectRecipe> effect;  // one of the two
  std::shared_ptr<const audio::MusicScore> music;
  std::unique_ptr<audio::MusicRender> slices;  // music begun by WorkQueued
  std::atomic<bool> ready{false};
  bool queued = false;
  bool rendering = false;
};

struct Library {
  std::mutex mutex;
  std::condition_variable rendered;  // an entry became ready
  std::condition_variable work;      // the queue has something, or stop
  std::map<std::string, std::unique_ptr<Entry>, std::less<>> byName;
  std::unordered_map<const AudioClip*, Entry*> byClip;
  std::deque<Entry*> queue;
  std::thread worker;
  bool stopping = false;
  // Clips are made by WorkQueued on the main thread, as where there are no threads.
  bool mainThreadOnly = WB_AUDIO_THREAD == 0;
};

Library& Lib() {
  static Library* library = new Library();  // never freed: its thread may outlive statics
  return *library;
}

AudioClip RenderEntry(Entry& e) {
  if (e.slices) {
    e.slices->Work(std::chrono::steady_clock::time_point::max());
    AudioClip made = e.slices->Take();
    e.slices.reset();
    return made;
  }
  return e.effect ? audio::RenderEffect(*e.effect) : audio::RenderMusic(*e.music);
}

// Under the lock: stores what was rendered and tells the waiting.
void Finish(Library& lib, Entry& e, AudioClip&& made) {
  e.clip->sampleRate = made.sampleRate;
  e.clip->channels = made.channels;
  e.clip->samples = std::move(made.samples);
  e.rendering = false;
  e.ready.store(true, std::memory_order_release);
  lib.rendered.notify_all();
}

void WorkerLoop() {
  Library& lib = Lib();
  std::unique_lock lock(lib.mutex);
  for (;;) {
    lib.work.wait(lock, [&] { return lib.stopping || !lib.queue.empty(); });
    if (lib.stopping) return;
    Entry* e = lib.queue.front();
    lib.queue.pop_front();
    e->queued = false;
    if (e->ready.load(std::memory_order_relaxed) || e->rendering) continue;
    e->rendering = true;
    lock.unlock();
    AudioClip made = RenderEntry(*e);
    lock.lock();
    Finish(lib, *e, std::move(made));
  }
}

// Under the lock: puts the entry in the queue (at the front when it is wanted now).
void Enqueue(Library& lib, Entry& e, bool front) {
  if (e.ready.load(std::memory_order_relaxed) || e.rendering) return;
  if (e.queued) {
    if (!front) return;
    lib.queue.erase(std::find(lib.queue.begin(), lib.queue.end(), &e));
  }
  e.queued = true;
  if (front) {
    lib.queue.push_front(&e);
  } else if (e.effect) {
    // Short effects before long music.
    auto firstMusic = std::find_if(lib.queue.begin(), lib.queue.end(),
                                   [](const Entry* q) { return q->music != nullptr; });
    lib.queue.insert(firstMusic, &e);
  } else {
    lib.queue.push_back(&e);
  }
#if WB_AUDIO_THREAD
  if (lib.mainThreadOnly) return;
  if (!lib.worker.joinable()) {
    lib.stopping = false;
    lib.worker = std::thread(WorkerLoop);
  }
  lib.work.notify_one();
#endif
}

}  // namespace

namespace audio {

struct EffectRecipe {
  Voice voice;
  bool normalize = false;
  float normalizeDb = -3;
};

std::shared_ptr<const EffectRecipe> ReadEffect(const Json& j, const std::string& file) {
  ParamReader r(j, file, "");
  r.AllowOnly({"layers", "volume", "normalize", "echo"});
  if (r.Has("normalize") && r.Has("volume"))
    r.Fail("volume", "give either \"volume\" or \"normalize\", not both");
  auto recipe = std::make_shared<EffectRecipe>();
  recipe->voice = ReadVoice(j, file, "", false);
  recipe->normalize = r.Has("normalize");
  if (recipe->normalize) recipe->normalizeDb = r.Number("normalize", -3, -60, 0);
  return recipe;
}

AudioClip RenderEffect(const EffectRecipe& recipe) {
  const Voice& voice = recipe.voice;
  AudioClip clip;
  clip.sampleRate = kSampleRate;
  clip.channels = 1;
  clip.samples = RenderVoice(voice, 1.0, -1);
  const std::size_t dry = clip.samples.size();
  ApplyEcho(clip.samples, voice.echo);
  // The echo's last repeats fall below hearing long before its tail ends.
  std::size_t end = clip.samples.size();
  const float quiet = Peak(clip.samples) * 1e-4f;
  while (end > dry && std::fabs(clip.samples[end - 1]) < quiet) --end;
  clip.samples.resize(end);
  if (recipe.normalize) NormalizePeak(clip.samples, recipe.normalizeDb);
  SoftLimit(clip.samples);
  return clip;
}

AudioClip SynthesizeEffect(const Json& j, const std::string& file) {
  return RenderEffect(*ReadEffect(j, file));
}

}  // namespace audio

const AudioClip* AudioClips::Declare(std::string_view name) {
  Library& lib = Lib();
  {
    std::lock_guard lock(lib.mutex);
    if (auto it = lib.byName.find(name); it != lib.byName.end()) return it->second->clip.get();
  }
  std::string effect = FindDataFile("sounds", name, kEffectSuffix);
  std::string music = FindDataFile("music", name, kMusicSuffix);
  if (effect.empty() && music.empty()) return nullptr;
  if (!effect.empty() && !music.empty())
    throw DataError(Format("two clips are named {0}: {1} and {2}", name, effect, music));
  const std::string& file = effect.empty() ? music : effect;
  Json j = ReadDataFile(file);
  auto entry = std::make_unique<Entry>();
  entry->clip = std::make_unique<AudioClip>();
  AudioClip& clip = *entry->clip;
  clip.name = std::string(name);
  clip.sampleRate = audio::kSampleRate;
  if (effect.empty()) {
    entry->music = audio::ReadMusic(j, file);
    clip.channels = 2;
  } else {
    entry->effect = audio::ReadEffect(j, file);
    clip.channels = 1;
  }
  clip.ready_ = &entry->ready;
  std::lock_guard lock(lib.mutex);
  lib.byClip[entry->clip.get()] = entry.get();
  auto [it, added] = lib.byName.emplace(std::string(name), std::move(entry));
  return it->second->clip.get();
}

const AudioClip& AudioClips::Render(const AudioClip& clip) {
  if (clip.Rendered()) return clip;
  Library& lib = Lib();
  std::unique_lock lock(lib.mutex);
  auto it = lib.byClip.find(&clip);
  if (it == lib.byClip.end()) return clip;
  Entry& e = *it->second;
  if (e.rendering) {
    lib.rendered.wait(lock, [&] { return e.ready.load(std::memory_order_relaxed); });
    return clip;
  }
  if (e.ready.load(std::memory_order_relaxed)) return clip;
  if (e.queued) {
    lib.queue.erase(std::find(lib.queue.begin(), lib.queue.end(), &e));
    e.queued = false;
  }
  e.rendering = true;
  lock.unlock();
  AudioClip made = RenderEntry(e);
  lock.lock();
  Finish(lib, e, std::move(made));
  return clip;
}

void AudioClips::Prepare(const AudioClip& clip, bool soon) {
  if (clip.Rendered()) return;
  Library& lib = Lib();
  std::lock_guard lock(lib.mutex);
  if (auto it = lib.byClip.find(&clip); it != lib.byClip.end()) Enqueue(lib, *it->second, soon);
}

void AudioClips::WorkQueued(double milliseconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double, std::milli>(milliseconds));
  Library& lib = Lib();
  std::unique_lock lock(lib.mutex);
  if (!lib.mainThreadOnly) return;  // the background thread makes them
  while (!lib.queue.empty() && Clock::now() < until) {
    Entry& e = *lib.queue.front();
    if (e.music && !e.ready.load(std::memory_order_relaxed)) {
      if (!e.slices) e.slices = std::make_unique<audio::MusicRender>(*e.music);
      if (!e.slices->Work(until)) return;  // on from here next frame
    }
    lib.queue.pop_front();
    e.queued = false;
    if (!e.ready.load(std::memory_order_relaxed)) Finish(lib, e, RenderEntry(e));
  }
}

void AudioClips::SetMainThreadOnly(bool mainThreadOnly) {
#if WB_AUDIO_THREAD
  Clear();
  Lib().mainThreadOnly = mainThreadOnly;
#else
  (void)mainThreadOnly;  // there is no other way here
#endif
}

const AudioClip* AudioClips::Find(std::string_view name) {
  const AudioClip* clip = Declare(name);
  return clip ? &Render(*clip) : nullptr;
}

const AudioClip& AudioClips::Get(std::string_view name) {
  const AudioClip* clip = Find(name);
  if (!clip)
    throw DataError(
        Format("no audio clip named {0} (looked for sounds/**/{0}{1} and "
               "music/**/{0}{2})",
               name, kEffectSuffix, kMusicSuffix));
  return *clip;
}

std::vector<std::string> AudioClips::Names() {
  std::vector<std::string> names = Assets::List("sounds", kEffectSuffix);
  for (std::string& n : Assets::List("music", kMusicSuffix)) names.push_back(std::move(n));
  std::sort(names.begin(), names.end());
  // A name present in both folders is listed once; LoadAll then fails on it, since Find rejects
  // it.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void AudioClips::LoadAll() {
  for (const std::string& name : Names()) Get(name);
}

void AudioClips::Clear() {
  Library& lib = Lib();
  {
    std::lock_guard lock(lib.mutex);
    lib.stopping = true;
    lib.work.notify_all();
  }
  if (lib.worker.joinable()) lib.worker.join();
  std::lock_guard lock(lib.mutex);
  lib.stopping = false;
  lib.queue.clear();
  lib.byClip.clear();
  lib.byName.clear();
}

const AudioClip& AudioClips::Named(std::string_view name) {
  const AudioClip* clip = Declare(name);
  if (!clip)
    throw DataError(
        Format("no audio clip named {0} (looked for sounds/**/{0}{1} and music/**/{0}{2})", name,
               kEffectSuffix, kMusicSuffix));
  // Only what can be heard is made, and then ahead of its first play.
  if (AudioSystem::DeviceAllowed()) Prepare(*clip);
  return *clip;
}

}  // namespace engine
