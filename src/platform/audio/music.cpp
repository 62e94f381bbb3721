/*
 * Turns a JSON music description into a stereo clip in two stages. ReadMusic checks the text and
 * builds a MusicScore of voices, patterns and an order; State then renders the score in small
 * steps, taking one instrument after another through notes, echo and panning before the whole mix
 * is levelled and limited. Work drives those steps until the end or a deadline, and Take hands
 * over the samples once Work has returned true. State keeps only a reference to the score, so the
 * score must outlive the render.
 */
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
  // A hit sounds with a pitch factor of 1 and ignores the transposition of its order entry.
  bool hit = false;
  int semitone = 0;
  float velocity = 1;
};

struct Pattern {
  int steps = 0;
  std::vector<PatternNote> notes;
};

// Names without '/', '+' or '-' keep the notation unambiguous: ReadPattern cuts a track name at
// '/', and ReadOrderEntry splits a transposition off at the last sign.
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
  // A4 gives 9 + 60 - 69 = 0, C4 gives 0 + 60 - 69 = -9 and Bb2 gives 10 + 36 - 69 = -23. The
  // octave is a single digit, so it ranges from -9 to 9.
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
      // The space keeps the last token of one text from merging with the first token of the next.
      text += part.get<std::string>() + " ";
    }
  } else {
    FailAt(file, path, "a track is a text or a list of texts, got " + JsonTypeName(j));
  }
  int step = 0;
  // Holds indices rather than pointers, because push_back may move the notes. A chord puts several
  // in here, and they are lengthened together.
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
        // The whole text after the colon must be a number. Writing the range test in this negated
        // form also refuses NaN.
        if (v.empty() || *end != '\0' || !(parsed > 0 && parsed <= 2))
          FailAt(file, path, where + ": the loudness after ':' is a number above 0, at most 2");
        velocity = static_cast<float>(parsed);
      }
      sounding.clear();
      std::size_t from = 0;
      // With `<=`, a trailing '+' still yields an empty part, which ParseNoteName refuses; with
      // `<`, "C3+" would pass as C3.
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
    // Each token but "|" takes one step, a chord too: "C4 - . E4" is four steps, with C4 at step 0
    // and of length 2, and E4 at step 3.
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
    // Text after '/' only tells tracks apart, so "bass" and "bass/2" both play the instrument
    // "bass".
    std::string instrumentName = track.substr(0, track.find('/'));
    int index = -1;
    for (std::size_t i = 0; i < instruments.size(); ++i)
      if (instruments[i].name == instrumentName) index = static_cast<int>(i);
    if (index < 0) FailAt(file, trackPath, "no instrument named \"" + instrumentName + "\"");
    // The tracks append to one list, so notes are grouped by track, not sorted by time. Rendering
    // adds each note at its own position and needs no sorted order.
    int steps = ReadTrack(it.value(), index, file, trackPath, p.notes);
    // An empty track would allow a pattern of zero steps, and with it a loop of zero length, by
    // which Fold takes a remainder.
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
  // Points into the score's pattern map. A std::map keeps its nodes in place, so the pointer holds
  // as long as that map lives and keeps the pattern.
  const Pattern* pattern;
  int transpose;
};

OrderEntry ReadOrderEntry(const Json& j, const std::map<std::string, Pattern>& patterns,
                          const std::string& file, const std::string& path) {
  if (!j.is_string()) FailAt(file, path, "expected a pattern name, got " + JsonTypeName(j));
  std::string text = j.get<std::string>();
  std::string name = text;
  int transpose = 0;
  // "verse+5" gives pattern verse and 5, "verse-12" gives verse and -12. The limit of two digits
  // keeps stoi in range and the shift within 99 semitones either way.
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

// The reading order matters: patterns store indices into the instruments, and order entries point
// at patterns, so each part has to be complete before the next is read.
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
  // Moved into the score before the order is read, so that the entries point into the map they
  // will be kept with.
  score->patterns = std::move(patterns);
  const Json& oj = r.At("order");
  if (!oj.is_array() || oj.empty()) r.Fail("order", "expected a list of pattern names");
  std::vector<OrderEntry> order;
  for (std::size_t i = 0; i < oj.size(); ++i)
    order.push_back(ReadOrderEntry(oj[i], score->patterns, file, Format("order[{0}]", i)));

  // At 120 beats per minute and 4 steps per beat a step lasts 0.125 s, so 64 steps last 8 s.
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

// Each instrument renders into its own bus (its echo runs there), then is panned in;
// identical notes render once. Then the loop's end is folded onto its start, the level set
// and the peaks limited. Every step is small (a note, or a stretch of samples), so the work
// can stop between any two and go on later with the same samples as a run in one go.
struct MusicRender::State {
  enum class Stage { Silence, Notes, Echo, Pan, Fold, Peak, Scale, Limit, Done };
  static constexpr std::size_t kStretch = 16384;  // samples per step of the passes

  explicit State(const MusicScore& s) : score(s), stepSeconds(60.0 / s.tempo / s.stepsPerBeat) {
    stereo.reserve(s.loopLength * 2);
  }

  // Odd steps come late by the swing share of a step, counted from the start of the music and not
  // of the pattern. With steps of 0.125 s and a swing of 0.2, step 3 starts at 0.375 + 0.025 = 0.4
  // s.
  double StepTime(long long step) const {
    return step * stepSeconds + ((step & 1) ? score.swing * stepSeconds : 0.0);
  }
  const Voice& CurrentVoice() const { return score.instruments[instrument].voice; }

  // All progress is kept in members, so a call picks up where the last one stopped. Once the stage
  // is Done, further calls change nothing.
  void Step() {
    switch (stage) {
      case Stage::Silence:
        // The whole pass, silent, laid out a stretch at a time: a minute of stereo is some
        // 20 MB to clear.
        stereo.resize(std::min(score.loopLength * 2, stereo.size() + 8 * kStretch), 0.0f);
        if (stereo.size() == score.loopLength * 2) {
          // Wraps round to 0 when NextInstrument adds one, so the first instrument is set up by
          // the same path as the others.
          instrument = static_cast<std::size_t>(-1);
          NextInstrument();
        }
        break;
      case Stage::Notes:
        NextNote();
        break;
      case Stage::Echo:
        if (echo.Run(bus, kStretch)) {
          stage = Stage::Pan;
          cursor = 0;
          const Voice& voice = CurrentVoice();
          // Panning only lowers the far side: 0.5 gives left 0.5 and right 1, while 0 leaves both
          // at 1.
          left = std::min(1.0f, 1 - voice.pan);
          right = std::min(1.0f, 1 + voice.pan);
          // Late notes and echo can ring past the end of the pass, so the mix grows to hold them.
          // The bus is mono, hence the factor 2.
          if (stereo.size() < bus.size() * 2) stereo.resize(bus.size() * 2, 0.0f);
        }
        break;
      case Stage::Pan: {
        const std::size_t end = std::min(bus.size(), cursor + kStretch);
        float* to = stereo.data();
        const float* from = bus.data();
        for (; cursor < end; ++cursor) {
          to[2 * cursor] += from[cursor] * left;
          to[2 * cursor + 1] += from[cursor] * right;
        }
        if (cursor == bus.size()) NextInstrument();
        break;
      }
      case Stage::Fold:
        Fold();
        break;
      case Stage::Peak: {
        const std::size_t end = std::min(stereo.size(), cursor + kStretch);
        peak = std::max(peak, Peak(stereo.data() + cursor, end - cursor));
        cursor = end;
        if (cursor < stereo.size()) break;
        cursor = 0;
        if (peak <= 1e-9f) {
          stage = Stage::Limit;  // silence stays silent
        } else {
          // A target of -12 dB is about 0.251 of full scale, so a mix whose peak is 0.5 is scaled
          // by about 0.502.
          scale = std::pow(10.0f, score.normalizeDb / 20) / peak;
          stage = Stage::Scale;
        }
        break;
      }
      case Stage::Scale: {
        const std::size_t end = std::min(stereo.size(), cursor + kStretch);
        float* to = stereo.data();
        for (; cursor < end; ++cursor) to[cursor] *= scale;
        if (cursor == stereo.size()) stage = Stage::Limit, cursor = 0;
        break;
      }
      case Stage::Limit: {
        const std::size_t end = std::min(stereo.size(), cursor + kStretch);
        SoftLimit(stereo.data() + cursor, end - cursor);
        cursor = end;
        // Also true at once for an empty mix, which Fold can leave behind when a piece that does
        // not loop is silent.
        if (cursor == stereo.size()) stage = Stage::Done;
        break;
      }
      case Stage::Done:
        break;
    }
  }

  // Adds the next note of the current instrument to its bus.
  void NextNote() {
    const Voice& voice = CurrentVoice();
    const std::vector<OrderEntry>& order = score.order;
    // Passes over pattern ends and the notes of other instruments until it has added one note,
    // then returns. The members entry, note and base keep the place for the next call.
    while (entry < order.size()) {
      const OrderEntry& e = order[entry];
      if (note == e.pattern->notes.size()) {
        base += e.pattern->steps;
        ++entry;
        note = 0;
        continue;
      }
      const PatternNote& n = e.pattern->notes[note++];
      if (n.instrument != static_cast<int>(instrument)) continue;
      long long s = base + n.step;
      double start = StepTime(s);
      // Measured between swung step times, so equal lengths in steps can differ in seconds: with
      // steps of 0.125 s and a swing of 0.2, a one-step note lasts 0.15 s on an even step and 0.1
      // s on an odd one. Voices without a gate get -1.
      double gate = voice.gate ? StepTime(s + n.length) - start : -1;
      long long gateSamples = voice.gate ? std::llround(gate * kSampleRate) : -1;
      int semitone = n.hit ? 0 : n.semitone + e.transpose;
      double pitch = n.hit ? 1.0 : std::exp2(semitone / 12.0);
      // 1000 marks hits and cannot collide with a pitch, as a note reaches at most 63 and a
      // transposition adds at most 99. Velocity is left out of the key because it is applied while
      // mixing.
      auto key = std::make_pair(n.hit ? 1000 : semitone, gateSamples);
      auto found = rendered.find(key);
      if (found == rendered.end())
        found = rendered.emplace(key, RenderVoice(voice, pitch, gate)).first;
      const std::vector<float>& samples = found->second;
      std::size_t at = static_cast<std::size_t>(std::llround(start * kSampleRate));
      if (bus.size() < at + samples.size()) bus.resize(at + samples.size(), 0.0f);
      // Through pointers: a size-optimised build may not inline the vectors' indexing.
      float* to = bus.data() + at;
      const float* from = samples.data();
      for (std::size_t i = 0, count = samples.size(); i < count; ++i) to[i] += from[i] * n.velocity;
      return;
    }
    // The instrument's notes are all in.
    rendered.clear();
    // Nothing was added for this instrument, so there is nothing to echo or pan.
    if (bus.empty()) {
      NextInstrument();
      return;
    }
    echo.Begin(bus, voice.echo);
    stage = Stage::Echo;
  }

  void NextInstrument() {
    bus.clear();
    entry = note = 0;
    base = 0;
    if (++instrument < score.instruments.size()) {
      // Room for the whole pass and what rings past it, so the bus grows without copies.
      bus.reserve(score.loopLength + EchoTailSamples(CurrentVoice().echo) + kSampleRate);
      stage = Stage::Notes;
    } else {
      stage = Stage::Fold;
    }
  }

  void Fold() {
    const std::size_t loop = score.loopLength * 2;
    if (score.loop) {
      // What rang past the end belongs to the start of the next pass.
      const std::size_t end = std::min(stereo.size(), std::max(cursor, loop) + kStretch);
      float* to = stereo.data();
      for (std::size_t i = std::max(cursor, loop); i < end; ++i) to[i % loop] += to[i];
      cursor = end;
      if (cursor < stereo.size()) return;
      stereo.resize(loop);
    } else {
      std::size_t end = stereo.size();
      // Trims in pairs, so the buffer still ends on a whole stereo frame. A piece that does not
      // loop keeps its audible tail even beyond loopLength.
      while (end >= 2 && std::fabs(stereo[end - 1]) < 1e-5f && std::fabs(stereo[end - 2]) < 1e-5f)
        end -= 2;
      stereo.resize(end);
    }
    cursor = 0;
    if (score.normalize) {
      stage = Stage::Peak;
    } else if (score.volume != 1) {
      scale = score.volume;
      stage = Stage::Scale;
    } else {
      stage = Stage::Limit;
    }
  }

  const MusicScore& score;
  const double stepSeconds;
  Stage stage = Stage::Silence;
  std::size_t instrument = 0, entry = 0, note = 0;
  long long base = 0;  // the step the current order entry starts at
  // Keyed by semitone, or 1000 for a hit, and gate length in samples. The renders depend on the
  // voice too, so NextNote empties the map when an instrument is finished.
  std::map<std::pair<int, long long>, std::vector<float>> rendered;
  std::vector<float> bus, stereo;
  EchoPass echo;
  std::size_t cursor = 0;
  float left = 1, right = 1, peak = 0, scale = 1;
};

MusicRender::MusicRender(const MusicScore& score) : state_(std::make_unique<State>(score)) {}

MusicRender::~MusicRender() = default;

// Unless the render is already done, at least one step runs even if the deadline has passed. The
// clock is read after a step, so a call can overrun by the length of one step. time_point::max()
// means no deadline and saves the clock reads.
bool MusicRender::Work(std::chrono::steady_clock::time_point until) {
  const bool timed = until != std::chrono::steady_clock::time_point::max();
  while (state_->stage != State::Stage::Done) {
    state_->Step();
    if (timed && std::chrono::steady_clock::now() >= until) break;
  }
  return state_->stage == State::Stage::Done;
}

// Moves the samples out instead of copying them, so it is meant to be called once per render.
AudioClip MusicRender::Take() {
  AudioClip clip;
  clip.sampleRate = kSampleRate;
  clip.channels = 2;
  clip.samples = std::move(state_->stereo);
  return clip;
}

AudioClip RenderMusic(const MusicScore& score) {
  MusicRender render(score);
  render.Work(std::chrono::steady_clock::time_point::max());
  return render.Take();
}

AudioClip SynthesizeMusic(const Json& j, const std::string& file) {
  // The temporary shared pointer lives until the end of the full expression, so the score outlasts
  // the render that refers to it.
  return RenderMusic(*ReadMusic(j, file));
}

}  // namespace engine::audio
