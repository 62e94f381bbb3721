#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/audio/clip_files.h"
#include "platform/audio/params.h"
#include "platform/audio/synth.h"
#include "platform/data/assets.h"
#include "platform/data/field_codec.h"
#include "platform/data/file_cache.h"

namespace engine {
namespace {

constexpr const char* kEffectSuffix = ".sfx.json";
constexpr const char* kMusicSuffix = ".music.json";

FileCache<AudioClip>& Library() {
  static FileCache<AudioClip> clips;
  return clips;
}

}  // namespace

namespace audio {

AudioClip SynthesizeEffect(const Json& j, const std::string& file) {
  ParamReader r(j, file, "");
  r.AllowOnly({"layers", "volume", "normalize", "echo"});
  if (r.Has("normalize") && r.Has("volume"))
    r.Fail("volume", "give either \"volume\" or \"normalize\", not both");
  Voice voice = ReadVoice(j, file, "", false);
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
  if (r.Has("normalize")) NormalizePeak(clip.samples, r.Number("normalize", -3, -60, 0));
  SoftLimit(clip.samples);
  return clip;
}

}  // namespace audio

const AudioClip* AudioClips::Find(std::string_view name) {
  return Library().GetOrMake(name, [name]() -> std::unique_ptr<AudioClip> {
    std::string effect = FindDataFile("sounds", name, kEffectSuffix);
    std::string music = FindDataFile("music", name, kMusicSuffix);
    if (effect.empty() && music.empty()) return nullptr;
    if (!effect.empty() && !music.empty())
      throw DataError(Format("two clips are named {0}: {1} and {2}", name, effect, music));
    const std::string& file = effect.empty() ? music : effect;
    Json j = ReadDataFile(file);
    auto clip = std::make_unique<AudioClip>(effect.empty() ? audio::SynthesizeMusic(j, file)
                                                           : audio::SynthesizeEffect(j, file));
    clip->name = std::string(name);
    return clip;
  });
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
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void AudioClips::LoadAll() {
  for (const std::string& name : Names()) Get(name);
}

void AudioClips::Clear() {
  Library().Clear();
}

}  // namespace engine
