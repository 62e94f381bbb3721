/*
 * Measures audio clips: mean offset, level per octave, spectral centroid and flatness. The
 * spectral measures mix the clip to mono, cut it into overlapping windowed frames and transform
 * each one. Octave levels and centroid use the power summed over the whole clip, while flatness is
 * judged within each short frame and then averaged. No state is kept between calls.
 */
#include "platform/audio/analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace engine::audio {
namespace {

constexpr std::size_t kFrame = 4096;  // 11.7 Hz per bin at 48 kHz
// Short frames for flatness, so a gliding tone still reads as a tone (21 ms, 47 Hz per bin).
constexpr std::size_t kShortFrame = 1024;
constexpr double kPi = 3.14159265358979323846;

// In-place radix-2 transform without scaling; the size must be a power of two, as both frame
// constants are.
void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // Puts the input in bit-reversed order. j counts with its bits mirrored, carrying downwards from
  // the top bit: for n = 8, i = 1, 2, 3 gives j = 4, 2, 6. Testing i < j swaps each pair once;
  // without it the second visit would undo the first.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Each pass joins neighbouring transforms of len / 2 into one of len, with wk stepping round the
  // unit circle.
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2 * kPi / static_cast<double>(len);
    const std::complex<double> w(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wk(1);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wk *= w;
      }
    }
  }
}

// The clip mixed to mono.
std::vector<double> Mono(const AudioClip& clip) {
  // At least one channel, so the divisions below are defined. Samples left over after the last
  // full set of channels are dropped.
  const std::size_t ch = static_cast<std::size_t>(std::max(clip.channels, 1));
  std::vector<double> mono(clip.samples.size() / ch);
  for (std::size_t i = 0; i < mono.size(); ++i) {
    double s = 0;
    for (std::size_t c = 0; c < ch; ++c) s += clip.samples[i * ch + c];
    mono[i] = s / static_cast<double>(ch);
  }
  return mono;
}

// The power per FFT bin of each Hann-windowed frame of `size` samples (half-frame hops; a short
// clip is one zero-padded frame), handed to `use`.
template <class Use>
void EachFrame(const std::vector<double>& mono, std::size_t size, Use use) {
  std::vector<std::complex<double>> buf(size);
  // Real input gives a mirrored upper half, so size / 2 + 1 bins hold everything. The buffer is
  // reused, so `use` must copy what it wants to keep.
  std::vector<double> power(size / 2 + 1);
  // start + size / 2 is where the previous frame ended, so another frame begins only if samples
  // remain beyond it. With size 4096 and 6000 samples, frames start at 0 and 2048. An empty clip
  // still gives one frame of zeros.
  for (std::size_t start = 0; start == 0 || start + size / 2 < mono.size(); start += size / 2) {
    for (std::size_t i = 0; i < size; ++i) {
      const double w =
          0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(size - 1));
      buf[i] = start + i < mono.size() ? mono[start + i] * w : 0.0;
    }
    Fft(buf);
    for (std::size_t k = 0; k < power.size(); ++k) power[k] = std::norm(buf[k]);
    use(power);
  }
}

// Power per bin summed over the whole clip.
std::vector<double> PowerSpectrum(const AudioClip& clip) {
  std::vector<double> total(kFrame / 2 + 1, 0.0);
  EachFrame(Mono(clip), kFrame, [&](const std::vector<double>& p) {
    for (std::size_t k = 0; k < p.size(); ++k) total[k] += p[k];
  });
  return total;
}

double BinHz(const AudioClip& clip, std::size_t k, std::size_t frame = kFrame) {
  return static_cast<double>(k) * clip.sampleRate / static_cast<double>(frame);
}

}  // namespace

double DcOffset(const AudioClip& clip) {
  if (clip.samples.empty()) return 0;
  double sum = 0;
  for (float s : clip.samples) sum += s;
  return sum / static_cast<double>(clip.samples.size());
}

std::array<float, kOctaveCentres.size()> OctaveLevels(const AudioClip& clip) {
  const std::vector<double> power = PowerSpectrum(clip);
  std::array<double, kOctaveCentres.size()> band{};
  // Bin 0 is the constant offset and belongs to no octave.
  for (std::size_t k = 1; k < power.size(); ++k) {
    const double hz = BinHz(clip, k);
    for (std::size_t b = 0; b < band.size(); ++b) {
      // Edges lie half an octave either side of the centre: 1000 Hz would span about 707 to 1414
      // Hz. The upper edge is excluded, so a bin on a shared edge counts once.
      const double lo = kOctaveCentres[b] / std::sqrt(2.0), hi = kOctaveCentres[b] * std::sqrt(2.0);
      if (hz >= lo && hz < hi) band[b] += power[k];
    }
  }
  // Levels are relative to the loudest band, which reads 0 dB, so overall volume cancels out. A
  // band with a hundredth of its power reads -20 dB; a silent clip reads -120 dB throughout.
  const double loudest = *std::max_element(band.begin(), band.end());
  std::array<float, kOctaveCentres.size()> db{};
  for (std::size_t b = 0; b < band.size(); ++b)
    db[b] = loudest > 0 && band[b] > 0
                ? std::max(-120.0f, static_cast<float>(10 * std::log10(band[b] / loudest)))
                : -120.0f;
  return db;
}

float LargestOctaveDifference(const std::array<float, kOctaveCentres.size()>& a,
                              const std::array<float, kOctaveCentres.size()>& b, float floorDb) {
  float largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Bands below the floor in both clips are ignored, and a lone quiet one is raised to it: with
    // a floor of -60, levels of -50 and -90 differ by 10, not 40.
    if (std::max(a[i], b[i]) < floorDb) continue;
    largest = std::max(largest, std::fabs(std::max(a[i], floorDb) - std::max(b[i], floorDb)));
  }
  return largest;
}

float SpectralCentroid(const AudioClip& clip) {
  const std::vector<double> power = PowerSpectrum(clip);
  double weighted = 0, total = 0;
  for (std::size_t k = 1; k < power.size(); ++k) {
    // The mean frequency weighted by power; a clip with no power outside bin 0 returns 0.
    weighted += BinHz(clip, k) * power[k];
    total += power[k];
  }
  return total > 0 ? static_cast<float>(weighted / total) : 0.0f;
}

float SpectralFlatness(const AudioClip& clip) {
  double weighted = 0, total = 0;
  EachFrame(Mono(clip), kShortFrame, [&](const std::vector<double>& power) {
    // Six octaves are judged separately, so a tilt across the whole spectrum lowers the result
    // less than a tone within one octave.
    for (double centre = 250; centre <= 8000; centre *= 2) {
      const double lo = centre / std::sqrt(2.0), hi = centre * std::sqrt(2.0);
      double logSum = 0, sum = 0;
      int bins = 0;
      for (std::size_t k = 1; k < power.size(); ++k) {
        const double hz = BinHz(clip, k, kShortFrame);
        if (hz < lo || hz >= hi) continue;
        // The lower limit keeps the logarithm finite for an empty bin.
        logSum += std::log(std::max(power[k], 1e-30));
        sum += power[k];
        ++bins;
      }
      // Skips silent octaves and those with no bins, as happens above half the sample rate.
      if (bins == 0 || sum <= 0) continue;
      // Geometric mean over arithmetic mean: 1 when all bins are equal, near 0 when one dominates.
      // Powers of 1 and 4 give 2 / 2.5 = 0.8. Weighting by the octave's power keeps faint ones
      // from swaying the average.
      weighted += std::exp(logSum / bins) / (sum / bins) * sum;
      total += sum;
    }
  });
  return total > 0 ? static_cast<float>(weighted / total) : 0.0f;
}

}  // namespace engine::audio
