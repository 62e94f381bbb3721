// Measures of a clip's sound, for the sound tools and the tests of the sound set (nobody can
// listen in a test): where its centre line sits and how its energy spreads over the octaves.
#pragma once

#include <array>

#include "platform/audio/audio.h"

namespace engine::audio {

// The octave bands of OctaveLevels, by centre frequency (Hz).
constexpr std::array<float, 9> kOctaveCentres = {63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

// The mean of every sample (all channels): a clip's offset from silence, which clicks where it
// starts and ends and wastes headroom.
double DcOffset(const AudioClip& clip);

// The clip's energy in each octave band (all of it, channels mixed), in dB relative to its
// loudest band: 0 there, lower elsewhere (-120 for an empty band). Two clips with close levels
// in every band sound alike in colour whatever their envelopes.
std::array<float, kOctaveCentres.size()> OctaveLevels(const AudioClip& clip);

// The largest difference between two clips' octave levels, counting only bands within
// `floorDb` of the louder of the two (quieter ones are not heard against the rest).
float LargestOctaveDifference(const std::array<float, kOctaveCentres.size()>& a,
                              const std::array<float, kOctaveCentres.size()>& b,
                              float floorDb = -30);

// The power-weighted mean frequency (Hz): where a clip's brightness sits.
float SpectralCentroid(const AudioClip& clip);

// How noise-like the clip is: the flatness of its power spectrum (the geometric over the
// arithmetic mean) inside each octave from 250 Hz to 8 kHz of each 21 ms frame, averaged with
// their energies as weights. Near 1 for hiss and roar, near 0 for clear tones, gliding ones
// too; the overall tilt of a spectrum does not count.
float SpectralFlatness(const AudioClip& clip);

}  // namespace engine::audio
