// The player's resampler: sines at the passband's edge, above a lower rate's
// Nyquist frequency and in the band where upsampling leaves images, measured
// by fitting the sine that should come out and weighing what is left; and
// the 16-bit output's gain, which dips smoothly instead of clipping.
#include "emu/resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace lirko::emu {
namespace {

constexpr int kIn = 32000;
constexpr double kAmplitude = 16384.0;  // -6 dBFS
constexpr int kSettle = 2048;           // output frames skipped while the filter fills
constexpr int kMeasure = 8192;

std::vector<float> Sine(double freq, int frames) {
  std::vector<float> s(2 * static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<float>(kAmplitude * std::sin(2 * std::numbers::pi * freq * i / kIn));
    s[2 * static_cast<std::size_t>(i)] = v;
    s[2 * static_cast<std::size_t>(i) + 1] = -v;
  }
  return s;
}

std::vector<float> Resample(const std::vector<float>& in, int rate) {
  Resampler r(kIn, rate);
  std::vector<float> out;
  r.Process(std::span<const float>(in), out);
  return out;
}

struct Fit {
  double gainDb;      // the fitted sine's level against the input's
  double residualDb;  // what the fit leaves, against the input's level
};

// Least squares of a sine and a cosine at freq over the measured stretch of
// one channel; the output's time base is its own rate.
Fit FitSine(const std::vector<float>& out, int channel, double freq, int rate) {
  double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
  for (int i = kSettle; i < kSettle + kMeasure; ++i) {
    const double w = 2 * std::numbers::pi * freq * i / rate;
    const double s = std::sin(w), c = std::cos(w);
    const double y = out[2 * static_cast<std::size_t>(i) + channel];
    ss += s * s, sc += s * c, cc += c * c, ys += y * s, yc += y * c;
  }
  const double det = ss * cc - sc * sc;
  const double a = (ys * cc - yc * sc) / det;
  const double b = (yc * ss - ys * sc) / det;
  double rest = 0;
  for (int i = kSettle; i < kSettle + kMeasure; ++i) {
    const double w = 2 * std::numbers::pi * freq * i / rate;
    const double e = out[2 * static_cast<std::size_t>(i) + channel] - (a * std::sin(w) + b * std::cos(w));
    rest += e * e;
  }
  const double signal = kAmplitude * kAmplitude / 2;
  return {10 * std::log10((a * a + b * b) / 2 / signal),
          10 * std::log10(std::max(rest / kMeasure, 1e-30) / signal)};
}

int InputFrames(int rate) { return (kSettle + kMeasure) * kIn / rate + 400; }

struct ToneCase {
  int rate;
  double freq;
  double gainDb;      // expected within 0.1 dB (the passband) or the most (the stopband)
  bool passes;        // in the passband: the tone comes out whole
  double residualDb;  // what is left besides it, at most
};

void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.freq << " Hz to " << c.rate << " Hz"; }

class ResamplerToneTest : public testing::TestWithParam<ToneCase> {};

TEST_P(ResamplerToneTest, PassesTheBandAndLeavesNoImagesOrAliases) {
  const ToneCase& c = GetParam();
  const auto out = Resample(Sine(c.freq, InputFrames(c.rate)), c.rate);
  ASSERT_GE(out.size(), 2u * (kSettle + kMeasure));
  for (int channel = 0; channel < 2; ++channel) {
    const Fit f = FitSine(out, channel, c.freq, c.rate);
    if (c.passes) {
      EXPECT_NEAR(f.gainDb, c.gainDb, 0.1) << c.freq << " Hz at " << c.rate << " Hz";
    } else {
      EXPECT_LE(f.gainDb, c.gainDb) << c.freq << " Hz must not reach " << c.rate << " Hz";
    }
    EXPECT_LE(f.residualDb, c.residualDb) << c.freq << " Hz at " << c.rate << " Hz: images, aliases, noise";
  }
}

const ToneCase kToneCases[] = {
    // Upsampling: flat to 14.5 kHz, and the images at 32 kHz less the tone
    // (17.5, 16.5 kHz) far down, even from the transition band.
    {48000, 997, 0, true, -110},
    {48000, 14500, 0, true, -110},
    {44100, 9973, 0, true, -110},
    {45454, 13997, 0, true, -110},  // a ratio with no short cycle: rows interpolated
    {48000, 15500, 0, false, -100},
    // Downsampling: the band scaled to the lower rate, and a tone above its
    // Nyquist frequency cut instead of folded back.
    {22050, 9900, 0, true, -110},
    {11025, 4900, 0, true, -110},
    {8000, 3600, 0, true, -110},
    {22050, 13000, -100, false, -100},
    {8000, 5000, -100, false, -100},
    {11025, 15000, -100, false, -100},
};

INSTANTIATE_TEST_SUITE_P(Rates, ResamplerToneTest, testing::ValuesIn(kToneCases));

TEST(ResamplerTest, EqualRatesPassTheSamplesUnchanged) {
  Resampler r(kIn, kIn);
  const std::vector<std::int16_t> in = {1, -2, 32767, -32768, 0, 5};
  std::vector<std::int16_t> out;
  r.Process(in, out);
  EXPECT_EQ(out, in);
}

// A square wave at full scale, as the chip makes when it clips: between its
// samples the band-limited wave overshoots, which rounding to 16 bits would
// clip sample by sample. The gain instead dips before each overshoot and
// comes back after, so the output is the filtered wave at a gain that moves
// smoothly.
TEST(ResamplerTest, OvershootDipsTheGainSmoothlyInsteadOfClipping) {
  std::vector<std::int16_t> in;
  for (int i = 0; i < 16000; ++i) {
    const std::int16_t v = (i / 20) % 2 ? std::int16_t{-32768} : std::int16_t{32767};
    in.push_back(v);
    in.push_back(v);
  }
  const int rate = 48000;
  std::vector<float> filtered;
  Resampler(kIn, rate).Process(std::span<const std::int16_t>(in), filtered);
  std::vector<std::int16_t> out;
  Resampler(kIn, rate).Process(std::span<const std::int16_t>(in), out);
  const float peak = *std::max_element(filtered.begin(), filtered.end());
  ASSERT_GT(peak, 33000.0f) << "the filtered wave overshoots full scale";
  ASSERT_EQ(out.size(), filtered.size());
  constexpr std::size_t kHeld = 2 * (Resampler::kLookAhead - 1);  // the look-ahead's silent start
  double last = 0;
  std::size_t lastAt = 0;  // 0: no frame before to compare with
  double lowest = 1.0;
  for (std::size_t i = kHeld; i < out.size(); i += 2) {
    const float f = filtered[i - kHeld];
    if (std::abs(f) < 8000.0f) continue;  // near a crossing the ratio says little
    const double gain = out[i] / static_cast<double>(f);
    ASSERT_LE(gain, 1.0 + 1e-4) << "frame " << i / 2;
    if (lastAt == i - 2) {
      ASSERT_NEAR(gain, last, 0.01) << "frame " << i / 2 << ": the gain jumps (a clip)";
    }
    ASSERT_EQ(out[i], out[i + 1]) << "both channels take the same gain";
    last = gain;
    lastAt = i;
    lowest = std::min(lowest, gain);
  }
  EXPECT_LT(lowest, 32767.0 / peak + 1e-3) << "the overshoot is brought to full scale";
}

TEST(ResamplerTest, BelowFullScaleTheOutputIsTheFilteredWaveRounded) {
  std::vector<std::int16_t> in;
  for (int i = 0; i < 8000; ++i) {
    const auto v = static_cast<std::int16_t>(
        std::lround(kAmplitude * std::sin(2 * std::numbers::pi * 1234.5 * i / kIn)));
    in.push_back(v);
    in.push_back(static_cast<std::int16_t>(-v));
  }
  std::vector<float> filtered;
  Resampler(kIn, 44100).Process(std::span<const std::int16_t>(in), filtered);
  std::vector<std::int16_t> out;
  Resampler(kIn, 44100).Process(std::span<const std::int16_t>(in), out);
  ASSERT_EQ(out.size(), filtered.size());
  constexpr std::size_t kHeld = 2 * (Resampler::kLookAhead - 1);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float f = i < kHeld ? 0.0f : filtered[i - kHeld];
    ASSERT_EQ(out[i], static_cast<std::int16_t>(std::lrint(f))) << "sample " << i;
  }
}

}  // namespace
}  // namespace lirko::emu
