// The player's resampler measured with stepped sines, beside Debian's libsoxr
// (very high quality recipe) on the same signals: passband, the largest image
// or alias, SINAD before and after rounding to 16 bits (no dither), how far
// tones above a lower rate's Nyquist frequency are cut, and CPU time.
//   build/bench/resampler_bench   (pin it: taskset -c 12)
#include <soxr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "emu/resampler.h"

namespace {

constexpr int kIn = 32000;
constexpr int kFft = 65536;
constexpr int kSettle = 4096;   // output frames skipped while the filter fills
constexpr double kLevel = 0.5;  // -6 dBFS
constexpr int kMainLobe = 12;   // bins either side of a tone that are the tone's

using Cplx = std::complex<double>;

void Fft(std::vector<Cplx>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double ang = -2 * std::numbers::pi / static_cast<double>(len);
    for (std::size_t i = 0; i < n; i += len) {
      for (std::size_t k = 0; k < len / 2; ++k) {
        const Cplx w = std::polar(1.0, ang * static_cast<double>(k));
        const Cplx u = a[i + k];
        const Cplx v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Power per bin of one channel, under a 7-term Blackman-Harris window.
std::vector<double> Spectrum(const std::vector<double>& x) {
  static const double c[7] = {0.27105140069342, -0.43329793923448, 0.21812299954311, -0.06592544638803,
                              0.01081174209837, -0.00077658482522, 0.00001388721735};
  std::vector<Cplx> a(kFft);
  for (int i = 0; i < kFft; ++i) {
    double w = 0;
    for (int k = 0; k < 7; ++k) w += c[k] * std::cos(2 * std::numbers::pi * k * i / kFft);
    a[static_cast<std::size_t>(i)] = x[static_cast<std::size_t>(kSettle + i)] * w;
  }
  Fft(a);
  std::vector<double> p(kFft / 2);
  for (int i = 0; i < kFft / 2; ++i)
    p[static_cast<std::size_t>(i)] = std::norm(a[static_cast<std::size_t>(i)]);
  return p;
}

struct Tone {
  double gainDb;   // the tone's level out against in
  double spurDb;   // the largest other line, against the input's level
  double sinadDb;  // the tone against everything else
};

Tone Measure(const std::vector<double>& out, double freq, int rate) {
  const std::vector<double> p = Spectrum(out);
  const auto peak = static_cast<int>(std::lround(freq * kFft / rate));
  double tone = 0;
  double rest = 0;
  double spur = 0;
  for (int i = 1; i < kFft / 2; ++i) {
    const double v = p[static_cast<std::size_t>(i)];
    if (std::abs(i - peak) <= kMainLobe) {
      tone += v;
    } else {
      rest += v;
      // A line: the largest value a main lobe would sum to.
      double lobe = 0;
      for (int k = std::max(1, i - kMainLobe); k <= std::min(kFft / 2 - 1, i + kMainLobe); ++k) {
        if (std::abs(k - peak) > kMainLobe) lobe += p[static_cast<std::size_t>(k)];
      }
      spur = std::max(spur, lobe);
    }
  }
  // A full-scale sine's window sum: the reference for the level.
  double ref = 0;
  {
    std::vector<double> s(static_cast<std::size_t>(kSettle + kFft));
    for (std::size_t i = 0; i < s.size(); ++i)
      s[i] = kLevel * std::sin(2 * std::numbers::pi * freq * i / rate);
    const std::vector<double> q = Spectrum(s);
    for (int i = std::max(1, peak - kMainLobe); i <= peak + kMainLobe && i < kFft / 2; ++i)
      ref += q[static_cast<std::size_t>(i)];
  }
  auto db = [](double x) { return 10 * std::log10(std::max(x, 1e-300)); };
  return {db(tone / ref), db(spur / ref), db(tone / std::max(rest, 1e-300))};
}

std::vector<float> Sine(double freq, int frames, bool round16) {
  std::vector<float> s(2 * static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    double v = 32768.0 * kLevel * std::sin(2 * std::numbers::pi * freq * i / kIn);
    if (round16) v = std::nearbyint(v);
    s[2 * static_cast<std::size_t>(i)] = static_cast<float>(v);
    s[2 * static_cast<std::size_t>(i) + 1] = static_cast<float>(v);
  }
  return s;
}

int InputFrames(int rate) {
  return static_cast<int>(static_cast<double>(kSettle + kFft + 2000) * kIn / rate) + 4000;
}

// Left channel as full-scale 1.0, rounded to 16 bits when asked.
std::vector<double> Left(const std::vector<float>& stereo, bool round16) {
  std::vector<double> l(stereo.size() / 2);
  for (std::size_t i = 0; i < l.size(); ++i) {
    double v = stereo[2 * i];
    if (round16) v = std::clamp(std::nearbyint(v), -32768.0, 32767.0);
    l[i] = v / 32768.0;
  }
  return l;
}

std::vector<float> Ours(const std::vector<float>& in, int rate) {
  lirko::emu::Resampler r(kIn, rate);
  std::vector<float> out;
  r.Process(std::span<const float>(in), out);
  return out;
}

std::vector<float> Soxr(const std::vector<float>& in, int rate) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t q = soxr_quality_spec(SOXR_VHQ, 0);
  const std::size_t inFrames = in.size() / 2;
  std::vector<float> out(2 * (inFrames * static_cast<std::size_t>(rate) / kIn + 16));
  std::size_t done = 0;
  const soxr_error_t e = soxr_oneshot(kIn, rate, 2, in.data(), inFrames, nullptr, out.data(), out.size() / 2,
                                      &done, &io, &q, nullptr);
  if (e) std::fprintf(stderr, "soxr: %s\n", e);
  out.resize(2 * done);
  return out;
}

struct Row {
  double flatDb = 0;  // worst passband deviation
  double edgeDb = 0;  // response at the passband's edge
  double worstSpur = -400;
  double stopDb = -400;  // the loudest tone above a lower rate's Nyquist, against its input
  double sinadFloat[4] = {};
  double sinad16[4] = {};
  double sinad16In16[4] = {};
  double cpuPercent = 0;
};

template <typename F>
Row Sweep(F resample, int rate) {
  Row row;
  const int frames = InputFrames(rate);
  const double nyq = std::min(rate, kIn) / 2.0;
  const double passEdge = nyq * 14.5 / 16.0;
  for (double f = 50; f < 16000; f += (f < 1000 ? 950 : 500)) {
    const double freq = std::min(f, 15900.0);
    const auto out = resample(Sine(freq, frames, false), rate);
    const Tone t = Measure(Left(out, false), freq, rate);
    if (freq <= passEdge) row.flatDb = std::max(row.flatDb, std::abs(t.gainDb));
    if (freq < rate / 2.0) {
      row.worstSpur = std::max(row.worstSpur, t.spurDb);
    } else {
      // Above the output's Nyquist frequency nothing may come out: whatever does
      // is an alias, measured against the input's level.
      const std::vector<double> l = Left(out, false);
      const std::vector<double> p = Spectrum(l);
      double total = 0;
      for (double v : p) total += v;
      std::vector<double> s(static_cast<std::size_t>(kSettle + kFft));
      for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = kLevel * std::sin(2 * std::numbers::pi * 1000.0 * i / rate);
      double ref = 0;
      for (double v : Spectrum(s)) ref += v;
      row.stopDb = std::max(row.stopDb, 10 * std::log10(std::max(total / ref, 1e-300)));
    }
    if (f >= 15900) break;
  }
  {
    const auto out = resample(Sine(passEdge, frames, false), rate);
    row.edgeDb = Measure(Left(out, false), passEdge, rate).gainDb;
  }
  // Off the round numbers, so the rounding's error is not one short cycle.
  const double sinadAt[4] = {997, 4999, 9973, 13997};
  for (int k = 0; k < 4; ++k) {
    const double freq = sinadAt[k];
    if (freq >= passEdge) {
      row.sinadFloat[k] = row.sinad16[k] = row.sinad16In16[k] = NAN;
      continue;
    }
    const auto out = resample(Sine(freq, frames, false), rate);
    row.sinadFloat[k] = Measure(Left(out, false), freq, rate).sinadDb;
    row.sinad16[k] = Measure(Left(out, true), freq, rate).sinadDb;
    const auto out16 = resample(Sine(freq, frames, true), rate);
    row.sinad16In16[k] = Measure(Left(out16, true), freq, rate).sinadDb;
  }
  {
    // Ten seconds of music-like input (three tones), timed three times: the best.
    std::vector<float> in(2 * 10 * static_cast<std::size_t>(kIn));
    for (std::size_t i = 0; i < in.size() / 2; ++i) {
      const double t = static_cast<double>(i) / kIn;
      const double v =
          8000 * (std::sin(2 * std::numbers::pi * 440 * t) + std::sin(2 * std::numbers::pi * 3100 * t) +
                  std::sin(2 * std::numbers::pi * 9700 * t));
      in[2 * i] = in[2 * i + 1] = static_cast<float>(std::nearbyint(v));
    }
    double best = 1e9;
    for (int rep = 0; rep < 3; ++rep) {
      const auto t0 = std::chrono::steady_clock::now();
      const auto out = resample(in, rate);
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      best = std::min(best, s);
      if (out.empty()) std::printf("no output\n");
    }
    row.cpuPercent = best / 10.0 * 100;
  }
  return row;
}

std::string Fmt(double v, const char* f = "%.1f") {
  if (std::isnan(v)) return "-";
  char b[32];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

}  // namespace

int main() {
  std::printf(
      "| rate | who | passband worst dev (dB) | at edge (dB) | largest image or other line (dB re input) | "
      "above Nyquist "
      "(dB) | SINAD float 1k/5k/10k/14k | SINAD 16-bit out | 16-bit in and out | CPU %% of a core |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  for (const int rate : {8000, 11025, 16000, 22050, 44100, 48000, 45454}) {
    for (int who = 0; who < 2; ++who) {
      const Row r = who == 0 ? Sweep(Ours, rate) : Sweep(Soxr, rate);
      auto four = [](const double* v) {
        return Fmt(v[0]) + " / " + Fmt(v[1]) + " / " + Fmt(v[2]) + " / " + Fmt(v[3]);
      };
      const double edge = std::min(rate, kIn) / 2.0 * 14.5 / 16.0;
      std::printf("| %d | %s | %s | %s at %.0f Hz | %s | %s | %s | %s | %s | %s |\n", rate,
                  who == 0 ? "ours" : "libsoxr VHQ", Fmt(r.flatDb, "%.3f").c_str(),
                  Fmt(r.edgeDb, "%.3f").c_str(), edge, Fmt(r.worstSpur).c_str(),
                  rate < kIn ? Fmt(r.stopDb).c_str() : "-", four(r.sinadFloat).c_str(),
                  four(r.sinad16).c_str(), four(r.sinad16In16).c_str(), Fmt(r.cpuPercent, "%.2f").c_str());
      std::fflush(stdout);
    }
  }
}
