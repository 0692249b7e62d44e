#include "emu/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace lirko::emu {
namespace {

// Stopband depth: with the 16-bit output's own noise at about -98 dBFS, the
// filter's error stays 20 dB below it.
constexpr double kStopbandDb = 120.0;
// The passband ends at 14.5 kHz of the chip's 16 kHz, and a lower rate keeps
// the same share of its own Nyquist frequency.
constexpr double kPassShare = 14.5 / 16.0;

double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 64; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

// The largest and smallest values a 16-bit sample holds.
constexpr float kTop = 32767.0f;
constexpr float kBottom = -32768.0f;

float NeededGain(float v) {
  if (v > kTop) return kTop / v;
  if (v < kBottom) return kBottom / v;
  return 1.0f;
}

std::int16_t Round16(float v) {
  return static_cast<std::int16_t>(std::clamp(std::lrint(v), -32768L, 32767L));
}

// Eight running sums side by side, so the compiler keeps them in one vector
// register without reordering a single sum.
float Dot(const float* a, const float* b, int n) {
  float lanes[8] = {};
  for (int i = 0; i < n; i += 8) {
    for (int k = 0; k < 8; ++k) lanes[k] += a[i + k] * b[i + k];
  }
  return ((lanes[0] + lanes[4]) + (lanes[1] + lanes[5])) + ((lanes[2] + lanes[6]) + (lanes[3] + lanes[7]));
}

template <typename T>
void Split(std::span<const T> stereo, std::vector<float>& left, std::vector<float>& right) {
  for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
    left.push_back(static_cast<float>(stereo[i]));
    right.push_back(static_cast<float>(stereo[i + 1]));
  }
}

}  // namespace

Resampler::Resampler(int inRate, int outRate)
    : inRate_(inRate), outRate_(outRate), held_(3 * kLookAhead, 1.0f) {
  for (int i = 0; i < kLookAhead; ++i) held_[3 * i] = held_[3 * i + 1] = 0.0f;
  release_ = static_cast<float>(1.0 - std::exp(-1.0 / (0.05 * outRate)));
  if (inRate_ == outRate_) return;
  const std::int64_t g = std::gcd(inRate, outRate);
  num_ = inRate / g;
  den_ = outRate / g;
  exact_ = den_ <= kMaxExactPhases;

  const double lower = std::min(inRate, outRate);
  const double stop = lower / 2;
  const double pass = stop * kPassShare;
  const double cutoff = (pass + stop) / 2 / inRate;  // in input cycles per frame
  const double width = 2 * std::numbers::pi * (stop - pass) / inRate;
  const double beta = 0.1102 * (kStopbandDb - 8.7);
  int taps = static_cast<int>(std::ceil((kStopbandDb - 8.0) / (2.285 * width)));
  taps_ = (taps + 7) / 8 * 8;
  const int half = taps_ / 2;

  const int rows = exact_ ? static_cast<int>(den_) : kPhases + 1;
  const double rowStep = exact_ ? 1.0 / static_cast<double>(den_) : 1.0 / kPhases;
  kernel_.resize(static_cast<std::size_t>(rows) * taps_);
  const double i0Beta = BesselI0(beta);
  std::vector<double> row(static_cast<std::size_t>(taps_));
  for (int p = 0; p < rows; ++p) {
    const double frac = p * rowStep;
    double sum = 0;
    for (int k = 0; k < taps_; ++k) {
      const double x = (k - half + 1) - frac;  // taps at -half+1..half around the output
      const double arg = 2 * cutoff * x;
      const double sinc =
          std::abs(arg) < 1e-12 ? 1.0 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
      const double r = x / half;
      const double window = r * r >= 1.0 ? 0.0 : BesselI0(beta * std::sqrt(1.0 - r * r)) / i0Beta;
      row[static_cast<std::size_t>(k)] = 2 * cutoff * sinc * window;
      sum += row[static_cast<std::size_t>(k)];
    }
    // Unity gain at every phase.
    for (int k = 0; k < taps_; ++k) {
      kernel_[static_cast<std::size_t>(p) * taps_ + k] =
          static_cast<float>(row[static_cast<std::size_t>(k)] / sum);
    }
  }
  row_.resize(static_cast<std::size_t>(taps_));
  // The first output sits on the first input frame: zeros before it.
  left_.assign(static_cast<std::size_t>(half - 1), 0.0f);
  right_.assign(static_cast<std::size_t>(half - 1), 0.0f);
}

void Resampler::Process(std::span<const std::int16_t> inStereo, std::vector<float>& outStereo) {
  if (inRate_ == outRate_) {
    outStereo.insert(outStereo.end(), inStereo.begin(), inStereo.end());
    return;
  }
  Split(inStereo, left_, right_);
  Run(outStereo);
}

void Resampler::Process(std::span<const float> inStereo, std::vector<float>& outStereo) {
  if (inRate_ == outRate_) {
    outStereo.insert(outStereo.end(), inStereo.begin(), inStereo.end());
    return;
  }
  Split(inStereo, left_, right_);
  Run(outStereo);
}

void Resampler::Run(std::vector<float>& outStereo) {
  const auto frames = static_cast<std::int64_t>(left_.size());
  while (base_ + taps_ <= frames) {
    const float* taps = nullptr;
    if (exact_) {
      taps = &kernel_[static_cast<std::size_t>(frac_) * taps_];
    } else {
      // Between two of the rows, in proportion.
      const std::int64_t scaled = frac_ * kPhases;
      const auto p = static_cast<std::size_t>(scaled / den_);
      const float w = static_cast<float>(static_cast<double>(scaled % den_) / static_cast<double>(den_));
      const float* a = &kernel_[p * taps_];
      const float* b = a + taps_;
      for (int k = 0; k < taps_; ++k) row_[static_cast<std::size_t>(k)] = a[k] + w * (b[k] - a[k]);
      taps = row_.data();
    }
    outStereo.push_back(Dot(taps, &left_[static_cast<std::size_t>(base_)], taps_));
    outStereo.push_back(Dot(taps, &right_[static_cast<std::size_t>(base_)], taps_));
    frac_ += num_;
    base_ += frac_ / den_;
    frac_ %= den_;
  }
  // Keep only what the next outputs still reach.
  const auto drop = static_cast<std::ptrdiff_t>(std::min(base_, frames));
  left_.erase(left_.begin(), left_.begin() + drop);
  right_.erase(right_.begin(), right_.begin() + drop);
  base_ -= drop;
}

void Resampler::Process(std::span<const std::int16_t> inStereo, std::vector<std::int16_t>& outStereo) {
  if (inRate_ == outRate_) {
    outStereo.insert(outStereo.end(), inStereo.begin(), inStereo.end());
    return;
  }
  scratch_.clear();
  Process(inStereo, scratch_);
  for (std::size_t i = 0; i + 1 < scratch_.size(); i += 2) Limit(scratch_[i], scratch_[i + 1], outStereo);
}

void Resampler::Limit(float left, float right, std::vector<std::int16_t>& outStereo) {
  const float need = std::min(NeededGain(left), NeededGain(right));
  const int in = (heldStart_ + heldCount_) % kLookAhead;
  held_[3 * in] = left;
  held_[3 * in + 1] = right;
  held_[3 * in + 2] = need;
  ++heldCount_;
  if (need < 1.0f) ++heldNeedy_;
  if (heldCount_ < kLookAhead) return;

  // Back towards 1, but never above a straight line from the gain now to the
  // gain each held frame needs, reached at that frame.
  float g = std::min(1.0f, gain_ + (1.0f - gain_) * release_);
  if (heldNeedy_ > 0) {
    for (int j = 0; j < heldCount_; ++j) {
      const float needJ = held_[3 * ((heldStart_ + j) % kLookAhead) + 2];
      if (needJ < 1.0f) g = std::min(g, gain_ - (gain_ - needJ) / static_cast<float>(j + 1));
    }
  }
  const float* out = &held_[3 * heldStart_];
  g = std::min(g, out[2]);
  gain_ = g;
  outStereo.push_back(Round16(out[0] * g));
  outStereo.push_back(Round16(out[1] * g));
  if (out[2] < 1.0f) --heldNeedy_;
  heldStart_ = (heldStart_ + 1) % kLookAhead;
  --heldCount_;
}

}  // namespace lirko::emu
