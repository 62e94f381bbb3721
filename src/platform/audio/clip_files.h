// The two clip file formats. Clips are found by name (see AudioClips in audio.h).
//
// Sound effects (assets/sounds/**/<name>.sfx.json): one voice (see synth.h) played once.
//   { "layers": [ { "wave": "square", "freq": 220, "slide": -12, "release": 0.2 } ],
//     "normalize": -3, "echo": { "delay": 0.08, "feedback": 0.3, "mix": 0.2 } }
// "normalize" sets the peak in dB below full scale; "volume" scales instead (not both).
//
// Music from note patterns (assets/music/**/<name>.music.json):
//   { "tempo": 126, "stepsPerBeat": 4, "swing": 0.1, "normalize": -12, "loop": true,
//     "instruments": { "bass": { "layers": [ ... ], "pan": -0.2, "gate": true,
//                                "volume": 0.8, "echo": { "delay": 0.24, "feedback": 0.3 } } },
//     "patterns": { "verse": { "bass": "C2 - . C2 | Eb2 . G1 -", "kick": "x . o ." } },
//     "order": [ "verse", "verse+5", "verse" ] }
// Rules:
// - Instruments are voices (see synth.h). A gated instrument holds each note for as long as
//   it lasts; an ungated one (drums, plucks) plays its own hold whatever the note's length.
// - A track is named after its instrument ("lead", or "lead/2" for a second line of it) and
//   has one token per step: a note (C4, F#3, Bb2), a chord (C3+E3+G3), "x" (a hit at the
//   instrument's written pitch) or "o" (a soft hit), "." silence, "-" the note before goes
//   on. ":0.6" after a note, chord or hit sets its loudness. "|" marks bars and is no step.
//   A track may be a text or a list of texts (read as one).
// - All tracks of a pattern have the same number of steps; patterns may differ in length.
// - "name+N" / "name-N" in the order plays a pattern N semitones higher / lower (hits stay).
// - `swing` delays every second step by that fraction of a step.
// - A looping clip is exactly one pass through the order long; what rings past its end
//   (releases, echoes) is added onto its start, so the end runs into the start without a
//   seam. With "loop": false the clip lasts until the last note has rung out (jingles).
// - Level: "normalize" sets the peak in dB below full scale; "volume" scales instead.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/audio/audio.h"
#include "platform/data/reflect.h"

namespace engine::audio {

// A file read and checked, not rendered: reading is quick, rendering is what takes time.
struct MusicScore;
struct EffectRecipe;

// Throws DataError naming the file and the field.
std::shared_ptr<const MusicScore> ReadMusic(const Json& j, const std::string& file);
// A stereo clip (the name is left to the caller).
AudioClip RenderMusic(const MusicScore& score);
// RenderMusic a slice at a time, for a build without threads, where music is made on the
// main thread a few milliseconds a frame: the same samples in the end.
class MusicRender {
 public:
  explicit MusicRender(const MusicScore& score);  // the score must outlive it
  ~MusicRender();
  // Works until `until` (one small step at least); true once the clip is made.
  bool Work(std::chrono::steady_clock::time_point until);
  // The clip, once Work said it is made.
  AudioClip Take();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
// Both at once.
AudioClip SynthesizeMusic(const Json& j, const std::string& file);

// Throws DataError naming the file and the field.
std::shared_ptr<const EffectRecipe> ReadEffect(const Json& j, const std::string& file);
// A mono clip (the name is left to the caller).
AudioClip RenderEffect(const EffectRecipe& recipe);
// Both at once.
AudioClip SynthesizeEffect(const Json& j, const std::string& file);

}  // namespace engine::audio
