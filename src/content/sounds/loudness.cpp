// SPDX-License-Identifier: MIT
// How loud a clip is heard: integrated loudness and the loudest moment in LUFS, K-weighted and
// gated.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "content/procedural_sounds.h"
#include "content/sounds/synthesis.h"

namespace contrail::content {

using namespace sounds;

namespace {

/// The two sections of the K-weighting curve (a high shelf for the head, a
/// high-pass for the ear's weak bass) at `rate`.
std::pair<Biquad, Biquad> KWeighting(double rate) {
  Biquad shelf;
  {
    const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(kPi * f0 / rate), vh = std::pow(10.0, gain / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416), a0 = 1.0 + k / q + k * k;
    shelf.b0 = (vh + vb * k / q + k * k) / a0;
    shelf.b1 = 2.0 * (k * k - vh) / a0;
    shelf.b2 = (vh - vb * k / q + k * k) / a0;
    shelf.a1 = 2.0 * (k * k - 1.0) / a0;
    shelf.a2 = (1.0 - k / q + k * k) / a0;
  }
  Biquad high;
  {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(kPi * f0 / rate), a0 = 1.0 + k / q + k * k;
    high.b0 = 1.0, high.b1 = -2.0, high.b2 = 1.0;
    high.a1 = 2.0 * (k * k - 1.0) / a0;
    high.a2 = (1.0 - k / q + k * k) / a0;
  }
  return {shelf, high};
}

double Lufs(double meanSquare) { return meanSquare > 0.0 ? -0.691 + 10.0 * std::log10(meanSquare) : -200.0; }

}  // namespace

ClipLevels MeasureClip(std::span<const float> samples, int sampleRate, bool loop) {
  ClipLevels levels;
  if (samples.empty() || sampleRate <= 0) return levels;
  double sum = 0.0;
  for (float v : samples) {
    levels.peak = std::max(levels.peak, std::abs(v));
    sum += v;
  }
  levels.mean = sum / static_cast<double>(samples.size());

  const size_t block = static_cast<size_t>(0.4 * sampleRate), hop = static_cast<size_t>(0.1 * sampleRate);
  // A one-shot shorter than a block is measured as one block, the rest silence.
  const size_t n = samples.size(), length = loop ? n : std::max(n, block);
  auto [shelf, high] = KWeighting(sampleRate);
  // The running sum of the weighted squares, read only where a block starts
  // and ends (a loop's start is appended so blocks can cross its seam): the
  // sums, not every square, are kept, so the longest clip measures in a few
  // kilobytes.
  const size_t lastStart = loop ? n - 1 : length - block;
  std::vector<size_t> marks;  // indices into the running sum, in order
  for (size_t start = 0; start <= lastStart; start += hop) marks.push_back(start);
  for (size_t start = 0; start <= lastStart; start += hop) marks.push_back(start + block);
  std::sort(marks.begin(), marks.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  std::vector<double> sums(marks.size(), 0.0);
  std::vector<double> seam;  // a loop's first block of squares, summed again past its end
  size_t next = 0;
  double running = 0.0;
  auto add = [&](size_t i, double square) {
    // `running` is the sum of the first i squares.
    while (next < marks.size() && marks[next] == i) sums[next++] = running;
    running += square;
  };
  for (int pass = loop ? 0 : 1; pass < 2; ++pass) {
    for (size_t i = 0; i < length; ++i) {
      const double w = high(shelf(i < n ? samples[i] : 0.0f));
      if (pass == 0) continue;
      if (loop && i < block) seam.push_back(w * w);
      add(i, w * w);
    }
  }
  for (size_t i = length; next < marks.size(); ++i)
    add(i, seam.empty() ? 0.0 : seam[(i - length) % seam.size()]);
  auto sumAt = [&](size_t index) {
    return sums[static_cast<size_t>(std::lower_bound(marks.begin(), marks.end(), index) - marks.begin())];
  };
  std::vector<double> blocks;
  for (size_t start = 0; start <= lastStart; start += hop) {
    // Both speakers carry the same signal: twice the power of one.
    const double meanSquare = 2.0 * (sumAt(start + block) - sumAt(start)) / static_cast<double>(block);
    blocks.push_back(meanSquare);
    levels.loudestMoment = std::max(levels.loudestMoment, Lufs(meanSquare));
  }
  auto gatedMean = [&](double gate) {
    double total = 0.0;
    size_t count = 0;
    for (double b : blocks)
      if (Lufs(b) > gate) total += b, ++count;
    return count ? total / static_cast<double>(count) : 0.0;
  };
  const double ungated = gatedMean(-70.0);
  if (ungated > 0.0) levels.loudness = Lufs(gatedMean(Lufs(ungated) - 10.0));
  return levels;
}

}  // namespace contrail::content
