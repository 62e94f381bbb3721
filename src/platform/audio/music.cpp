#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "platform/audio/clip_files.h"
#include "platform/audio/params.h"
#include "platform/audio/synth.h"

namespace engine::audio {
namespace {

constexpr double kMaxLoopSeconds = 180;

struct Instrument {
  std::string name;
  Voice voice;
};

// A note of a pattern; `semitone` is relative to A4, ignored for hits.
struct PatternNote {
  int instrument = 0;
  int step = 0;
  int length = 1;
  bool hit = false;
  int semitone = 0;
  float velocity = 1;
};

struct Pattern {
  int steps = 0;
  std::vector<PatternNote> notes;
};

bool IsIdentifier(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// "C4", "F#3", "Bb2" -> semitones from A4; false when the text is no note.
bool ParseNoteName(std::string_view t, int* semitone) {
  static const int kLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (t.size() < 2 || t[0] < 'A' || t[0] > 'G') return false;
  int s = kLetter[t[0] - 'A'];
  std::size_t i = 1;
  if (t[i] == '#')
    s += 1, ++i;
  else if (t[i] == 'b')
    s -= 1, ++i;
  if (i >= t.size()) return false;
  bool negative = t[i] == '-';
  if (negative) ++i;
  if (i + 1 != t.size() || t[i] < '0' || t[i] > '9') return false;
  int octave = (t[i] - '0') * (negative ? -1 : 1);
  *semitone = s + 12 * (octave + 1) - 69;
  return true;
}

std::vector<std::string> SplitTokens(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!cur.empty()) out.push_back(std::move(cur)), cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// Reads one track into notes; returns its number of steps.
int ReadTrack(const Json& j, int instrument, const std::string& file, const std::string& path,
              std::vector<PatternNote>& notes) {
  std::string text;
  if (j.is_string()) {
    text = j.get<std::string>();
  } else if (j.is_array()) {
    for (const Json& part : j) {
      if (!part.is_string()) FailAt(file, path, "a track is a text or a list of texts");
      text += part.get<std::string>() + " ";
    }
  } else {
    FailAt(file, path, "a track is a text or a list of texts, got " + JsonTypeName(j));
  }
  int step = 0;
  std::vector<std::size_t> sounding;  // notes the next "-" lengthens
  for (const std::string& token : SplitTokens(text)) {
    if (token == "|") continue;
    std::string where = Format("step {0}: \"{1}\"", step + 1, token);
    if (token == ".") {
      sounding.clear();
    } else if (token == "-") {
      if (sounding.empty()) FailAt(file, path, where + " holds nothing (no note before it)");
      for (std::size_t k : sounding) ++notes[k].length;
    } else {
      std::string body = token;
      float velocity = 1;
      if (auto colon = token.find(':'); colon != std::string::npos) {
        body = token.substr(0, colon);
        std::string v = token.substr(colon + 1);
        char* end = nullptr;
        double parsed = std::strtod(v.c_str(), &end);
        if (v.empty() || *end != '\0' || !(parsed > 0 && parsed <= 2))
          FailAt(file, path, where + ": the loudness after ':' is a number above 0, at most 2");
        velocity = static_cast<float>(parsed);
      }
      sounding.clear();
      std::size_t from = 0;
      while (from <= body.size()) {
        std::size_t plus = body.find('+', from);
        std::string part =
            body.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
        PatternNote n;
        n.instrument = instrument;
        n.step = step;
        n.velocity = velocity;
        if (part == "x" || part == "o") {
          n.hit = true;
          if (part == "o") n.velocity *= 0.5f;
        } else if (!ParseNoteName(part, &n.semitone)) {
          FailAt(file, path, where + " is not a note (C4, F#3, Bb2, C3+E3+G3, x, o, . or -)");
        }
        sounding.push_back(notes.size());
        notes.push_back(n);
        if (plus == std::string::npos) break;
        from = plus + 1;
      }
    }
    ++step;
  }
  return step;
}

Pattern ReadPattern(const Json& j, const std::vector<Instrument>& instruments,
                    const std::string& file, const std::string& path) {
  if (!j.is_object() || j.empty())
    FailAt(file, path, "a pattern maps track names to notes, e.g. {\"bass\": \"C2 . G1 .\"}");
  Pattern p;
  std::string firstTrack;
  for (auto it = j.begin(); it != j.end(); ++it) {
    std::string track = it.key();
    std::string trackPath = path + "." + track;
    std::string instrumentName = track.substr(0, track.find('/'));
    int index = -1;
    for (std::size_t i = 0; i < instruments.size(); ++i)
      if (instruments[i].name == instrumentName) index = static_cast<int>(i);
    if (index < 0) FailAt(file, trackPath, "no instrument named \"" + instrumentName + "\"");
    int steps = ReadTrack(it.value(), index, file, trackPath, p.notes);
    if (steps == 0) FailAt(file, trackPath, "the track has no steps");
    if (firstTrack.empty()) {
      firstTrack = track;
      p.steps = steps;
    } else if (steps != p.steps) {
      FailAt(file, path,
             Format("track \"{0}\" has {1} steps, track \"{2}\" has {3}", track, steps, firstTrack,
                    p.steps));
    }
  }
  return p;
}

struct OrderEntry {
  const Pattern* pattern;
  int transpose;
};

OrderEntry ReadOrderEntry(const Json& j, const std::map<std::string, Pattern>& patterns,
                          const std::string& file, const std::string& path) {
  if (!j.is_string()) FailAt(file, path, "expected a pattern name, got " + JsonTypeName(j));
  std::string text = j.get<std::string>();
  std::string name = text;
  int transpose = 0;
  if (auto sign = text.find_last_of("+-"); sign != std::string::npos) {
    name = text.substr(0, sign);
    std::string amount = text.substr(sign + 1);
    bool digits =
        !amount.empty() && amount.size() <= 2 &&
        std::all_of(amount.begin(), amount.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) FailAt(file, path, "\"" + text + "\": write a transposition as name+N or name-N");
    transpose = std::stoi(amount) * (text[sign] == '-' ? -1 : 1);
  }
  auto it = patterns.find(name);
  if (it == patterns.end()) FailAt(file, path, "no pattern named \"" + name + "\"");
  return {&it->second, transpose};
}

}  // namespace

// Everything a music file says, checked; rendering it is the expensive part.
struct MusicScore {
  double tempo = 120;
  int stepsPerBeat = 4;
  double swing = 0;
  bool loop = true;
  float volume = 1;
  bool normalize = false;
  float normalizeDb = -12;
  std::vector<Instrument> instruments;
  std::map<std::string, Pattern> patterns;  // the order points into it
  std::vector<OrderEntry> order;
  std::size_t loopLength = 0;  // frames of one pass through the order
};

std::shared_ptr<const MusicScore> ReadMusic(const Json& j, const std::string& file) {
  ParamReader r(j, file, "");
  r.AllowOnly({"tempo", "stepsPerBeat", "swing", "normalize", "volume", "loop", "instruments",
               "patterns", "order"});
  if (!r.Has("tempo")) r.Fail("tempo", "is missing (beats per minute)");
  const double tempo = r.Number("tempo", 120, 30, 300);
  const int stepsPerBeat = r.Integer("stepsPerBeat", 4, 1, 16);
  const double swing = r.Number("swing", 0, 0, 0.5f);
  const bool loop = r.Bool("loop", true);
  if (r.Has("normalize") && r.Has("volume"))
    r.Fail("volume", "give either \"volume\" or \"normalize\", not both");
  const float volume = r.Number("volume", 1, 0, 4);

  // Instruments.
  const Json& ij = r.At("instruments");
  if (!ij.is_object() || ij.empty())
    r.Fail("instruments", "expected an object of instruments by name");
  std::vector<Instrument> instruments;
  for (auto it = ij.begin(); it != ij.end(); ++it) {
    std::string path = "instruments." + it.key();
    if (!IsIdentifier(it.key()))
      FailAt(file, path, "an instrument name has only letters, digits and '_'");
    ParamReader ir(it.value(), file, path);
    ir.AllowOnly({"layers", "volume", "echo", "gate", "pan"});
    instruments.push_back({it.key(), ReadVoice(it.value(), file, path, true)});
  }

  // Patterns and order.
  const Json& pj = r.At("patterns");
  if (!pj.is_object() || pj.empty()) r.Fail("patterns", "expected an object of patterns by name");
  std::map<std::string, Pattern> patterns;
  for (auto it = pj.begin(); it != pj.end(); ++it) {
    std::string path = "patterns." + it.key();
    if (!IsIdentifier(it.key()))
      FailAt(file, path, "a pattern name has only letters, digits and '_'");
    patterns[it.key()] = ReadPattern(it.value(), instruments, file, path);
  }
  auto score = std::make_shared<MusicScore>();
  score->patterns = std::move(patterns);
  const Json& oj = r.At("order");
  if (!oj.is_array() || oj.empty()) r.Fail("order", "expected a list of pattern names");
  std::vector<OrderEntry> order;
  for (std::size_t i = 0; i < oj.size(); ++i)
    order.push_back(ReadOrderEntry(oj[i], score->patterns, file, Format("order[{0}]", i)));

  const double stepSeconds = 60.0 / tempo / stepsPerBeat;
  long long totalSteps = 0;
  for (const OrderEntry& e : order) totalSteps += e.pattern->steps;
  if (totalSteps * stepSeconds > kMaxLoopSeconds)
    r.Fail("order", Format("the music lasts {0} s, more than the {1} s allowed",
                           static_cast<float>(totalSteps * stepSeconds), kMaxLoopSeconds));
  score->tempo = tempo;
  score->stepsPerBeat = stepsPerBeat;
  score->swing = swing;
  score->loop = loop;
  score->volume = volume;
  score->normalize = r.Has("normalize");
  if (score->normalize) score->normalizeDb = r.Number("normalize", -12, -60, 0);
  score->instruments = std::move(instruments);
  score->order = std::move(order);
  score->loopLength =
      static_cast<std::size_t>(std::llround(totalSteps * stepSeconds * kSampleRate));
  return score;
}

AudioClip RenderMusic(const MusicScore& score) {
  const double stepSeconds = 60.0 / score.tempo / score.stepsPerBeat;
  const double swing = score.swing;
  auto stepTime = [&](long long s) {
    return s * stepSeconds + ((s & 1) ? swing * stepSeconds : 0.0);
  };
  const std::vector<Instrument>& instruments = score.instruments;
  const std::vector<OrderEntry>& order = score.order;
  const std::size_t loopLength = score.loopLength;

  // Each instrument renders into its own bus (its echo runs there), then is panned in.
  // Identical notes render once.
  std::map<std::pair<int, long long>, std::vector<float>> rendered;
  std::vector<float> stereo(loopLength * 2, 0.0f);
  for (std::size_t inst = 0; inst < instruments.size(); ++inst) {
    const Voice& voice = instruments[inst].voice;
    std::vector<float> bus;
    long long base = 0;
    for (const OrderEntry& e : order) {
      for (const PatternNote& n : e.pattern->notes) {
        if (n.instrument != static_cast<int>(inst)) continue;
        long long s = base + n.step;
        double start = stepTime(s);
        double gate = voice.gate ? stepTime(s + n.length) - start : -1;
        long long gateSamples = voice.gate ? std::llround(gate * kSampleRate) : -1;
        int semitone = n.hit ? 0 : n.semitone + e.transpose;
        double pitch = n.hit ? 1.0 : std::exp2(semitone / 12.0);
        auto key = std::make_pair(n.hit ? 1000 : semitone, gateSamples);
        auto found = rendered.find(key);
        if (found == rendered.end())
          found = rendered.emplace(key, RenderVoice(voice, pitch, gate)).first;
        const std::vector<float>& samples = found->second;
        std::size_t at = static_cast<std::size_t>(std::llround(start * kSampleRate));
        if (bus.size() < at + samples.size()) bus.resize(at + samples.size(), 0.0f);
        for (std::size_t i = 0; i < samples.size(); ++i) bus[at + i] += samples[i] * n.velocity;
      }
      base += e.pattern->steps;
    }
    rendered.clear();
    if (bus.empty()) continue;
    ApplyEcho(bus, voice.echo);
    const float left = std::min(1.0f, 1 - voice.pan), right = std::min(1.0f, 1 + voice.pan);
    if (stereo.size() < bus.size() * 2) stereo.resize(bus.size() * 2, 0.0f);
    for (std::size_t i = 0; i < bus.size(); ++i) {
      stereo[2 * i] += bus[i] * left;
      stereo[2 * i + 1] += bus[i] * right;
    }
  }

  if (score.loop) {
    // What rang past the end belongs to the start of the next pass.
    for (std::size_t i = loopLength * 2; i < stereo.size(); ++i)
      stereo[i % (loopLength * 2)] += stereo[i];
    stereo.resize(loopLength * 2);
  } else {
    std::size_t end = stereo.size();
    while (end >= 2 && std::fabs(stereo[end - 1]) < 1e-5f && std::fabs(stereo[end - 2]) < 1e-5f)
      end -= 2;
    stereo.resize(end);
  }
  if (score.normalize)
    NormalizePeak(stereo, score.normalizeDb);
  else if (score.volume != 1)
    for (float& s : stereo) s *= score.volume;
  SoftLimit(stereo);

  AudioClip clip;
  clip.sampleRate = kSampleRate;
  clip.channels = 2;
  clip.samples = std::move(stereo);
  return clip;
}

AudioClip SynthesizeMusic(const Json& j, const std::string& file) {
  return RenderMusic(*ReadMusic(j, file));
}

}  // namespace engine::audio
